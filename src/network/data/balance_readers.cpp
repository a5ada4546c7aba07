/*
 * Asks a node or provider for one keystore's holding of one coin and turns the raw integer reply
 * into whole coins, keeping the reply's JSON text beside the amounts. Each reader awaits its calls
 * one after another and shares no state with the others. Scaling and decoding are left to
 * balance_rules, whose exceptions pass through to the caller except where the token path falls
 * back from the receipt account to the plain balance.
 */
#include "network/data/balance_readers.h"

#include <QJsonDocument>

#include "config/network_type.h"

#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_rules.h"
#include "network/data/sync_settings.h"
#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/protocol/web3.h"
#include "ruv_web3/utils/log_print.h"

namespace balance_readers {

using namespace balance_rules;
using ruv_web3::eth::ErcFunction;
using ruv_web3::eth::ErcFunctionCoder;

namespace {

constexpr int kChainDecimals = 18;
// Decimal places of the chain's smallest unit: 150000000 satoshi over 10^8 gives 1.5.
constexpr int kBitcoinDecimals = 8;

template <typename Reply> QString bodyOf(const Reply& reply)
{
    return reply.toJson().toJsonText();
}

} // namespace

// The node is held by reference across the awaits, so the caller must keep it alive until the task
// ends; contract and keystore are copied into the coroutine.
QCoro::Task<PairBalance> readRuvelantBalance(const ruv_web3::Web3Service& node, QString contract,
                                             ruv_keystore::Keystore keystore)
{
    PairBalance out;
    if (contract.isEmpty()) {
        const auto reply = co_await node.ruv().getDeposit(keystore.getRuvId());
        reply.requireResult();
        const ruv_web3::Deposit deposit = reply.getDeposit();
        out.balance = scaledAmount(deposit.getBalance(), kChainDecimals);
        // A deposit's lock balance goes into chargeBalance and lockBalance stays 0, while the
        // token branch below fills lockBalance instead. Code that reads the rows must tell the two
        // cases apart.
        out.chargeBalance = scaledAmount(deposit.getLockBalance(), kChainDecimals);
        out.body = bodyOf(reply);
    } else {
        const auto reply =
            co_await node.qtk().getContractAccount(QStringLiteral("0x") + contract, keystore.getRuvId());
        reply.requireResult();
        const ruv_web3::ContractAccount account = reply.getContractAccount();
        out.balance = scaledAmount(account.getBalance(), kChainDecimals);
        out.lockBalance = scaledAmount(account.getLockBalance(), kChainDecimals);
        out.body = bodyOf(reply);
    }
    co_return out;
}

QCoro::Task<PairBalance> readEthereumBalance(const ruv_web3::eth::Web3Service& node, QString contract,
                                             ruv_keystore::Keystore keystore)
{
    const ruv_web3::eth::EthAPI& eth = node.eth();
    PairBalance out;
    if (contract.isEmpty()) {
        // A keystore without an Ethereum part gives an empty address, and the request is still
        // sent with it.
        const QString address = keystore.ethereum() ? keystore.ethereum()->getAddress() : QString();
        const auto reply = co_await eth.getBalance(address);
        reply.requireResult();
        out.balance = scaledAmount(reply.getBalance(), kChainDecimals);
        out.body = bodyOf(reply);
        co_return out;
    }

    const TokenAddresses at = tokenAddresses(contract, sync_settings::platformTokenContract(),
                                             sync_settings::platformTokenReceiptContract());
    const QString sender = keystore.getEthereum();

    const auto decimalsReply =
        co_await eth.call(sender, at.token, ErcFunctionCoder::encode(ErcFunction::decimals()));
    // Logged before requireResult(), so that an error reply reaches the log before it throws.
    ruv_web3::eth::logPrint(QStringLiteral("erc call [decimals] response : ") + bodyOf(decimalsReply));
    // Outside the try block on purpose: both paths below scale by this number, so without it no
    // amount can be given and the whole read fails.
    const int decimals = readErcDecimals(decimalsReply.requireResult());

    // The fallback needs its own co_await, which C++ forbids inside a catch handler, so the
    // handler only logs and this flag decides afterwards.
    bool haveReceipt = false;
    try {
        const auto receiptReply = co_await eth.call(
            sender, at.receipt, ErcFunctionCoder::encode(ErcFunction::receiptAccountOf(sender)));
        ruv_web3::eth::logPrint(QStringLiteral("erc call [receiptAccountOf] response : ") +
                                bodyOf(receiptReply));
        // Decoding and scaling finish before `out` is touched. A failure here therefore leaves
        // lockBalance and chargeBalance at 0 for the balanceOf() path.
        const ReceiptAmounts amounts =
            receiptAmounts(readReceiptAccount(receiptReply.requireResult()), decimals);
        out.balance = amounts.balance;
        out.lockBalance = amounts.lockBalance;
        out.chargeBalance = amounts.chargeBalance;
        out.body = bodyOf(receiptReply);
        haveReceipt = true;
    } catch (const std::exception& e) {
        // A token without a receipt contract answers with an error or nothing.
        ruv_web3::eth::logPrint(QString::fromStdString(e.what()));
    }
    if (haveReceipt)
        co_return out;

    const auto balanceReply =
        co_await eth.call(sender, at.token, ErcFunctionCoder::encode(ErcFunction::balanceOf(sender)));
    ruv_web3::eth::logPrint(QStringLiteral("erc call [balanceOf] response : ") + bodyOf(balanceReply));
    out.balance = scaledAmount(readErcUint(balanceReply.requireResult()), decimals);
    out.body = bodyOf(balanceReply);
    co_return out;
}

QCoro::Task<std::optional<PairBalance>> readBitcoinBalance(btc::BitcoinProvider& provider,
                                                           ruv_keystore::Keystore keystore)
{
    const QString address = keystore.getBitcoin(network() == Network::MAIN_NET);
    // An empty record is handed on as none rather than thrown; updateBalance() treats both as a
    // failed pair.
    const std::optional<btc::BTCBalance> record = co_await provider.getBalance(address);
    if (!record)
        co_return std::nullopt;
    PairBalance out;
    // A field the reply left out or sent as null counts as 0, so it doesn't fail the read.
    out.balance = scaledAmount(record->balance.value_or(0), kBitcoinDecimals);
    out.unconfirmedBalance = scaledAmount(record->unconfirmedBalance.value_or(0), kBitcoinDecimals);
    out.body = record->toJson().toJsonText();
    co_return out;
}

} // namespace balance_readers
