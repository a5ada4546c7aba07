/*
 * Plans a Bitcoin transfer from the sender's unspent outputs and hands the finished plan to
 * signing. Preparation checks amount and rate, reads the outputs, then lets the plan pick inputs
 * largest first, size the signed transaction by its upper bound and settle fee and change. Sending
 * does not plan again: it uses the fee, rate, recipient and inputs that preparation left in the
 * shared prepared state, so preparation has to succeed first. Amounts and fees are whole satoshi,
 * rates satoshi per byte.
 */
#include "flows/send/bitcoin_sender.h"

#include <algorithm>
#include <limits>

#include "data/number_ext.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "ruv_web3/bitcoin/address_type_util.h"
#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/bitcoin/script_builder.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"

using ruv_web3::BigInt;

namespace send_flow {

namespace {

// Satoshi as whole coins.
QString bitcoinText(const BigInt& satoshi)
{
    return formatExactDecimal(BigRational(satoshi, BigInt(100000000)));
}

// Bytes of the length prefix itself: one for counts up to 252, three from 253 to 65535.
qint64 compactSizeBytes(qsizetype count)
{
    return btc::CompactSize::encode(static_cast<quint64>(count)).size();
}

// Adds up the first `count` outputs; `count` must not exceed the list's size.
qint64 sumOf(const QList<btc::BTCTxUnspent>& outputs, qsizetype count)
{
    qint64 sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += outputs[i].value();
    return sum;
}

// The plan of spending exactly `inputs`.
BitcoinPlan planFor(QList<btc::BTCTxUnspent> inputs, qint64 amount, qint64 feeRate, const QString& recipient,
                    const QString& changeAddress)
{
    const qint64 sum = sumOf(inputs, inputs.size());
    const qsizetype count = inputs.size();
    BitcoinPlan plan;
    plan.inputs = std::move(inputs);
    // The change is tried first, with its own output paid for. One input of 100000, amount 50000,
    // rate 10 and two 25-byte scripts: 226 bytes, fee 2260, change 47740.
    const qint64 withChange = BitcoinSender::maxSignedBytes(count, {recipient, changeAddress});
    // Negative when the inputs do not pay amount and fee; such a result also falls through to the
    // plan without change.
    const qint64 change = sum - amount - withChange * feeRate;
    if (change >= RawTransactionUtil::bitcoinDustThreshold(changeAddress)) {
        plan.bytes = withChange;
        plan.fee = withChange * feeRate;
        plan.change = change;
        plan.covered = true;
        return plan;
    }
    // No change output: nodes would not relay one below its threshold, so what is
    // left over pays the fee, and the transaction is one output shorter.
    const qint64 withoutChange = BitcoinSender::maxSignedBytes(count, {recipient});
    plan.bytes = withoutChange;
    // The larger value serves both cases. With amount 50000, rate 10 and 192 bytes, the fee needed
    // is 1920: inputs of 52300 leave 2300, and all of it becomes the fee; inputs of 51000 leave
    // 1000, so the fee stays 1920 and the plan is not covered.
    plan.fee = std::max(withoutChange * feeRate, sum - amount);
    plan.covered = sum >= amount + withoutChange * feeRate;
    return plan;
}

} // namespace

std::optional<qint64> BitcoinSender::leastAmount(const QString& recipient) const
{
    return RawTransactionUtil::bitcoinDustThreshold(recipient);
}

QList<btc::BTCTxUnspent> BitcoinSender::chooseUnspents(QList<btc::BTCTxUnspent> outputs, qint64 amount,
                                                       qint64 feeRate)
{
    // The stable sort keeps outputs of equal value in their given order, so the same list gives
    // the same choice.
    std::stable_sort(
        outputs.begin(), outputs.end(),
        [](const btc::BTCTxUnspent& a, const btc::BTCTxUnspent& b) { return a.value() > b.value(); });
    // The target moves as inputs are taken, since each adds to the fee. Amount 100000, rate 10,
    // outputs 60000, 50000 and 30000: the target starts at 101180, is 102260 after the first and
    // 103340 after the second, where the sum of 110000 ends the loop with two taken.
    qint64 target = amount + feeRate * BTC_TX_BYTES;
    qint64 sum = 0;
    qsizetype taken = 0;
    while (taken < outputs.size() && sum < target) {
        sum += outputs[taken].value();
        target += feeRate * BTC_INPUT_BYTES;
        ++taken;
    }
    outputs.resize(taken);
    return outputs;
}

// Builds each locking script because its length depends on the address type. An output is an
// 8-byte value, the length prefix and the script, so 34 bytes for a 25-byte script. Every address
// must have a type that findAddressType knows.
qint64 BitcoinSender::maxSignedBytes(qsizetype inputCount, const QList<QString>& outputAddresses)
{
    // Version and lock time, the two counts, the inputs and the outputs.
    qint64 bytes = 4 + 4 + compactSizeBytes(inputCount) + compactSizeBytes(outputAddresses.size()) +
                   inputCount * MAX_INPUT_BYTES;
    for (const QString& address : outputAddresses) {
        const QByteArray script = btc::ScriptBuilder::lockingScript(
            address, btc::AddressTypeUtil::findAddressType(address)->addressType);
        bytes += 8 + compactSizeBytes(script.size()) + script.size();
    }
    return bytes;
}

BitcoinPlan BitcoinSender::plan(const QList<btc::BTCTxUnspent>& outputs, qint64 amount, qint64 feeRate,
                                const QString& recipient, const QString& changeAddress)
{
    // An address is needed to size an output, even before the user has typed one.
    const QString sizedRecipient = recipient.isEmpty() ? changeAddress : recipient;
    QList<btc::BTCTxUnspent> order = outputs;
    // This must stay the same order as in chooseUnspents(): only the number of its outputs is used
    // below, and the first `count` entries here have to be the ones it chose.
    std::stable_sort(order.begin(), order.end(), [](const btc::BTCTxUnspent& a, const btc::BTCTxUnspent& b) {
        return a.value() > b.value();
    });
    qsizetype count = chooseUnspents(order, amount, feeRate).size();
    BitcoinPlan chosen = planFor(order.mid(0, count), amount, feeRate, sizedRecipient, changeAddress);
    // The rule counts fewer bytes per input than a signed input takes: while the
    // outputs taken do not pay the real fee, the next largest one is taken too.
    while (!chosen.covered && count < order.size()) {
        // For two inputs the rule counts 118 + 2 × 108 = 334 bytes, while the signed form with a
        // single 34-byte output can take 340. Sums between the two fees need another input. When
        // the outputs run out, the uncovered plan holds them all.
        ++count;
        chosen = planFor(order.mid(0, count), amount, feeRate, sizedRecipient, changeAddress);
    }
    if (logPrintEnabled())
        logPrint(AnsiColor::consoleRed(
            QStringLiteral("bitcoin plan : inputs %1 of %2, %3 bytes, fee %4, change %5")
                .arg(count)
                .arg(order.size())
                .arg(chosen.bytes)
                .arg(chosen.fee)
                .arg(chosen.change)));
    return chosen;
}

QCoro::Task<std::optional<SendOutcome>> BitcoinSender::prepare(const SendRequest& request,
                                                               PreparedSend& prepared) const
{
    const SendChainServices& services = m_util.services();
    const bool isMainNet = services.network == Network::MAIN_NET;
    const ruv_keystore::Keystore& keystore = *request.keystore;
    prepared.gasPrice = request.selectedFee->price();
    // Half the range lets the amount fit a qint64 and leaves room for adding the fee to it in the
    // plan.
    if (prepared.value > BigInt(std::numeric_limits<qint64>::max() / 2))
        co_return SendOutcome{SendOutcome::Status::Invalid, {}, {}, SendToastKeys::invalidAmount};
    prepared.rate = prepared.gasPrice.convert_to<qint64>();
    // Nodes do not relay a transaction below their minimum relay fee: such a rate
    // is never signed.
    if (prepared.rate < kMinimumRelayRate)
        co_return SendOutcome{
            SendOutcome::Status::Invalid,
            {},
            QStringLiteral("a fee rate of %1 sat/byte is below the minimum relay fee of %2 sat/byte.")
                .arg(prepared.rate)
                .arg(kMinimumRelayRate),
            SendToastKeys::prepareError};
    const qint64 amount = prepared.value.convert_to<qint64>();
    const QString own = keystore.getBitcoin(isMainNet);
    // Empty means that the read failed, which closes the sheet; a list without outputs is a valid
    // answer and ends as insufficient balance.
    std::optional<QList<btc::BTCTxUnspent>> read;
    try {
        read = co_await services.readUnspents(own);
    } catch (const std::exception& error) {
        logPrint(AnsiColor::consoleMagenta(QStringLiteral("getUnspents : ") + sendErrorText(error)));
    }
    if (!read)
        co_return SendOutcome{SendOutcome::Status::CloseSheet, {}, {}, SendToastKeys::apiNotResponding};
    // The fee is sized on this very transaction: these outputs, this recipient and
    // amount, and a change only when it is not dust; exactly this fee is paid.
    const BitcoinPlan plan = BitcoinSender::plan(*read, amount, prepared.rate, prepared.recipient, own);
    // Size and fee are stored before the coverage test, so a refused transfer still carries the
    // fee it would have needed.
    prepared.calculation = CalcResult{0, plan.bytes, prepared.rate, std::nullopt};
    prepared.totalFee = plan.fee;
    if (!plan.covered)
        co_return SendOutcome{SendOutcome::Status::Invalid,
                              {},
                              QStringLiteral("unspent balances is low."),
                              SendToastKeys::insufficientBalance};
    // Fixes the inputs for send(), because the fee holds only for this selection.
    prepared.unspents = plan.inputs;
    logPrint(AnsiColor::consoleYellow(QStringLiteral("valueString : %1 , totalFee : %2 , totalFeeString : %3")
                                          .arg(bitcoinText(prepared.value),
                                               QString::fromStdString(prepared.totalFee.str()),
                                               bitcoinText(prepared.totalFee))));
    co_return std::nullopt;
}

QCoro::Task<QString> BitcoinSender::send(const SendRequest& request, const PreparedSend& prepared,
                                         const ruv_web3::ECKeyPair& keyPair) const
{
    // The fee passed is the planned total, not rate × bytes: it may include change too small for
    // an output of its own.
    co_return co_await m_util.sendBtcTransaction(
        request.coin, prepared.totalFee.convert_to<qint64>(), prepared.rate, keyPair, *request.keystore,
        prepared.recipient, prepared.value, prepared.unspents.value_or(QList<btc::BTCTxUnspent>()));
}

} // namespace send_flow
