#pragma once

#include <memory>

#include <QString>

// Which network a Bitcoin address belongs to and which locking script pays to it,
// told from the address text alone.
namespace btc {

// P2WSH stands for every bech32 address, whatever the length of its program.
enum class AddressType { P2PKH, P2SH, P2WSH, UNKNOWN };

// "AddressType.P2PKH", ...
QString addressTypeText(AddressType type);

// The typing of one address; the subclasses name its network.
class BTCAddressType {
public:
    explicit BTCAddressType(AddressType type) : addressType(type) {}
    virtual ~BTCAddressType() = default;

    AddressType addressType;

    virtual QString className() const { return QStringLiteral("BTCAddressType"); }
    bool isMainnet() const;
    bool isTestnet() const;

    // The class name, " - " and the type's text form.
    QString toString() const;
};

class MainnetAddressTpe : public BTCAddressType {
public:
    using BTCAddressType::BTCAddressType;
    QString className() const override { return QStringLiteral("MainnetAddressTpe"); }
};

class TestnetAddressType : public BTCAddressType {
public:
    using BTCAddressType::BTCAddressType;
    QString className() const override { return QStringLiteral("TestnetAddressType"); }
};

namespace AddressTypeUtil {
// Never fails: an address that matches no rule is a plain BTCAddressType with UNKNOWN.
std::shared_ptr<BTCAddressType> findAddressType(const QString& address);
} // namespace AddressTypeUtil

} // namespace btc
