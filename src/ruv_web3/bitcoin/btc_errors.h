#pragma once

#include <stdexcept>

#include <QString>

namespace btc {

// An address that cannot be paid to: it does not decode, or its contents do not
// match its kind and network.
class InvalidAddressException : public std::runtime_error {
public:
    explicit InvalidAddressException(const QString& reason)
        : std::runtime_error(QStringLiteral("Invalid Bitcoin address: %1").arg(reason).toStdString())
    {
    }
};

// A transaction that cannot be written as the network expects it.
class TransactionBuildException : public std::runtime_error {
public:
    explicit TransactionBuildException(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

} // namespace btc
