#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace ruv_web3 {

// A text that should name a number or bytes does not.
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& what) : std::runtime_error(what) {}
    explicit FormatException(const QString& what) : std::runtime_error(what.toStdString()) {}
};

} // namespace ruv_web3
