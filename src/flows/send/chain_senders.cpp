/*
 * Picks the sender for a chain and implements the two whose transactions are paid by gas. Both
 * work in two steps over the same prepared state: preparation stores gas price, calculation and
 * total fee, and sending passes those stored values on with the key pair. Sending therefore relies
 * on an earlier preparation and does not estimate gas again. Failures of the gas calculation leave
 * preparation as exceptions.
 */
#include "flows/send/chain_senders.h"

#include "flows/send/bitcoin_sender.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"

using ruv_web3::BigInt;

namespace send_flow {

namespace {

// Where a transaction goes: the recipient, or the token's contract when the
// transaction carries a call.
QString destinationOf(const SendRequest& request, const PreparedSend& prepared)
{
    // Call data decides the destination: absent and empty data both mean a plain transfer. The
    // contract is held without its prefix, so "0x" is added here.
    const QByteArray data = prepared.calculation.data.value_or(QByteArray());
    return data.isEmpty() ? prepared.recipient : QStringLiteral("0x") + request.coin.contract;
}

class RuvSender : public ChainSender {
public:
    using ChainSender::ChainSender;

    QCoro::Task<std::optional<SendOutcome>> prepare(const SendRequest& request,
                                                    PreparedSend& prepared) const override
    {
        // A node of another chain or fork is refused before the password; a node
        // that cannot be asked now fails the send where it is asked again.
        try {
            // Awaited only for its checks; the materials it yields are not kept.
            co_await m_util.ruvMaterials(request.coin, request.keystore->getRuvId());
        } catch (const SigningRefused&) {
            // Passed on so that a refusal ends the preparation instead of being logged like a node
            // that does not answer.
            throw;
        } catch (const std::exception& error) {
            logPrint(AnsiColor::consoleMagenta(QStringLiteral("materials : ") + sendErrorText(error)));
        }
        prepared.gasPrice = request.selectedFee->price();
        prepared.calculation = co_await m_util.calcRuvGas(request.coin, prepared.recipient, prepared.value);
        // The limit is the most gas that can be used, so this is the highest fee: 21000 gas at a
        // price of 2000000000 gives 42000000000000.
        prepared.totalFee = prepared.calculation.gasLimit * prepared.gasPrice;
        co_return std::nullopt;
    }

    QCoro::Task<QString> send(const SendRequest& request, const PreparedSend& prepared,
                              const ruv_web3::ECKeyPair& keyPair) const override
    {
        // Recipient and destination are both passed because they differ for a token transfer: the
        // transaction goes to the contract, the tokens to the recipient.
        co_return co_await m_util.sendRuvTransaction(
            request.coin, prepared.calculation.data.value_or(QByteArray()), prepared.calculation.gasLimit,
            prepared.gasPrice, keyPair, *request.keystore, prepared.recipient,
            destinationOf(request, prepared), prepared.calculation.txType, prepared.calculation.value);
    }
};

// Differs from RuvSender in having no node check before the gas calculation, which here also takes
// the keystore.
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

} // namespace

QString sendErrorText(const std::exception& error)
{
    // The pointer form of the cast yields null for other errors, which then fall back to what().
    if (const auto* api = dynamic_cast<const btc::APINotResponding*>(&error))
        return api->toString();
    return QString::fromUtf8(error.what());
}

std::optional<qint64> ChainSender::leastAmount(const QString&) const
{
    // No value means no minimum; the gas-paying senders keep this default and BitcoinSender
    // overrides it.
    return std::nullopt;
}

// Yields null for an unsupported chain, so the caller must test the result before using it.
std::unique_ptr<ChainSender> chainSender(Chain chain, const RawTransactionUtil& util)
{
    // Without a default label, compilers can warn when a new chain has no case here.
    switch (chain) {
    case Chain::Ruvelant:
        return std::make_unique<RuvSender>(util);
    case Chain::Ethereum:
        return std::make_unique<EthSender>(util);
    case Chain::Bitcoin:
        return std::make_unique<BitcoinSender>(util);
    case Chain::Unsupported:
        break;
    }
    return nullptr;
}

} // namespace send_flow
