/*
 * Turns text and integers from the chains into checked numbers and whole-coin amounts, without any
 * network access or state of its own. Hex results pass one strict digit check before they are
 * parsed or decoded, and text that doesn't fit is thrown as an exception instead of becoming 0.
 * The receipt path runs in two steps, first decoding the account and then scaling its amounts with
 * the token's decimals.
 */
#include "network/data/balance_rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "data/number_ext.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

using ruv_web3::BigInt;
using ruv_web3::FormatException;

namespace balance_rules {

namespace {

// The hex digits of a node's result, without its "0x"; throws when none are left
// or a character is not a hex digit.
QString hexDigits(const QString& result, const char* what)
{
    // The pattern is anchored and needs at least one digit, so "0x" alone, which leaves an empty
    // text, is refused just like "0x12g4". Error texts quote at most 80 characters of the result.
    const QString digits = StringToBigInt::removeHexHeading(result);
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]+")));
    if (!hex.match(digits).hasMatch())
        throw FormatException(QStringLiteral("%1 result is not a hex number: \"%2\"")
                                  .arg(QLatin1String(what), result.left(80)));
    return digits;
}

} // namespace

Chain chainOf(const QString& currencyId)
{
    if (isRuvelantCurrency(currencyId))
        return Chain::Ruvelant;
    if (isEthereumCurrency(currencyId))
        return Chain::Ethereum;
    if (isBitcoinCurrency(currencyId))
        return Chain::Bitcoin;
    return Chain::None;
}

bool hasContract(const QString& contract)
{
    return !contract.isEmpty() && contract != QLatin1String("null");
}

TokenAddresses tokenAddresses(const QString& contract, const QString& platformToken,
                              const QString& platformReceipt)
{
    // The comparison includes the prefix, so `platformToken` must carry its "0x" to match. On a
    // match the configured spelling is returned, not the one built here.
    const QString address = QStringLiteral("0x") + contract;
    if (address.compare(platformToken, Qt::CaseInsensitive) == 0)
        return {platformToken, platformReceipt};
    return {address, address};
}

// Both sides become doubles before the division, so fractions survive but digits beyond double
// precision are lost: 1500000000000000000 with 18 decimals gives 1.5. `decimals` must not be
// negative, since the cast to unsigned would make it a huge exponent.
double scaledAmount(const BigInt& amount, int decimals)
{
    const BigInt divisor = boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(decimals));
    return amount.convert_to<double>() / divisor.convert_to<double>();
}

int readErcDecimals(const QString& result)
{
    const BigInt value = ruv_web3::parseHexBigInt(hexDigits(result, "decimals"));
    // Checked while still a BigInt, because the conversion to int is only meaningful for a small
    // value. A word ending in 12 with zeros before it is hex for 18.
    if (value > 255)
        throw FormatException(QStringLiteral("decimals result out of range: ") + result.left(80));
    return value.convert_to<int>();
}

BigInt readErcUint(const QString& result)
{
    return ruv_web3::parseHexBigInt(hexDigits(result, "balanceOf"));
}

ruv_web3::eth::RuvReceiptAccountOf readReceiptAccount(const QString& result)
{
    using namespace ruv_web3::eth;
    const QByteArray data = ruv_web3::hexDecode(hexDigits(result, "receiptAccountOf"));
    // The owner argument only shapes the call data; decoding reads the outputs.
    const std::vector<ErcValue> values =
        ErcFunctionCoder::decode(ErcFunction::receiptAccountOf(QString()), data);
    // at(0) throws if decoding gave no values, where operator[] would be undefined behaviour.
    const QString text = QString::fromLatin1(values.at(0)->value());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatException(QStringLiteral("receiptAccountOf result is not a JSON object: ") +
                              text.left(80));
    RuvReceiptAccountOf account = RuvReceiptAccountOf::fromJson(document.object());
    // Amounts are read now, so a bad one sends the caller to its fallback.
    parseDecimalAmount(account.availableBalance);
    // The parsed numbers are dropped here; the calls matter only for their exceptions.
    // receiptAmounts() parses the same texts again.
    parseDecimalAmount(account.chargeAmount);
    parseDecimalAmount(account.unlockAmount);
    return account;
}

BigInt parseDecimalAmount(const QString& text)
{
    try {
        return ruv_web3::parseDecimalBigInt(text);
    } catch (const FormatException&) {
        // Rethrown with wording that names the amount, in the same exception type.
        throw FormatException(QStringLiteral("amount is not a decimal integer: ") + text.left(80));
    }
}

ReceiptAmounts receiptAmounts(const ruv_web3::eth::RuvReceiptAccountOf& account, int decimals)
{
    // The locked part is what was charged less what has been unlocked: a charge of 5 and an unlock
    // of 2 give a lockBalance of 3 and a chargeBalance of 5.
    const double charge = scaledAmount(parseDecimalAmount(account.chargeAmount), decimals);
    const double unlock = scaledAmount(parseDecimalAmount(account.unlockAmount), decimals);
    return {scaledAmount(parseDecimalAmount(account.availableBalance), decimals), charge - unlock, charge};
}

} // namespace balance_rules
