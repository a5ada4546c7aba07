#include "flows/send/chain_senders.h"

#include <limits>

#include "data/number_ext.h"
#include "network/bitcoin/btc_adapter.h"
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

// Where a transaction goes: the recipient, or the token's contract when the
// transaction carries a call.
QString destinationOf(const SendRequest& request, const PreparedSend& prepared)
{
    const QByteArray data = prepared.calculation.data.value_or(QByteArray());
    return data.isEmpty() ? prepared.recipient : QStringLiteral("0x") + request.coin.contract;
}

class RuvSender : public ChainSender {
public:
    using ChainSender::ChainSender;

    QCoro::Task<std::optional<SendOutcome>> prepare(const SendRequest& request,
                                                    PreparedSend& prepared) const override
    {
        prepared.gasPrice = request.selectedFee->price();
        prepared.calculation = co_await m_util.calcRuvGas(request.coin, prepared.recipient, prepared.value);
        prepared.totalFee = prepared.calculation.gasLimit * prepared.gasPrice;
        co_return std::nullopt;
    }

    QCoro::Task<QString> send(const SendRequest& request, const PreparedSend& prepared,
                              const ruv_web3::ECKeyPair& keyPair) const override
    {
        co_return co_await m_util.sendRuvTransaction(
            request.coin, prepared.calculation.data.value_or(QByteArray()), prepared.calculation.gasLimit,
            prepared.gasPrice, keyPair, *request.keystore, prepared.recipient,
            destinationOf(request, prepared), prepared.calculation.txType, prepared.calculation.value);
    }
};

class EthSender : public ChainSender {
public:
    using ChainSender::ChainSender;

    QCoro::Task<std::optional<SendOutcome>> prepare(const SendRequest& request,
                                                    PreparedSend& prepared) const override
    {
        prepared.gasPrice = request.selectedFee->price();
        prepared.calculation =
            co_await m_util.calcEthGas(request.coin, *request.keystore, prepared.recipient, prepared.value);
        prepared.totalFee = prepared.calculation.gasLimit * prepared.gasPrice;
        co_return std::nullopt;
    }

    QCoro::Task<QString> send(const SendRequest& request, const PreparedSend& prepared,
                              const ruv_web3::ECKeyPair& keyPair) const override
    {
        co_return co_await m_util.sendEthTransaction(
            request.coin, prepared.calculation.data.value_or(QByteArray()), prepared.calculation.gasLimit,
            prepared.gasPrice, keyPair, *request.keystore, prepared.recipient,
            destinationOf(request, prepared), prepared.calculation.value);
    }
};

class BtcSender : public ChainSender {
public:
    using ChainSender::ChainSender;

    int feeDecimals() const override { return 8; }

    // Nodes do not relay a payment below the dust threshold of its address.
    std::optional<qint64> leastAmount(const QString& recipient) const override
    {
        return RawTransactionUtil::bitcoinDustThreshold(recipient);
    }

    QCoro::Task<std::optional<SendOutcome>> prepare(const SendRequest& request,
                                                    PreparedSend& prepared) const override
    {
        const bool isMainNet = m_util.services().network == Network::MAIN_NET;
        const ruv_keystore::Keystore& keystore = *request.keystore;
        prepared.gasPrice = request.selectedFee->price();
        prepared.rate = request.selectedFee->price().convert_to<qint64>();
        if (prepared.value > BigInt(std::numeric_limits<qint64>::max() / 2))
            co_return SendOutcome{SendOutcome::Status::Invalid, {}, {}, SendToastKeys::invalidAmount};
        const qint64 amount = prepared.value.convert_to<qint64>();
        std::optional<QList<btc::BTCTxUnspent>> read;
        try {
            read = co_await m_util.getUnspents(amount, prepared.rate, isMainNet, keystore);
        } catch (const std::exception& error) {
            logPrint(AnsiColor::consoleMagenta(sendErrorText(error)));
        }
        if (!read)
            co_return SendOutcome{SendOutcome::Status::CloseSheet, {}, {}, SendToastKeys::apiNotResponding};
        const QList<btc::BTCTxUnspent> unspents = *read;
        // The fee is sized on this very transaction: these outputs, this
        // recipient and amount, and a change only when it is not dust;
        // exactly this fee is paid.
        const BitcoinPlan plan = RawTransactionUtil::planBitcoin(
            amount, prepared.rate, isMainNet, prepared.recipient, unspents, keystore.getBitcoin(isMainNet));
        prepared.calculation = CalcResult{0, plan.bytes, prepared.rate, std::nullopt};
        prepared.totalFee = plan.fee;
        BigInt sum = 0;
        for (const auto& unspent : unspents)
            sum += unspent.value();
        if (sum < prepared.value + prepared.totalFee)
            co_return SendOutcome{SendOutcome::Status::Invalid,
                                  {},
                                  QStringLiteral("unspent balances is low."),
                                  SendToastKeys::insufficientBalance};
        prepared.unspents = unspents;
        logPrint(AnsiColor::consoleYellow(
            QStringLiteral("valueString : %1 , totalFee : %2 , totalFeeString : %3")
                .arg(bitcoinText(prepared.value), QString::fromStdString(prepared.totalFee.str()),
                     bitcoinText(prepared.totalFee))));
        co_return std::nullopt;
    }

    QCoro::Task<QString> send(const SendRequest& request, const PreparedSend& prepared,
                              const ruv_web3::ECKeyPair& keyPair) const override
    {
        co_return co_await m_util.sendBtcTransaction(request.coin, prepared.totalFee.convert_to<qint64>(),
                                                     prepared.rate, keyPair, *request.keystore,
                                                     prepared.recipient, prepared.value, prepared.unspents);
    }
};

} // namespace

QString sendErrorText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const btc::APINotResponding*>(&error))
        return api->toString();
    return QString::fromUtf8(error.what());
}

std::optional<qint64> ChainSender::leastAmount(const QString&) const
{
    return std::nullopt;
}

std::unique_ptr<ChainSender> chainSender(Chain chain, const RawTransactionUtil& util)
{
    switch (chain) {
    case Chain::Ruvelant:
        return std::make_unique<RuvSender>(util);
    case Chain::Ethereum:
        return std::make_unique<EthSender>(util);
    case Chain::Bitcoin:
        return std::make_unique<BtcSender>(util);
    case Chain::Unsupported:
        break;
    }
    return nullptr;
}

} // namespace send_flow
