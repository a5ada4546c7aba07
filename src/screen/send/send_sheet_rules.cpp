/*
 * Holds the send sheet's rules that differ by chain, as functions without state of their own. The
 * first two characters of the currency id pick the chain, and that choice decides which recipients
 * pass, how balances and fees are written and which explorer is linked. An id of no known chain
 * gets a refusal, an empty link or zero fee texts, never an error. Amounts are worked out in whole
 * numbers or exact fractions and become text last.
 */
#include "screen/send/send_sheet_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include "data/number_ext.h"
#include "network/web_page_launch.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/number_text/number_text.h"

namespace send_sheet {

namespace {
enum class Chain { Ruvelant, Ethereum, Bitcoin, Other };

// The prefixes exclude each other, so the order of the tests is free. An empty id gives Other.
Chain chainOf(const QString& currencyId)
{
    if (currencyId.startsWith(QStringLiteral("00")))
        return Chain::Ruvelant;
    if (currencyId.startsWith(QStringLiteral("01")))
        return Chain::Ethereum;
    if (currencyId.startsWith(QStringLiteral("02")))
        return Chain::Bitcoin;
    return Chain::Other;
}
} // namespace

// A cheap gate on length alone; the characters are not looked at. The lengths include the "0x": 2
// + 20 = 22 and 2 + 40 = 42. Twenty bare digits therefore fail here, though recipientFromText
// accepts them and returns the 22-character form.
bool checkSend(const QString& currencyId, bool keystoreSelected, bool feeSelected,
               const QString& recipientText)
{
    if (!keystoreSelected || !feeSelected)
        return false;
    const qsizetype length = recipientText.size();
    switch (chainOf(currencyId)) {
    case Chain::Ruvelant:
        return length == 22;
    case Chain::Ethereum:
        return length == 42;
    case Chain::Bitcoin:
        return length >= 25 && length <= 50;
    case Chain::Other:
        break;
    }
    return false;
}

QString balanceText(const QString& currencyId, double balance, const QLocale& locale)
{
    // This form takes no locale, unlike the truncated one used for the other chains.
    if (chainOf(currencyId) == Chain::Bitcoin)
        return number_text::shortestDouble(balance);
    return number_text::truncatedDecimal(balance, locale);
}

// Reads an address out of a whole text and returns it in the form the send uses, or nothing. It
// checks the shape only, not a checksum.
std::optional<QString> recipientFromText(const QString& currencyId, const QString& text)
{
    // \z matches only at the very end, where $ would also let a trailing line break through.
    static const QRegularExpression ruvelant(QStringLiteral("^(0x)?([0-9A-Fa-f]{20})\\z"));
    static const QRegularExpression ethereum(QStringLiteral("^(ethereum:)?((0x)?([0-9A-Fa-f]{40}))\\z"));
    static const QRegularExpression bitcoin(QStringLiteral("^(bitcoin:)?((1|m|n|3|2|bc1|tb1).{25,50})\\z"));
    switch (chainOf(currencyId)) {
    case Chain::Ruvelant:
        // The prefix is optional in the input and put back here, so both spellings give the same
        // result. Letter case is kept as given.
        if (const auto m = ruvelant.match(text); m.hasMatch())
            return QStringLiteral("0x") + m.captured(2);
        break;
    case Chain::Ethereum:
        if (const auto m = ethereum.match(text); m.hasMatch())
            return QStringLiteral("0x") + m.captured(4);
        break;
    case Chain::Bitcoin:
        // Group 2 leaves out a leading "bitcoin:" but keeps the address's own prefix, such as
        // "bc1".
        if (const auto m = bitcoin.match(text); m.hasMatch())
            return m.captured(2);
        break;
    case Chain::Other:
        break;
    }
    return std::nullopt;
}

QString notAnAddressText(const QString& coinSymbol, Network network)
{
    // The main network's name is the starting value, so its case below has nothing to set.
    QString networkKey = QStringLiteral("network_name_main");
    switch (network) {
    case Network::MAIN_NET:
        break;
    case Network::TEST_NET:
        networkKey = QStringLiteral("network_name_test");
        break;
    case Network::DEV_NET:
        networkKey = QStringLiteral("network_name_dev");
        break;
    case Network::LOCAL_NET:
        networkKey = QStringLiteral("network_name_local");
        break;
    }
    return AppLocalization::tr(QStringLiteral("wallet_send_not_an_address"))
        .replace(QStringLiteral("{coin}"), coinSymbol)
        .replace(QStringLiteral("{network}"), AppLocalization::tr(networkKey));
}

QString sentText(const QString& amountText, const QString& coinSymbol)
{
    return AppLocalization::tr(QStringLiteral("wallet_send_sent"))
        .replace(QStringLiteral("{amount}"), amountText)
        .replace(QStringLiteral("{coin}"), coinSymbol);
}

// An empty result means there is no page to link; OverlaySendPrompts::showToast then shows no
// link.
QString explorerLink(const QString& currencyId, const QString& hash)
{
    switch (chainOf(currencyId)) {
    case Chain::Ruvelant:
        return ruvScanTxHashLink(hash);
    case Chain::Ethereum:
        return ethScanTxHashLink(hash);
    case Chain::Bitcoin:
        return btcExplorerTxLink(hash);
    case Chain::Other:
        break;
    }
    return {};
}

// The amount that leaves exactly room for a fixed fee, as plain text with a point whatever the
// locale. The fee comes to 4.9 × 10^15 units, or 0.0049 coins.
std::optional<QString> sendAllAmount(const ruv_web3::BigInt& balance)
{
    // In units of 10^-18: the fee is 49000 × 100 × 10^9.
    const ruv_web3::BigInt fee = ruv_web3::BigInt(49000) * 100 * ruv_web3::BigInt(1000000000);
    const ruv_web3::BigInt rest = balance - fee;
    // A balance equal to the fee leaves nothing to send, so it is refused as well.
    if (rest <= 0)
        return std::nullopt;
    const ruv_web3::BigInt nano = rest / ruv_web3::BigInt(1000000000); // cut to 9 fraction digits
    const ruv_web3::BigInt whole = nano / ruv_web3::BigInt(1000000000);
    const ruv_web3::BigInt fraction = nano % ruv_web3::BigInt(1000000000);
    // The padding keeps the leading zeros of the fraction. A balance of 1.0549 coins leaves 1.05:
    // whole is 1, fraction is 50000000, and the text is "1.050000000"; unpadded it would read
    // 1.50000000.
    return QString::fromStdString(whole.str()) + QLatin1Char('.') +
           QString::fromStdString(fraction.str()).rightJustified(9, QLatin1Char('0'));
}

// Here gas is the quantity and the two fee values are its price in different units, so each text
// is a product.
FeeRowTexts feeRowTexts(const QString& currencyId, double feeValue, double feeUnitValue, qint64 estTime,
                        double gas, const QLocale& locale)
{
    // The fee and the price × gas beside it are worked out exactly and shown to the
    // chain's smallest unit (wei and its platform match are 10^-9 GWEI / GHUG, a
    // satoshi is whole), so a small fee never reads as 0.
    const auto exact = [](double value) { return DecimalExt::decimal(value); };
    const auto fee = [&locale](const ruv_web3::BigRational& value, int decimals) {
        return number_text::decimalPattern(value, locale, decimals);
    };
    FeeRowTexts texts;
    switch (chainOf(currencyId)) {
    case Chain::Ruvelant:
        // With 49000 gas, a feeValue of 10^-7 gives 0.0049 RUV, and a feeUnitValue of 100 gives
        // 4900000 GHUG, the same fee.
        texts.fee = fee(exact(feeValue) * exact(gas), 18) + QStringLiteral(" RUV");
        texts.gas = fee(exact(feeUnitValue) * exact(gas), 9) + QStringLiteral(" GHUG");
        break;
    case Chain::Ethereum:
        texts.fee = fee(exact(feeValue) * exact(gas), 18) + QStringLiteral(" ETH");
        texts.gas = fee(exact(feeUnitValue) * exact(gas), 9) + QStringLiteral(" GWEI");
        break;
    // feeValue is not read for this chain; both texts come from the price in satoshi. A gas of 250
    // at 10 gives 2500 satoshi, shown as 0.025 mBTC. Five digits are enough, as one satoshi is
    // 0.00001 mBTC.
    case Chain::Bitcoin:
        // 1 mBTC = 10^5 satoshi.
        texts.fee = fee(exact(gas) * exact(feeUnitValue) / 100000, 5) + QStringLiteral(" mBTC");
        texts.gas = fee(exact(gas) * exact(feeUnitValue), 0) + QStringLiteral(" Shatoshi");
        logPrint(AnsiColor::consoleRed(QStringLiteral("transferGas : ") + number_text::shortestDouble(gas) +
                                       QStringLiteral(", estimateInfo.feeUnitValue : ") +
                                       number_text::shortestDouble(feeUnitValue)));
        break;
    case Chain::Other:
        texts.fee = QStringLiteral("0 ");
        texts.gas = QStringLiteral("0 ");
        break;
    }
    texts.gas = QStringLiteral("(") + texts.gas + QStringLiteral(")");
    // A time of day in UTC ("Hms": 24-hour hours, minutes, seconds).
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(estTime * 1000, QTimeZone::utc());
    // estTime counts seconds, so 90 reads "00:01:30". UTC keeps the local zone's offset out of it,
    // and from 86400 on the clock starts again at 00:00:00.
    texts.time = locale.toString(at.time(), QStringLiteral("HH:mm:ss"));
    return texts;
}

} // namespace send_sheet
