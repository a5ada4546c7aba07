/*
 * Decides which chain a coin belongs to, whether a recipient text can be paid there, and which of
 * the user's own addresses sends. The currency id's prefix picks the chain, and the chain then
 * picks the rule in the later steps. Text has to be normalised before it is validated, because
 * validation neither trims nor changes case itself. Nothing carries over from one call to the
 * next.
 */
#include "flows/send/recipient_rules.h"

#include <QRegularExpression>

#include "ruv_web3/bitcoin/address_type_util.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/bech32.h"
#include "ruv_web3/bitcoin/script_builder.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

namespace send_flow {

namespace {

bool isHexDigits(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]*$"));
    return hex.match(text).hasMatch();
}

// EIP-55: a letter is upper case when the matching nibble of Keccak-256 of the
// lower-case address is 8 or more.
bool hasValidChecksum(const QString& digits)
{
    const QString lower = digits.toLower();
    // An address in a single case, or of digits alone, carries no checksum, so there is nothing to
    // compare and it passes.
    if (digits == lower || digits == digits.toUpper())
        return true;
    const QByteArray hash = Tandrel_Hash::keccak_256(lower.toLatin1());
    for (int i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        if (!c.isLetter())
            continue;
        // Each hash byte covers two address digits: an even index reads the high nibble, an odd
        // one the low. Digit 5, say, is judged by the low nibble of byte 2.
        const int nibble = (static_cast<quint8>(hash.at(i / 2)) >> (i % 2 == 0 ? 4 : 0)) & 0x0f;
        const QChar expected = nibble >= 8 ? c.toUpper() : c;
        if (digits.at(i) != expected)
            return false;
    }
    return true;
}

bool isValidBitcoin(const QString& address, Network network)
{
    const bool mainNet = network == Network::MAIN_NET;
    const auto type = btc::AddressTypeUtil::findAddressType(address);
    if (type->addressType == btc::AddressType::UNKNOWN)
        return false;
    if (mainNet ? !type->isMainnet() : !type->isTestnet())
        return false;
    // The script itself is thrown away; only whether it can be built matters, and an exception
    // means no.
    try {
        // What the builder can pay: the network's Base58Check versions, and witness
        // version 0 programs of 20 or 32 bytes.
        btc::ScriptBuilder::lockingScript(address, type->addressType);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

Chain chainOf(const QString& currencyId)
{
    if (currencyId.startsWith(QLatin1String("00")))
        return Chain::Ruvelant;
    if (currencyId.startsWith(QLatin1String("01")))
        return Chain::Ethereum;
    if (currencyId.startsWith(QLatin1String("02")))
        return Chain::Bitcoin;
    return Chain::Unsupported;
}

QString normalizeRecipient(Chain chain, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (chain != Chain::Bitcoin)
        return trimmed;
    // BIP-173: a Bech32 string is all lower or all upper case; QR codes carry the
    // upper-case form because it encodes more compactly.
    if (trimmed == trimmed.toUpper() &&
        (trimmed.startsWith(QLatin1String("BC1")) || trimmed.startsWith(QLatin1String("TB1")))) {
        const QString lower = trimmed.toLower();
        // Decoding is only a test: text that fails it goes back trimmed but otherwise unchanged,
        // for isValidRecipient to judge.
        if (btc::Bech32::decode(lower))
            return lower;
    }
    return trimmed;
}

bool isValidRecipient(Chain chain, const QString& recipient, Network network)
{
    switch (chain) {
    case Chain::Ruvelant:
        return recipient.size() == 22 && recipient.startsWith(QLatin1String("0x")) &&
               isHexDigits(recipient.mid(2));
    case Chain::Ethereum:
        // 42 is the two characters of the prefix plus 40 digits. The length test comes first, so
        // the checksum sees exactly those 40.
        return recipient.size() == 42 && recipient.startsWith(QLatin1String("0x")) &&
               isHexDigits(recipient.mid(2)) && hasValidChecksum(recipient.mid(2));
    case Chain::Bitcoin:
        return isValidBitcoin(recipient, network);
    case Chain::Unsupported:
        break;
    }
    return false;
}

QString senderAddress(const CoinServiceInfo& coin, const ruv_keystore::Keystore& keystore, Network network)
{
    switch (chainOf(coin.currencyId)) {
    case Chain::Ethereum:
        return keystore.getEthereum();
    case Chain::Bitcoin:
        return keystore.getBitcoin(network == Network::MAIN_NET);
    // Ruvelant and an unsupported chain both end here.
    default:
        return keystore.getRuvId();
    }
}

} // namespace send_flow
