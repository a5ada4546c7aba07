#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace ruv_keystore {

// A failure of the keystore library. Its text is one of the library's fixed
// English messages ("invalid mac.", "invalid iv.", ...) and never carries a
// password, a derived key or a private key.
class KeystoreException : public std::runtime_error {
public:
    explicit KeystoreException(const char* what) : std::runtime_error(what) {}
    explicit KeystoreException(const QString& what) : std::runtime_error(what.toStdString()) {}
};

} // namespace ruv_keystore
