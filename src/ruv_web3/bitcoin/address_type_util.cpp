/*
 * Types a Bitcoin address from its leading characters alone; nothing here decodes it or checks a
 * checksum, so a mistyped address still gets a type and a network. findAddressType expresses the
 * network by the subclass it creates and the script kind by the stored value, and isMainnet and
 * isTestnet read the network back from the object's runtime type.
 */
#include "ruv_web3/bitcoin/address_type_util.h"

namespace btc {

QString addressTypeText(AddressType type)
{
    switch (type) {
    case AddressType::P2PKH:
        return QStringLiteral("AddressType.P2PKH");
    case AddressType::P2SH:
        return QStringLiteral("AddressType.P2SH");
    case AddressType::P2WSH:
        return QStringLiteral("AddressType.P2WSH");
    case AddressType::UNKNOWN:
        break;
    }
    return QStringLiteral("AddressType.UNKNOWN");
}

bool BTCAddressType::isMainnet() const
{
    // The network lives only in the runtime type: copying an object into a plain BTCAddressType
    // loses it, and such an object is neither mainnet nor testnet.
    return dynamic_cast<const MainnetAddressTpe*>(this) != nullptr;
}

bool BTCAddressType::isTestnet() const
{
    return dynamic_cast<const TestnetAddressType*>(this) != nullptr;
}

QString BTCAddressType::toString() const
{
    return className() + QStringLiteral(" - ") + addressTypeText(addressType);
}

namespace AddressTypeUtil {

std::shared_ptr<BTCAddressType> findAddressType(const QString& address)
{
    // Case-sensitive prefixes, first match wins: an upper-case bech32 address is unknown.
    if (address.startsWith(QLatin1Char('1')))
        return std::make_shared<MainnetAddressTpe>(AddressType::P2PKH);
    if (address.startsWith(QLatin1Char('m')) || address.startsWith(QLatin1Char('n')))
        return std::make_shared<TestnetAddressType>(AddressType::P2PKH);
    if (address.startsWith(QLatin1Char('3')))
        return std::make_shared<MainnetAddressTpe>(AddressType::P2SH);
    if (address.startsWith(QLatin1Char('2')))
        return std::make_shared<TestnetAddressType>(AddressType::P2SH);
    if (address.startsWith(QLatin1String("bc")))
        return std::make_shared<MainnetAddressTpe>(AddressType::P2WSH);
    if (address.startsWith(QLatin1String("tb")))
        return std::make_shared<TestnetAddressType>(AddressType::P2WSH);
    // Empty text ends here too, since it starts with none of the prefixes.
    return std::make_shared<BTCAddressType>(AddressType::UNKNOWN);
}

} // namespace AddressTypeUtil
} // namespace btc
