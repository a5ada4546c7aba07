/*
 * Prepares, signs and pushes transfers on the three chains and finds out what became of each push.
 * The calc methods yield gas, payload and value; the send methods check the network, fetch the
 * nonce or take the chosen outputs, sign, and derive the hash from the signed bytes before the
 * push. They meet in pushAndSettle, which files the transaction in the address book, pushes it and
 * ends with a hash, PushRejected (entry restored) or PushUnsettled (outcome unknown, entry kept).
 * An unsettled send carries its nonce or inputs, from which isSettled can later decide its fate.
 */
#include "flows/send/raw_transaction_util.h"

#include <algorithm>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <QCoro/QCoroTimer>

#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "flows/send/bitcoin_sender.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_rules.h"
#include "network/ruvscan_v2/ruvscan_api_client.h"
#include "network/web3_provider.h"
#include "ruv_web3/bitcoin/address_type_util.h"
#include "ruv_web3/bitcoin/btc_errors.h"
#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/bitcoin/script_builder.h"
#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/eth/eth_transaction.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"

using ruv_web3::BigInt;
using namespace AnsiColor;
using ruv_web3::ECKeyPair;

// Gas limit and value are written as decimal text because a JSON number read as a double loses
// digits above 2^53. Absent and empty data both become "".
ruv_web3::OrderedJson CalcResult::toJson() const
{
    return ruv_web3::OrderedJson::object({
        {QStringLiteral("txType"), txType},
        {QStringLiteral("gasLimit"), QString::fromStdString(gasLimit.str())},
        {QStringLiteral("value"), QString::fromStdString(value.str())},
        {QStringLiteral("data"), data ? ruv_web3::hexEncode(*data) : QString()},
    });
}

namespace send_flow {

namespace {

// The address book files recipients under these three ids, token transfers included, so a token
// and its chain's coin share one entry per recipient. The first two digits tell the chain:
// isSettled reads "01" as Ethereum, "02" as Bitcoin and the rest as the platform.
const QString kRuvNetCcyId = QStringLiteral("000000000001");
const QString kEthNetCcyId = QStringLiteral("010000000002");
const QString kBtcNetCcyId = QStringLiteral("020000000003");

// Only the lower-case "0x" is cut. Platform and Ethereum recipients are filed without it, and
// pushAndSettle compares hashes without it.
QString withoutHexHeading(const QString& text)
{
    return text.startsWith(QLatin1String("0x")) ? text.mid(2) : text;
}

// An absent error is written as the empty-result error, so a reason is there to show in either
// case.
QString errorJsonText(const std::optional<ruv_web3::JsonRpcError>& error)
{
    return (error ? *error : ruv_web3::emptyResultError()).toJson().toJsonText();
}

using PushEnd = RawTransactionUtil::PushEnd;
using ChainAnswer = RawTransactionUtil::ChainAnswer;

// fromNode marks the reason as the node's own answer, which pushAndSettle then passes on to the
// user. The taken mark is not set here; the callers add it afterwards.
PushEnd pushEnd(PushEnd::Kind kind, QString hash, QString reason, bool fromNode = false)
{
    return PushEnd{kind, std::move(hash), std::move(reason), fromNode};
}

// How a JSON-RPC push ended. A hash is accepted; a node's error is a refusal
// unless it may mean the node has the transaction already; no reply, a server
// error and an answer without a hash are unclear.
QCoro::Task<PushEnd> rpcPushEnd(QCoro::Task<ruv_web3::SendTransactionResponse> push)
{
    PushEnd end;
    try {
        const ruv_web3::SendTransactionResponse reply = co_await std::move(push);
        // The result must have the form of a hash. Any other text, such as a gateway's message,
        // falls through to the unclear branch, since it proves neither arrival nor refusal.
        if (reply.hasUsableResult() && isTransactionHash(*reply.result)) {
            end = pushEnd(PushEnd::Kind::Accepted, *reply.result, {});
        } else if (reply.error && *reply.error != ruv_web3::emptyResultError()) {
            // The empty-result error stands for a reply without content, not for a refusal, and is
            // left to the last branch. A message such as "already known" gives Unclear, so that
            // pushAndSettle looks the hash up before judging.
            end = pushEnd(mayBeKnownRefusal(reply.error->message) ? PushEnd::Kind::Unclear
                                                                  : PushEnd::Kind::Refused,
                          {}, errorJsonText(reply.error), true);
            // Set besides the kind: "nonce too low" is Unclear and taken, "already known" is
            // Unclear and not taken.
            end.taken = isTakenRefusal(reply.error->message);
        } else {
            end = pushEnd(PushEnd::Kind::Unclear, {},
                          reply.result ? QStringLiteral("no transaction hash in the reply: ") + *reply.result
                                       : errorJsonText(reply.error));
        }
    } catch (const ruv_web3::RpcStatusException& error) {
        // A server error may come after the node got the transaction, so 502 is Unclear, while a
        // status below 500 such as 400 counts as Refused.
        end = pushEnd(error.statusCode() >= 500 ? PushEnd::Kind::Unclear : PushEnd::Kind::Refused, {},
                      QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error.what())).arg(error.statusCode()));
    } catch (const std::exception& error) {
        // A timeout or a broken connection leaves open whether the signed bytes arrived, so it
        // must not count as a refusal.
        end = pushEnd(PushEnd::Kind::Unclear, {}, QString::fromUtf8(error.what()));
    }
    co_return end;
}

// How the Bitcoin provider's push ended, by the same rules.
QCoro::Task<PushEnd> btcPushEnd(QCoro::Task<QString> push)
{
    PushEnd end;
    try {
        const QString answer = co_await std::move(push);
        // The provider answers with plain text, so its form is the one sign of success here.
        end = isTransactionHash(answer)
                  ? pushEnd(PushEnd::Kind::Accepted, answer, {})
                  : pushEnd(PushEnd::Kind::Unclear, {},
                            QStringLiteral("no transaction hash in the reply: ") + answer);
    } catch (const btc::APINotResponding& error) {
        btc::logPrint(consoleMagenta(QStringLiteral("error : ") + error.toString()));
        // A 4xx status is an answer about this request; other statuses count as no answer.
        // Example: 400 with "txn-already-known" is refused and known, hence Unclear, while 400
        // with a message matching no known phrase is Refused.
        const bool refused = error.status >= 400 && error.status < 500;
        const QString message = error.message.value_or(QString());
        const bool known = refused && mayBeKnownRefusal(message);
        // A refusal is the provider's answer, said as such; only a provider that
        // gave none "is not responding".
        end = pushEnd(refused && !known ? PushEnd::Kind::Refused : PushEnd::Kind::Unclear, {},
                      refused ? QStringLiteral("%1 (%2)")
                                    .arg(message.isEmpty() ? QStringLiteral("refused") : message)
                                    .arg(error.status)
                              : error.toString(),
                      refused);
        end.taken = refused && isTakenRefusal(message);
    } catch (const std::exception& error) {
        btc::logPrint(consoleMagenta(QStringLiteral("error : ") + QString::fromUtf8(error.what())));
        end = pushEnd(PushEnd::Kind::Unclear, {}, QString::fromUtf8(error.what()));
    }
    co_return end;
}

// Whether a lookup of the platform explorer or the Bitcoin provider knows the hash.
QCoro::Task<ChainAnswer> lookUp(std::function<QCoro::Task<bool>(QString)> find, QString hash)
{
    // With no lookup configured the answer is NotKnown, which by itself settles nothing.
    if (!find)
        co_return ChainAnswer::NotKnown;
    bool known = false;
    // A failed lookup ends like one that found nothing. This helper cannot report TakenByAnother,
    // as it asks about the hash alone.
    try {
        known = co_await find(hash);
    } catch (const std::exception& error) {
        logPrint(
            QStringLiteral("[send] lookup of %1 failed : %2").arg(hash, QString::fromUtf8(error.what())));
    }
    co_return known ? ChainAnswer::Known : ChainAnswer::NotKnown;
}

// A transaction the node knows ({"hash": …}); a null result is none.
struct KnownTransaction {
    QString hash;
    static KnownTransaction fromJson(const QJsonObject& object)
    {
        return {object.value(QStringLiteral("hash")).toString()};
    }
    ruv_web3::OrderedJson toJson() const
    {
        return ruv_web3::OrderedJson::object({{QStringLiteral("hash"), hash}});
    }
};
class TransactionByHashResponse : public ruv_web3::ResponseOf<TransactionByHashResponse, KnownTransaction> {};

// The Ethereum node on the hash and the nonce. The nonce is read first: a
// transaction counted then but not found by its hash afterwards is another one.
QCoro::Task<ChainAnswer> ethLookUp(std::shared_ptr<ruv_web3::eth::Web3Service> service, QString hash,
                                   QString address, BigInt nonce)
{
    ChainAnswer answer = ChainAnswer::NotKnown;
    try {
        const auto count = co_await service->eth().getTransactionCount(address);
        // Nonces count from 0, so nonce 7 is used up once the count reaches 8, that is, once the
        // count is greater than the nonce.
        const bool taken = count.hasUsableResult() && count.getCount() > nonce;
        const auto found = co_await service->send<TransactionByHashResponse>(
            QStringLiteral("eth_getTransactionByHash"), ruv_web3::OrderedJson::array({hash}),
            &ruv_web3::eth::logPrint);
        // Being found wins over a used nonce, because the transaction itself may have raised the
        // count. Another one is named only when the node plainly returned nothing for the hash; a
        // different error proves nothing and leaves NotKnown.
        if (found.hasUsableResult())
            answer = ChainAnswer::Known;
        else if (taken && found.error == ruv_web3::emptyResultError())
            answer = ChainAnswer::TakenByAnother;
    } catch (const std::exception& error) {
        logPrint(
            QStringLiteral("[send] lookup of %1 failed : %2").arg(hash, QString::fromUtf8(error.what())));
    }
    co_return answer;
}

// Narrowing an out-of-range value would yield another amount, so it throws before the conversion.
qint64 toSatoshi(const BigInt& value)
{
    if (value < 0 || value > BigInt(std::numeric_limits<qint64>::max()))
        throw btc::TransactionBuildException(QStringLiteral("amount out of range"));
    return value.convert_to<qint64>();
}

btc::Input inputOf(const btc::BTCTxUnspent& unspent)
{
    return btc::Input(unspent.txOutputN(), unspent.script(), unspent.txHash(), unspent.value());
}

// Serves the log of the outputs a Bitcoin send spends.
QString unspentListJson(const QList<btc::BTCTxUnspent>& list)
{
    ruv_web3::OrderedJson array = ruv_web3::OrderedJson::array();
    for (const auto& unspent : list)
        array.append(unspent.toJson());
    return array.toJsonText();
}

// An output as an unsettled send names what it spends.
QString outputName(const btc::BTCTxUnspent& unspent)
{
    // isSettled builds names with this same function and compares them as text with the stored
    // ones. After a change of format, stored inputs would no longer be found among the unspent
    // ones and would look spent.
    return unspent.txHash() + QLatin1Char(':') + QString::number(unspent.txOutputN());
}

// The platform client a send of `coin` goes through: the coin's own gateway,
// through a client of this send, or one of the registry's.
std::shared_ptr<ruv_web3::Web3Service> ruvServiceFor(const CoinServiceInfo& coin,
                                                     const SendChainServices& services)
{
    // An absent and an empty gateway address mean the same: use the registry's service.
    const QString bgwUrl = coin.bgwUrl.value_or(QString());
    return bgwUrl.isEmpty() ? services.anyRuvService()
                            : std::make_shared<ruv_web3::Web3Service>(bgwUrl, QStringLiteral("0x"));
}

// The reply of eth_chainId: the chain id as a hex text.
class ChainIdResponse : public ruv_web3::ResponseOf<ChainIdResponse, QString> {};

} // namespace

bool isTransactionHash(const QString& text)
{
    // The "0x" is optional because Bitcoin transaction ids are written without it. The pattern is
    // static, so it is compiled once.
    static const QRegularExpression form(QStringLiteral("^(0x)?[0-9a-fA-F]{64}$"));
    return form.match(text).hasMatch();
}

QString ruvTransactionHash(const QByteArray& signedTransaction)
{
    // SHA3-256, not Keccak-256: the two pad their input differently and give different digests for
    // the same bytes. It is also the algorithm sendRuvTransaction signs with.
    return QStringLiteral("0x") + ruv_web3::hexEncode(Tandrel_Hash::sha3_256(signedTransaction));
}

QString ethTransactionHash(const QByteArray& signedTransaction)
{
    // Ethereum uses the original Keccak-256 padding, so the platform's hash function cannot
    // replace it here.
    return QStringLiteral("0x") + ruv_web3::hexEncode(Tandrel_Hash::keccak_256(signedTransaction));
}

QString btcTransactionHash(const QByteArray& signedTransaction)
{
    // A Bitcoin transaction id is a double SHA-256 shown with its bytes reversed; without the
    // reversal a lookup by this text would find nothing.
    QByteArray digest = btc::RIPEMD256::digestSHA256(btc::RIPEMD256::digestSHA256(signedTransaction));
    std::reverse(digest.begin(), digest.end());
    return ruv_web3::hexEncode(digest);
}

bool mayBeKnownRefusal(const QString& reason)
{
    // Covers two groups: messages saying the transaction is there already, and messages saying its
    // nonce or inputs are used, which can be the work of an earlier arrival of the same
    // transaction. Both call for a lookup before the send is declared failed.
    static const QRegularExpression known(
        QStringLiteral("nonce too low|already known|known transaction|already exists|already imported|"
                       "already (been )?spent|already in (the )?(block ?chain|mempool)|txn-already|"
                       "missingorspent|missing ?inputs|mempool-conflict"),
        QRegularExpression::CaseInsensitiveOption);
    return known.match(reason).hasMatch();
}

bool isTakenRefusal(const QString& reason)
{
    // The phrases here are a subset of those in mayBeKnownRefusal. Keep it so: a phrase added only
    // here would make the push Refused at once, and the hash would not be looked up.
    static const QRegularExpression taken(
        QStringLiteral("nonce too low|already (been )?spent|missingorspent|missing ?inputs|mempool-conflict"),
        QRegularExpression::CaseInsensitiveOption);
    return taken.match(reason).hasMatch();
}

namespace {

// The provider's calls, each keeping the provider until it ends.
QCoro::Task<QList<btc::BTCTxUnspent>> unspentsOf(std::shared_ptr<btc::BitcoinProvider> bitcoin,
                                                 QString address)
{
    // Coroutine parameters are stored in the frame, so the shared pointer taken by value lives as
    // long as the call does.
    co_return co_await bitcoin->getUnspents(std::move(address));
}

QCoro::Task<QString> pushTo(std::shared_ptr<btc::BitcoinProvider> bitcoin, QByteArray raw)
{
    co_return co_await bitcoin->pushRawTransaction(std::move(raw));
}

QCoro::Task<btc::BTCFeesRecommended> feesOf(std::shared_ptr<btc::BitcoinProvider> bitcoin)
{
    co_return co_await bitcoin->getFeesRecommended();
}

QCoro::Task<bool> knownTo(std::shared_ptr<btc::BitcoinProvider> bitcoin, QString hash)
{
    co_return co_await bitcoin->hasTransaction(std::move(hash));
}

} // namespace

SendChainServices SendChainServices::fromRegistry(PersonalizeDb& personalizeDb, MemoryDb& memoryDb,
                                                  Network network,
                                                  std::shared_ptr<btc::BitcoinProvider> bitcoin)
{
    SendChainServices services;
    // Services are fetched anew at each call and not stored, so a send uses what the registry
    // returns at that moment.
    services.anyRuvService = [] { return Web3Provider::anyRuvWeb3Service(); };
    services.ethService = [] { return Web3Provider::ethWeb3Service(); };
    // The lambdas call plain coroutine functions and are not coroutines themselves: a coroutine
    // lambda reaches its captures through the lambda object, which may be gone when it resumes.
    services.readUnspents = [bitcoin](QString address) { return unspentsOf(bitcoin, std::move(address)); };
    services.pushBitcoin = [bitcoin](QByteArray raw) { return pushTo(bitcoin, std::move(raw)); };
    services.readBitcoinFees = [bitcoin] { return feesOf(bitcoin); };
    services.findRuvTransaction = [network](QString hash) {
        return hasMainTransaction(std::move(hash), network != Network::MAIN_NET);
    };
    services.findBitcoinTransaction = [bitcoin](QString hash) { return knownTo(bitcoin, std::move(hash)); };
    // Both databases are kept as bare pointers and have to outlive the services and the sends that
    // use them.
    services.personalizeDb = &personalizeDb;
    services.memoryDb = &memoryDb;
    services.network = network;
    // May hold no value; sendEthTransaction then refuses to sign.
    services.ethChainId = ethereumApi().chainIdFor(network);
    return services;
}

// An empty contract means the coin itself, whose amount travels in the transaction's value. For a
// token the contract's type picks the payload family, and the gas follows from that payload.
QCoro::Task<CalcResult> RawTransactionUtil::calcRuvGas(CoinServiceInfo coin, QString recipient,
                                                       std::optional<BigInt> value) const
{
    CalcResult result;
    if (coin.contract.isEmpty()) {
        result.gasLimit = RUV_TRANSFER_GAS;
        result.value = value.value_or(0);
        co_return result;
    }
    const auto service = m_services.anyRuvService();
    const auto reply = co_await service->qtk().getContract(QStringLiteral("0x") + coin.contract);
    const QString type = reply.getContract().type;
    std::unique_ptr<ruv_web3::QtkStruct> payload;
    if (type == QLatin1String("qtk20"))
        payload = ruv_web3::Qtk20Struct::init(
            20, std::make_unique<ruv_web3::Qtk20Transfer>(recipient, value.value_or(0)));
    else if (type == QLatin1String("qtk21"))
        payload = ruv_web3::Qtk21Struct::init(
            21, std::make_unique<ruv_web3::Qtk21Transfer>(recipient, value.value_or(0)));
    else
        throw std::runtime_error("not support operation.");
    // Type 1 makes sendRuvTransaction address the contract instead of the `to` it is given.
    result.txType = 1;
    result.data = payload->encodeParameters();
    result.gasLimit = ruv_web3::calcQtkNeedGas(*payload);
    // The token amount is already inside the payload; a value here would move the platform's coin
    // as well.
    result.value = 0;
    co_return result;
}

// Asks the contract itself through a read-only call, which creates no transaction and costs no
// fee.
QCoro::Task<int> RawTransactionUtil::ercDecimals(CoinServiceInfo coin, QString from) const
{
    const auto service = m_services.ethService();
    const auto reply = co_await service->eth().call(
        from, QStringLiteral("0x") + coin.contract,
        ruv_web3::eth::ErcFunctionCoder::encode(ruv_web3::eth::ErcFunction::decimals()));
    co_return balance_rules::readErcDecimals(reply.requireResult());
}

// Works like calcRuvGas, except that a token's gas is estimated by the node for this sender,
// recipient and amount. It can therefore differ from the estimate the fee sheet made with amount
// 0.
QCoro::Task<CalcResult> RawTransactionUtil::calcEthGas(CoinServiceInfo coin, ruv_keystore::Keystore keystore,
                                                       QString recipient, std::optional<BigInt> value) const
{
    CalcResult result;
    if (coin.contract.isEmpty()) {
        result.gasLimit = ETH_TRANSFER_GAS;
        result.value = value.value_or(0);
        co_return result;
    }
    const QByteArray data = ruv_web3::eth::ErcFunctionCoder::encode(
        ruv_web3::eth::ErcFunction::transfer(recipient, value.value_or(0)));
    const auto service = m_services.ethService();
    const auto reply = co_await service->eth().estimateGas(QStringLiteral("0x") + coin.contract, data,
                                                           keystore.getEthereum());
    // A refused estimate stops the send: a transaction with gas 0 would only fail.
    const BigInt gas = reply.getGas();
    if (gas <= 0)
        throw std::runtime_error("gas estimate failed.");
    result.data = data;
    result.gasLimit = gas;
    // The amount is encoded in data for the contract, so no ether is sent along.
    result.value = 0;
    co_return result;
}

// Dust depends on the size of the locking script and so on the address type, which is why the
// threshold is worked out per address. The address has to be one whose type can be found, since
// the lookup's result is used unchecked.
qint64 RawTransactionUtil::bitcoinDustThreshold(const QString& address)
{
    return btc::dustThreshold(btc::ScriptBuilder::lockingScript(
        address, btc::AddressTypeUtil::findAddressType(address)->addressType));
}

qint64 RawTransactionUtil::ruvChainIdOf(Network network)
{
    // The switch has no default, so a compiler can warn when a network is added without a chain
    // id. The return after it serves values outside the enumeration.
    switch (network) {
    case Network::MAIN_NET:
        return 1;
    case Network::TEST_NET:
        return 2;
    case Network::DEV_NET:
        return 3;
    case Network::LOCAL_NET:
        return kLocalNetChainId;
    }
    return 1;
}

// Returns none when the node gives no usable materials, and the caller then gathers the values one
// by one. A wrong chain or fork throws instead, so it cannot be mistaken for missing materials.
QCoro::Task<std::optional<ruv_web3::Materials>> RawTransactionUtil::ruvMaterials(CoinServiceInfo coin,
                                                                                 QString ruvId) const
{
    const std::shared_ptr<ruv_web3::Web3Service> service = ruvServiceFor(coin, m_services);
    const auto reply = co_await service->bgw().getMaterials(ruvId);
    if (!reply.hasUsableResult())
        co_return std::nullopt;
    const ruv_web3::Materials materials = reply.getMaterials();
    // The wallet's own node names the fork of its network; a coin's gateway must
    // name the same chain and fork.
    const qint64 ownChain = ruvChainIdOf(m_services.network);
    // Stays empty for a coin without a gateway of its own: the node asked above is then already
    // one of the wallet's services, and there is no second one to compare with.
    std::optional<qint64> ownFork;
    if (!coin.bgwUrl.value_or(QString()).isEmpty()) {
        try {
            const auto own = co_await m_services.anyRuvService()->bgw().getMaterials(ruvId);
            // The own node's fork counts only if that node names the wallet's chain; otherwise its
            // fork belongs to some other network.
            if (own.hasUsableResult() && own.getMaterials().chainId == ownChain)
                ownFork = own.getMaterials().forkId;
        } catch (const std::exception& error) {
            logPrint(QStringLiteral("own node materials : ") + QString::fromUtf8(error.what()));
        }
    }
    // Chain and fork go into the signature, so they are compared before anything is signed.
    // Example: a gateway naming chain 1 fork 5 is refused when the own node says chain 1 fork 4.
    if (materials.chainId != ownChain || (ownFork && materials.forkId != *ownFork))
        throw SigningRefused(
            QStringLiteral("the node names chain %1 fork %2, the wallet's network is chain %3 fork %4.")
                .arg(materials.chainId)
                .arg(materials.forkId)
                .arg(ownChain)
                .arg(ownFork.value_or(materials.forkId)));
    co_return materials;
}

// `to` is the transaction's target when the type is not 1, while recipient is the person paid and
// names the address-book entry. For a token the two differ.
QCoro::Task<QString> RawTransactionUtil::sendRuvTransaction(CoinServiceInfo coin, QByteArray data,
                                                            BigInt gasLimit, BigInt gasPrice,
                                                            const ECKeyPair& keyPair,
                                                            ruv_keystore::Keystore keystore,
                                                            QString recipient, QString to, qint64 txType,
                                                            std::optional<BigInt> value) const
{
    const std::shared_ptr<ruv_web3::Web3Service> service = ruvServiceFor(coin, m_services);
    const QString ruvId = keystore.getRuvId();

    // These defaults hold until the materials or the separate queries below replace them; fork 0
    // and the wallet's own chain id are what gets signed when no materials come.
    qint64 chainId = ruvChainIdOf(m_services.network);
    qint64 forkId = 0;
    QString nodeId = QStringLiteral("0x");
    BigInt nonce = 0;
    // One reply brings chain, fork, node and nonce together, so they describe the same moment.
    if (const std::optional<ruv_web3::Materials> m = co_await ruvMaterials(coin, ruvId)) {
        chainId = m->chainId;
        forkId = m->forkId;
        nodeId = m->nodeId;
        nonce = m->getNonce();
    } else {
        // The database is optional. Without it, or without a matching node, nodeId stays "0x" and
        // the send goes on.
        if (m_services.memoryDb) {
            const auto node = co_await m_services.memoryDb->findNode(service->nodeRuvId).getSingleOrNull();
            if (node && node->ruvId)
                nodeId = *node->ruvId;
        }
        const auto count = co_await service->ruv().getTransactionCount(ruvId);
        // A guessed nonce could collide with an earlier transaction or leave a gap, so the send
        // stops here, before signing.
        if (!count.hasUsableResult())
            throw std::runtime_error(
                (QStringLiteral("can not get to tx count from ") + ruvId + QStringLiteral("."))
                    .toStdString());
        nonce = count.getCount();
    }

    ruv_web3::RuvTransaction transaction;
    transaction.from = ruvId;
    transaction.nonce = nonce;
    transaction.gasPrice = gasPrice;
    transaction.gasLimit = gasLimit;
    transaction.to =
        txType == 1 ? (coin.contract.isEmpty() ? QStringLiteral("0x") : QStringLiteral("0x") + coin.contract)
                    : to;
    transaction.value = value.value_or(0);
    if (!data.isEmpty())
        transaction.data = data;
    transaction.type = txType;
    transaction.warrantNodes = {nodeId};
    // keyPair is a reference and the coroutine has suspended before this point, so the caller has
    // to keep the key alive until the task ends.
    const QByteArray signedTx =
        keyPair.signMessage(transaction.parameters(), chainId, forkId, ruv_web3::HashAlgorithm::SHA3_256);

    // Derived from the signed bytes and not taken from the reply, so there is a hash to look up
    // even when the push gets no answer.
    const QString hash = ruvTransactionHash(signedTx);
    try {
        // The push is passed as a function, not as a started task, so that pushAndSettle can file
        // the transaction before the network call begins. The lambdas hold copies of the service,
        // the bytes and the hash.
        co_return co_await pushAndSettle(
            kRuvNetCcyId, withoutHexHeading(recipient), signedTx, hash,
            [service, signedTx] { return rpcPushEnd(service->ruv().sendRawTransaction(signedTx)); },
            [find = m_services.findRuvTransaction, hash] { return lookUp(find, hash); });
    } catch (PushUnsettled& unsettled) {
        // pushAndSettle does not know the nonce, so it is added here. The exception is caught by
        // reference and rethrown with a bare throw, which sends on the same object with the nonce
        // in it.
        unsettled.setSpent(QString::fromStdString(nonce.str()), {});
        throw;
    }
}

QCoro::Task<QString> RawTransactionUtil::sendEthTransaction(CoinServiceInfo, QByteArray data, BigInt gasLimit,
                                                            BigInt gasPrice, const ECKeyPair& keyPair,
                                                            ruv_keystore::Keystore keystore,
                                                            QString recipient, QString to,
                                                            std::optional<BigInt> value) const
{
    const auto service = m_services.ethService();
    // The chain id to sign with comes from the wallet's network settings and not from the node,
    // whose own answer is merely compared with it below.
    if (!m_services.ethChainId)
        throw SigningRefused(QStringLiteral("no chain id for this network."));
    const qint64 chainId = *m_services.ethChainId;
    logPrint(consoleYellow(QStringLiteral("chainId : %1 / forkId : 0").arg(chainId)));

    // A node of another chain would replay the signature there: ask it first.
    const auto nodeChain = co_await service->send<ChainIdResponse>(
        QStringLiteral("eth_chainId"), ruv_web3::OrderedJson::array(), &ruv_web3::eth::logPrint);
    // An unusable reply counts like a wrong one. Example: with chain id 1 configured, "0x1" passes
    // and "0x5" is refused.
    if (!nodeChain.hasUsableResult() ||
        ruv_web3::requireHexResult(nodeChain.result, nodeChain.error) != chainId)
        throw SigningRefused(QStringLiteral("the node is not on chain %1.").arg(chainId));

    const QString address = keystore.getEthereum();
    const auto count = co_await service->eth().getTransactionCount(address);
    if (!count.hasUsableResult())
        throw std::runtime_error(
            (QStringLiteral("can not get to tx count from ") + address + QStringLiteral(".")).toStdString());

    // The count of transactions sent is the next free nonce, as numbering starts at 0: after seven
    // transactions it is 7.
    const BigInt nonce = count.getCount();
    ruv_web3::eth::EthTransaction transaction;
    transaction.nonce = nonce;
    transaction.gasPrice = gasPrice;
    transaction.gasLimit = gasLimit;
    transaction.to = to;
    transaction.value = value.value_or(0);
    if (!data.isEmpty())
        transaction.data = data;
    // Ethereum has no fork id, so 0 is passed; the chain id binds the signature to one chain.
    const QByteArray signedTx =
        keyPair.signMessage(transaction.parameters(), chainId, 0, ruv_web3::HashAlgorithm::Keccak256);

    const QString hash = ethTransactionHash(signedTx);
    try {
        // The lookup gets the address and nonce besides the hash, so on this chain it can also
        // report that another transaction used the nonce.
        co_return co_await pushAndSettle(
            kEthNetCcyId, withoutHexHeading(recipient), signedTx, hash,
            [service, signedTx] { return rpcPushEnd(service->eth().sendRawTransaction(signedTx)); },
            [service, hash, address, nonce] { return ethLookUp(service, hash, address, nonce); });
    } catch (PushUnsettled& unsettled) {
        unsettled.setSpent(QString::fromStdString(nonce.str()), {});
        throw;
    }
}

// Spends exactly the outputs in chosen, with the fee given; it neither picks further outputs nor
// adjusts the fee. A mismatch between amount, fee, rate and outputs throws before the push.
QCoro::Task<QString> RawTransactionUtil::sendBtcTransaction(
    CoinServiceInfo, qint64 fee, qint64 feeRate, const ECKeyPair& keyPair, ruv_keystore::Keystore keystore,
    QString recipient, std::optional<BigInt> amountValue, QList<btc::BTCTxUnspent> chosen) const
{
    const bool isMainNet = m_services.network == Network::MAIN_NET;
    const QString myAddress = keystore.getBitcoin(isMainNet);
    const auto myType = btc::AddressTypeUtil::findAddressType(myAddress);
    const auto recipientType = btc::AddressTypeUtil::findAddressType(recipient);
    btc::logPrint(
        consoleMagenta(QStringLiteral("my %1(%2) / recipient %3(%4)")
                           .arg(myAddress, myType->toString(), recipient, recipientType->toString())));
    const bool sameNetwork = (myType->isMainnet() && recipientType->isMainnet()) ||
                             (myType->isTestnet() && recipientType->isTestnet());
    // Two addresses on the same network are not enough: that network must also be the wallet's.
    // Every network other than the main one expects testnet addresses here.
    const bool ownNetwork = isMainNet ? myType->isMainnet() : myType->isTestnet();
    if (!sameNetwork || !ownNetwork || myType->addressType == btc::AddressType::UNKNOWN ||
        recipientType->addressType == btc::AddressType::UNKNOWN)
        throw std::runtime_error(
            (QStringLiteral("invalid address : my ") + btc::addressTypeText(myType->addressType) +
             QStringLiteral(" / recipient ") + btc::addressTypeText(recipientType->addressType))
                .toStdString());

    // An absent amount counts as 0 and goes on to the dust check.
    const qint64 amount = toSatoshi(amountValue.value_or(0));
    // A negative fee would make the change larger than what the inputs leave after the amount.
    if (fee < 0)
        throw btc::TransactionBuildException(QStringLiteral("negative fee"));
    // Nodes do not relay outputs below the dust threshold. The exception carries the minimum so
    // that it can be shown to the user.
    if (const qint64 minimum = bitcoinDustThreshold(recipient); amount < minimum)
        throw AmountBelowDust(minimum);
    btc::logPrint(consoleMagenta(QStringLiteral("amount : %1").arg(amount)));

    // The same constant floors the rates that FeeService offers, so a rate picked from its options
    // passes.
    if (feeRate < kMinimumRelayRate)
        throw btc::TransactionBuildException(
            QStringLiteral("a fee rate of %1 sat/byte is below the minimum relay fee.").arg(feeRate));
    btc::logPrint(consoleMagenta(QStringLiteral("unspentList : ") + unspentListJson(chosen)));

    // Counts the chosen outputs only, not the wallet's whole balance, so InsufficientFunds can
    // also mean that too few outputs were chosen.
    qint64 sum = 0;
    for (const auto& unspent : chosen)
        sum += unspent.value();
    // The outputs must pay the amount and the fee the user saw; the fee is never
    // made up from what is left over.
    if (sum < amount + fee)
        throw InsufficientFunds();

    btc::BTCRawTransaction transaction(keyPair);
    for (const auto& unspent : chosen)
        transaction.inputs.append(inputOf(unspent));
    transaction.outputs.append(btc::Output(recipient, recipientType->addressType, amount));
    // Example: outputs of 60000 and 50000 give 110000; less an amount of 100000 and a fee of 2000,
    // the change is 8000. The check above keeps this from going negative.
    const qint64 change = sum - amount - fee;
    // With no change left there is just the recipient's output. Change below dust is refused and
    // not added to the fee, so a caller has to plan a fee that already takes it in.
    if (change > 0) {
        transaction.outputs.append(btc::Output(myAddress, myType->addressType, change));
        if (change < transaction.outputs.last().dustThreshold())
            throw btc::TransactionBuildException(
                QStringLiteral("a change of %1 satoshi is below the dust threshold.").arg(change));
    }
    btc::logPrint(consoleMagenta(QStringLiteral("fees : %1 satoshi").arg(fee)));
    btc::logPrint(consoleMagenta(QStringLiteral("input total : %1 , output total : %2")
                                     .arg(QString::fromStdString(transaction.inputTotal().str()),
                                          QString::fromStdString(transaction.outputTotal().str()))));
    btc::logPrint(consoleMagenta(QStringLiteral("inputCount : %1").arg(transaction.inputs.size())));
    btc::logPrint(consoleMagenta(QStringLiteral("outputsCount : %1").arg(transaction.outputs.size())));

    // Signing comes last, since the signatures cover the inputs and outputs. The real size is
    // known only now, hence the fee check after it: at 10 satoshi per byte, a fee of 2000 pays for
    // at most 200 bytes.
    const QByteArray signedTx = transaction.signedRawTransaction();
    btc::logPrint(consoleMagenta(QStringLiteral("signedMessage : ") + ruv_web3::hexEncode(signedTx)));
    // Nodes refuse a transaction that pays less than its rate on its real size.
    if (fee < feeRate * signedTx.size())
        throw btc::TransactionBuildException(
            QStringLiteral("a fee of %1 satoshi does not pay %2 sat/byte on %3 bytes.")
                .arg(fee)
                .arg(feeRate)
                .arg(signedTx.size()));
    const QString hash = btcTransactionHash(signedTx);
    try {
        // The recipient is filed as it stands, since a Bitcoin address has no "0x" to cut.
        co_return co_await pushAndSettle(
            kBtcNetCcyId, recipient, signedTx, hash,
            [push = m_services.pushBitcoin, signedTx] { return btcPushEnd(push(signedTx)); },
            [find = m_services.findBitcoinTransaction, hash] { return lookUp(find, hash); });
    } catch (PushUnsettled& unsettled) {
        // Bitcoin has no nonce; what ties the transaction to the chain is the outputs it spends,
        // so their names are kept for isSettled.
        QStringList inputs;
        for (const auto& unspent : chosen)
            inputs.append(outputName(unspent));
        unsettled.setSpent(std::nullopt, inputs);
        throw;
    }
}

QCoro::Task<bool> RawTransactionUtil::isSettled(UnsettledSendData earlier,
                                                ruv_keystore::Keystore keystore) const
{
    // Settled when the chain knows the hash, or says it does not while what the
    // transaction needs (its nonce, its inputs) was taken since: then it never
    // arrives. A lookup that fails settles nothing.
    const QString chain = earlier.currencyId.left(2);
    const BigInt nonce(earlier.nonce.value_or(QStringLiteral("0")).toStdString());
    std::optional<QString> failure;
    try {
        if (chain == QLatin1String("01")) {
            // ethLookUp covers both ways of settling, the known hash and the used nonce, so a
            // single comparison is enough for this chain.
            if (m_services.ethService)
                co_return co_await ethLookUp(m_services.ethService(), earlier.txId, keystore.getEthereum(),
                                             nonce) != ChainAnswer::NotKnown;
            co_return false;
        }
        const bool bitcoin = chain == QLatin1String("02");
        const auto& find = bitcoin ? m_services.findBitcoinTransaction : m_services.findRuvTransaction;
        // Without a lookup for this chain nothing can be proved, and the send stays unsettled.
        if (!find)
            co_return false;
        if (co_await find(earlier.txId))
            co_return true;
        // The hash is unknown at this point. With stored nonce 7, a count of 8 means the place is
        // taken and the transaction can no longer arrive; at 7 it still can.
        if (!bitcoin && earlier.nonce && m_services.anyRuvService) {
            const auto count =
                co_await m_services.anyRuvService()->ruv().getTransactionCount(keystore.getRuvId());
            co_return count.hasUsableResult() && count.getCount() > nonce;
        }
        // Skipping empty parts matters: an absent list would otherwise give one empty name, which
        // is in no list of unspent outputs and would settle the send wrongly.
        const QStringList inputs =
            earlier.inputs.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (bitcoin && !inputs.isEmpty() && m_services.readUnspents) {
            const QList<btc::BTCTxUnspent> unspent = co_await m_services.readUnspents(
                keystore.getBitcoin(m_services.network == Network::MAIN_NET));
            QStringList names;
            for (const auto& output : unspent)
                names.append(outputName(output));
            // A transaction needs all its inputs, so one that is gone is enough. Example: for
            // "a:0,b:1" with only a:0 still unspent the answer is true.
            co_return std::any_of(inputs.cbegin(), inputs.cend(),
                                  [&names](const QString& input) { return !names.contains(input); });
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // A failed query is logged and ends as not settled, so the same question can be asked again
    // later.
    if (failure)
        logPrint(QStringLiteral("[send] lookup of %1 failed : %2").arg(earlier.txId, *failure));
    co_return false;
}

// Returns a hash only when the node accepted the transaction or the chain knows it. PushRejected
// means it was not sent and PushUnsettled that it may still arrive; callers must not treat the
// second as a failure that allows paying again.
QCoro::Task<QString> RawTransactionUtil::pushAndSettle(QString netCcyId, QString recipient,
                                                       QByteArray signedTx, QString hash,
                                                       std::function<QCoro::Task<PushEnd>()> push,
                                                       std::function<QCoro::Task<ChainAnswer>()> lookup) const
{
    // Filed first: the entry must not depend on the program living past the push.
    std::optional<AddressBookData> before;
    // Remembers whether there is an entry to correct or take back. Trouble with the address book
    // is logged and does not stop the push.
    bool filed = false;
    try {
        // The old entry has to be read before the update below, or the restore would write back
        // the new one.
        if (m_services.personalizeDb)
            before = co_await m_services.personalizeDb->findAddress(netCcyId, recipient).getSingleOrNull();
        filed = co_await updateAddressBook(
            netCcyId, recipient,
            {{QStringLiteral("raw"), ruv_web3::hexEncode(signedTx)}, {QStringLiteral("hash"), hash}});
    } catch (const std::exception& error) {
        logPrint(consoleMagenta(QStringLiteral("address book : ") + QString::fromUtf8(error.what())));
    }

    const PushEnd end = co_await push();
    if (end.kind == PushEnd::Kind::Accepted) {
        // Heading and letter case are ignored, because nodes may write the same hash differently.
        if (withoutHexHeading(end.hash).compare(withoutHexHeading(hash), Qt::CaseInsensitive) != 0) {
            // The hash the user is shown is the one the entry keeps.
            logPrint(consoleRed(QStringLiteral("[send] the node names %1 for %2").arg(end.hash, hash)));
            if (filed)
                co_await refileHash(netCcyId, recipient, ruv_web3::hexEncode(signedTx), end.hash);
        }
        co_return end.hash;
    }

    ChainAnswer answer = ChainAnswer::NotKnown;
    // A plain refusal skips the lookups and goes straight to the restore.
    if (end.kind == PushEnd::Kind::Unclear) {
        logPrint(consoleYellow(QStringLiteral("[send] push of %1 unclear : %2").arg(hash, end.reason)));
        // At least one lookup is made, even when lookupTries is 0 or negative. Pauses lie between
        // attempts only: three tries make two pauses.
        for (int attempt = 0; attempt < std::max(1, m_services.lookupTries); ++attempt) {
            if (attempt > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(m_services.lookupSpacingMs));
            // Only Known ends the loop early; otherwise the answer of the last attempt is the one
            // judged below.
            answer = co_await lookup();
            if (answer == ChainAnswer::Known)
                co_return hash;
        }
    }
    // A refusal that says its nonce or inputs were taken is one: pushed once,
    // the transaction cannot be what took them unless the chain knows its hash.
    if (end.kind == PushEnd::Kind::Unclear && answer == ChainAnswer::NotKnown && !end.taken)
        throw PushUnsettled(hash, end.reason);

    // Not sent: the entry goes back to what it was.
    if (filed) {
        // Reached when the push was refused, or when the nonce or inputs went to another
        // transaction. An unsettled push has thrown before this point, and its entry stays with
        // the raw bytes in it.
        try {
            // The pointer is set here, since filed becomes true only if updateAddressBook had a
            // database.
            PersonalizeDb& db = *m_services.personalizeDb;
            if (before)
                co_await db.insertOnConflictUpdate(db.addressBook(), *before);
            else if (const auto added = co_await db.findAddress(netCcyId, recipient).getSingleOrNull())
                co_await db.deleteRow(db.addressBook(), *added);
        } catch (const std::exception& error) {
            // A failed restore is only logged, so that the caller still gets PushRejected with its
            // reason.
            logPrint(consoleMagenta(QStringLiteral("address book : ") + QString::fromUtf8(error.what())));
        }
    }
    // A refusal says why; a push without an answer whose nonce another
    // transaction took says that.
    throw PushRejected(end.kind == PushEnd::Kind::Refused || end.fromNode
                           ? end.reason
                           : QStringLiteral("another transaction took its nonce."));
}

// Called after a push that was accepted under another hash. It catches its own errors, because a
// failure to correct the entry must not turn a completed send into a failed one.
QCoro::Task<> RawTransactionUtil::refileHash(QString netCcyId, QString recipient, QString raw,
                                             QString hash) const
{
    try {
        PersonalizeDb& db = *m_services.personalizeDb;
        const auto entry = co_await db.findAddress(netCcyId, recipient).getSingleOrNull();
        // The entry may have been removed while the push was running; it is not created again.
        if (!entry)
            co_return;
        // The body is replaced as a whole, so the raw bytes are written again along with the new
        // hash.
        const auto body =
            ruv_web3::OrderedJson::object({{QStringLiteral("raw"), raw}, {QStringLiteral("hash"), hash}});
        // The entry's own updateDt is passed back in, so correcting the hash does not make the
        // entry look newer.
        co_await db.insertOnConflictUpdate(db.addressBook(),
                                           entry->copyWith(entry->updateDt, {.body = body.toJsonText()}));
    } catch (const std::exception& error) {
        logPrint(consoleMagenta(QStringLiteral("address book : ") + QString::fromUtf8(error.what())));
    }
}

QCoro::Task<bool> RawTransactionUtil::updateAddressBook(QString netCcyId, QString recipient,
                                                        QMap<QString, QString> body) const
{
    // False tells pushAndSettle that nothing was filed, so it neither corrects nor restores an
    // entry.
    if (!m_services.personalizeDb)
        co_return false;
    // A key missing from body is passed on as an empty text, which is what QMap's value() returns
    // for it.
    co_return co_await m_services.personalizeDb->recordRecipient(
        netCcyId, recipient, body.value(QStringLiteral("raw")), body.value(QStringLiteral("hash")));
}

} // namespace send_flow
