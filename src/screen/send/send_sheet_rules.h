#pragma once

#include <optional>

#include <QLocale>
#include <QString>

#include "config/network_type.h"
#include "ruv_web3/utils/big_int.h"

// The send sheet's own rules: what enables "send", how balances and fee rows
// read, what a scanned or picked text puts into the recipient field, and the
// debug send-all amount. Chains are told by the currency id's first two digits,
// "00", "01", "02", with no "0x" allowed.
namespace send_sheet {

// `_checkSend`: a keystore and a fee option are selected and the recipient's
// length lies in the chain's window (platform 22, Ethereum 42, Bitcoin 25 to 50;
// never for any other chain). The amount is not examined here.
bool checkSend(const QString& currencyId, bool keystoreSelected, bool feeSelected,
               const QString& recipientText);

// The balance row: Bitcoin as the shortest text of the number ("1.0", "1e-7"),
// every other chain in the locale's decimal pattern with at most three fraction
// digits, cut rather than rounded up (a balance never shows more than there is).
QString balanceText(const QString& currencyId, double balance, const QLocale& locale);

// A picked or scanned text that is no share link, matched whole against the
// coin's chain: the recipient field's new text, or nothing (refused beside the field).
// Platform "^(0x)?([0-9A-Fa-f]{20})$" gives "0x" + the digits; Ethereum
// "^(ethereum:)?((0x)?([0-9A-Fa-f]{40}))$" gives "0x" + the digits; Bitcoin
// "^(bitcoin:)?((1|m|n|3|2|bc1|tb1).{25,50})$" gives the address.
std::optional<QString> recipientFromText(const QString& currencyId, const QString& text);

// "This is not an address for <coin> on <network>", translated.
QString notAnAddressText(const QString& coinSymbol, Network network);

// "Sent <amount> <coin>", translated, with the amount as the field shows it.
QString sentText(const QString& amountText, const QString& coinSymbol);

// The transaction's page in the explorer of the coin's chain; "" for another chain.
QString explorerLink(const QString& currencyId, const QString& hash);

// The debug send-all amount of RUV: the balance (10^-18 RUV) less 0.0049 RUV,
// the fee of a plain transfer, written with exactly 9 fraction digits (cut, not
// rounded) and no grouping; nothing when that is not above 0.
std::optional<QString> sendAllAmount(const ruv_web3::BigInt& balance);

// The two texts of a fee row (`FeeDisplayBox`) besides its label.
struct FeeRowTexts {
    QString fee;  // the total fee and its unit, to the coin's smallest unit ("0.0049 RUV")
    QString gas;  // unit price × gas and its unit, to the same unit, in brackets ("(4,900,000 GHUG)")
    QString time; // the expected time as a UTC time of day ("00:00:02")
};
// `feeValue` is the price per gas unit in whole coins (Bitcoin: the rate / 10^8),
// `feeUnitValue` the price in the shown unit, `gas` the transfer's gas (Bitcoin:
// its size in bytes), `estTime` seconds.
FeeRowTexts feeRowTexts(const QString& currencyId, double feeValue, double feeUnitValue, qint64 estTime,
                        double gas, const QLocale& locale);

} // namespace send_sheet
