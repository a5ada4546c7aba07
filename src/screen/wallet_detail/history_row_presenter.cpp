/*
 * Builds the short form of a history row for a list: icon, circle colour, title and time. The
 * sender is compared with the keystore's own address on the coin's chain to settle a kind, and the
 * icon, colour and title then follow from that kind. A send that has not settled is first shaped
 * into an ordinary row whose fields lead to the same path, and its pending look is laid over the
 * finished view afterwards.
 */
#include "screen/wallet_detail/history_row_presenter.h"

#include <QRegularExpression>

#include "data/number_ext.h"
#include "ruv_web3/qtk/qtk_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/log_print.h"
#include "screen/wallet_detail/detail_formats.h"
#include "widget/localization/app_localization.h"

namespace history_row {
namespace {

using detail_formats::bare;

// Written without "0x" because it is compared with a sender that has passed through bare.
const QString kRewardAddress = QStringLiteral("00010000000000030002");

QString chainPrefix(const QString& currencyId)
{
    // An id shorter than two characters gives a shorter text, which matches none of the known
    // chains.
    return bare(currencyId).left(2);
}

// The payload of a platform transaction's input, or none; a payload that does not
// decode is logged.
std::unique_ptr<ruv_web3::QtkStruct> decodePayload(const QString& hex)
{
    try {
        return ruv_web3::QtkStruct::fromRawData(ruv_web3::hexDecode(hex));
    } catch (const std::exception& error) {
        ruv_web3::logPrint(QStringLiteral("[history] payload not decoded : ") +
                           QString::fromUtf8(error.what()));
    }
    return nullptr;
}

// Accepts null: without a payload the title is "QTK0 UNKNOWN". A type that reads as 20 with a
// method named transfer gives "QTK20 transfer"; a type that does not read keeps 0, and an empty
// name keeps UNKNOWN.
QString qtkTitle(const ruv_web3::QtkStruct* payload)
{
    qint64 family = 0;
    QString method = QStringLiteral("UNKNOWN");
    if (payload) {
        if (const auto number = detail_formats::readInteger(payload->type()))
            family = number->convert_to<qint64>();
        if (!payload->method().name().isEmpty())
            method = payload->method().name();
    }
    return QStringLiteral("QTK") + QString::number(family) + QLatin1Char(' ') + method;
}

QString symbolOf(const CoinServiceInfo& coin)
{
    return coin.dappSymbol.value_or(QString());
}

} // namespace

// Maps a coin or token to the network coin of its chain; a network coin maps to itself, and an
// unknown chain gives an empty text.
QString baseCoinId(const QString& currencyId)
{
    const QString prefix = chainPrefix(currencyId);
    if (prefix == QLatin1String("00"))
        return QStringLiteral("000000000001");
    if (prefix == QLatin1String("01"))
        return QStringLiteral("010000000002");
    if (prefix == QLatin1String("02"))
        return QStringLiteral("020000000003");
    return QString();
}

bool hasContract(const CoinServiceInfo& coin)
{
    const QString contract = bare(coin.contract.trimmed());
    // The contract can be stored as the word "null", which counts as having none, just like an
    // empty or blank one.
    return !contract.isEmpty() && contract != QLatin1String("null");
}

RowView present(const ruv_keystore::Keystore& keystore, const CoinServiceInfo& coin, const HistoryData& row,
                bool mainNet)
{
    RowView view;
    const QString prefix = chainPrefix(coin.currencyId);
    const QString sender = bare(row.address);
    std::unique_ptr<ruv_web3::QtkStruct> payload;
    bool platform = false;

    // Without a contract this is the platform's network coin, the only case in which calls and
    // rewards are told apart.
    if (prefix == QLatin1String("00") && !hasContract(coin)) {
        platform = true;
        if (bare(keystore.getRuvId()) == sender) {
            const QString data = row.data.value_or(QString());
            if (!data.isEmpty())
                payload = decodePayload(data);
            // A missing recipient and one stored as the text "null" both have to end up empty,
            // since the choice of kind below tests for that.
            QString receiver = bare(row.recipient.value_or(QStringLiteral("0x")));
            if (const qsizetype at = receiver.indexOf(QStringLiteral("null")); at >= 0)
                receiver.remove(at, 4);
            // A plain send needs a receiver and no decoded payload. Data that fails to decode
            // therefore still counts as sent if there is a receiver, while a row without a
            // receiver is a call even when no payload was read.
            view.kind = !receiver.isEmpty() && !payload ? Kind::Sent : Kind::QtkCall;
        } else if (sender == kRewardAddress) {
            view.kind = Kind::Reward;
        } else {
            view.kind = Kind::Received;
        }
    } else if (prefix == QLatin1String("00")) {
        platform = true;
        view.kind = bare(keystore.getRuvId()) == sender ? Kind::Sent : Kind::Received;
    } else if (prefix == QLatin1String("01")) {
        view.kind = bare(keystore.getEthereum()) == sender ? Kind::Sent : Kind::Received;
    } else if (prefix == QLatin1String("02")) {
        const QString own = keystore.getBitcoin(mainNet);
        // The stored side may hold more text after the address, so only its start is compared. The
        // empty check is needed because every text starts with an empty one, which would mark all
        // rows as sent.
        view.kind = !own.isEmpty() && row.address.startsWith(own) ? Kind::Sent : Kind::Received;
    }

    switch (view.kind) {
    case Kind::Sent:
        view.icon = QStringLiteral("arrow_upward");
        view.circleColor = QStringLiteral("primaryColor");
        break;
    case Kind::Received:
        view.icon = QStringLiteral("arrow_downward");
        view.circleColor = QStringLiteral("pinkAccentColor");
        break;
    case Kind::Reward:
        view.icon = QStringLiteral("sentiment_satisfied");
        view.circleColor = QStringLiteral("colorElectricPurple");
        break;
    case Kind::QtkCall:
        view.icon = QStringLiteral("extension");
        view.circleColor = QStringLiteral("colorBotticelli");
        break;
    case Kind::Other:
        break;
    }
    // Only a stored 1 is a success: a missing status is a failure, as in the detail sheet.
    if (platform && view.kind != Kind::Reward && row.status.value_or(0) != 1) {
        // Runs after the switch because it replaces the icon and colour set there. The kind stays,
        // so a failed send keeps its title. Ethereum and Bitcoin rows leave platform false and are
        // not marked.
        view.failed = true;
        view.icon = QStringLiteral("do_not_disturb_on");
        view.circleColor = QStringLiteral("colorRuby");
    }

    const QString symbol = symbolOf(coin);
    // The word brings its own leading blank, so kinds without a word leave no trailing one.
    const auto word = [&]() -> QString {
        switch (view.kind) {
        case Kind::Sent:
            return QLatin1Char(' ') + AppLocalization::tr(QStringLiteral("sent"));
        case Kind::Received:
            return QLatin1Char(' ') + AppLocalization::tr(QStringLiteral("received"));
        case Kind::Reward:
            return QLatin1Char(' ') + AppLocalization::tr(QStringLiteral("rewards"));
        default:
            return QString();
        }
    };
    if (view.kind == Kind::QtkCall) {
        view.title = qtkTitle(payload.get());
    } else if (prefix == QLatin1String("02")) {
        // A Bitcoin send shows what left the wallet: an amount of 0.5 with a fee of 0.25 gives
        // 0.75. The sum is made on rationals, so adding the fee brings in no rounding.
        ruv_web3::BigRational amount = DecimalExt::decimal(row.amount);
        if (view.kind == Kind::Sent)
            amount += DecimalExt::decimal(row.fee);
        view.title = detail_formats::exactDecimalText(amount) + QLatin1Char(' ') + symbol + word();
    } else {
        view.title = detail_formats::grouped(row.amount) + QLatin1Char(' ') + symbol + word();
    }
    view.time = detail_formats::localDateTimeText(row.txDt);
    return view;
}

HistoryData pendingRow(const ruv_keystore::Keystore& keystore, const UnsettledSendData& send, bool mainNet)
{
    const QString prefix = chainPrefix(send.currencyId);
    // The address must have the form that present compares with, bare for the first two chains and
    // unchanged for Bitcoin, so that the row is recognised as sent. Any other prefix also takes
    // the Bitcoin address.
    const QString own = prefix == QLatin1String("00")   ? bare(keystore.getRuvId())
                        : prefix == QLatin1String("01") ? bare(keystore.getEthereum())
                                                        : keystore.getBitcoin(mainNet);
    // Status 1 keeps present from marking the row as failed, and a fee of 0 makes a Bitcoin title
    // show the amount alone. Without data no payload is decoded, so a platform send with a
    // recipient stays a send.
    return HistoryData{
        .pubHash = send.pubHash,
        .currencyId = send.currencyId,
        .txId = send.txId,
        .status = 1,
        .address = own,
        .recipient = bare(send.recipient),
        .amount = send.amount,
        .fee = 0,
        .txDt = send.txDt,
        .data = std::nullopt,
        .body = QString(),
    };
}

RowView presentPending(const ruv_keystore::Keystore& keystore, const CoinServiceInfo& coin,
                       const HistoryData& row, bool mainNet)
{
    // The ordinary view comes first, since the lines below overwrite its icon and colour and put
    // the pending label in front of its time; the title is kept.
    RowView view = present(keystore, coin, row, mainNet);
    view.icon = QStringLiteral("schedule");
    view.circleColor = QStringLiteral("colorBotticelli");
    view.time =
        AppLocalization::tr(QStringLiteral("wallet_history_pending")) + QStringLiteral(" · ") + view.time;
    return view;
}

} // namespace history_row
