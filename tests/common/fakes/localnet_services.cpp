/*
 * Runs a local network's HTTP services in one object: the constructor gives eight servers their
 * ports, funds a faucet on the platform and Bitcoin ledgers, then attaches the handlers. Platform
 * RPC, explorer and Bitcoin requests are turned into ledger calls, and what the ledgers refuse
 * comes back as an error reply. Registering a citizen, or asking about a new Bitcoin address, also
 * triggers a faucet payment, so some requests change the state that later ones read. Ethereum data
 * comes from outside through setEthereum() and the two record methods, and setEthereum() belongs
 * before endpointAsset(), which copies its values.
 */
#include "common/fakes/localnet_services.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QUrlQuery>

#include "ruv_web3/utils/bytes_ext.h"

namespace fakes {

using ruv_web3::BigInt;

// Built from decimal text because the amount does not fit a 64-bit integer: 100 * 10^18 is 10^20,
// while an unsigned 64-bit value ends near 1.8 * 10^19.
const BigInt LocalnetServices::kFaucetRuv = BigInt("100000000000000000000"); // 100 RUV
const BigInt LocalnetServices::kFaucetQtk = BigInt("500000000000000000000"); // 500 PQT

namespace {

// The first two codes are JSON-RPC's own. kRefused is in the range the protocol leaves to servers,
// and is used here for records that are not found.
constexpr qint64 kMethodNotFound = -32601;
constexpr qint64 kInvalidParams = -32602;
constexpr qint64 kRefused = -32000;
// Given both to the platform ledger and to the gateway's node list, so the node a client picks and
// the ledger behind it report the same id.
constexpr char kNodeRuvId[] = "0x00000000000000010001";
constexpr char kTokenCurrencyId[] = "010000000004";
// The QTK-20 token of the platform ledger.
constexpr char kQtkCurrencyId[] = "000000000005";
// Kept with its "0x" for ledger calls; coinList() cuts the prefix off for the coin entry.
constexpr char kQtkContract[] = "0x000000000000000c0001";
constexpr char kQtkSymbol[] = "PQT";

// The "0x" form in which the node methods send balances and nonces.
QString hexQuantity(const BigInt& value)
{
    return QStringLiteral("0x") + ruv_web3::toHexString(value);
}

// The id is the one from the request, handed back unchanged so that a client can match the answer
// to its call.
Reply rpcResult(const QJsonValue& id, const QJsonValue& result)
{
    return Reply::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                   {QStringLiteral("id"), id},
                                   {QStringLiteral("result"), result}});
}

// The failure is told in the body alone: unlike errorReply(), this sets no HTTP status, so a
// client has to look for "error" rather than at the status line.
Reply rpcError(const QJsonValue& id, qint64 code, const QString& message)
{
    return Reply::json(
        QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("error"),
                     QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}});
}

Reply errorReply(int status, const QString& message)
{
    return Reply::json(QJsonObject{{QStringLiteral("error"), message}}, status);
}

// The coins' icons: a disc in the coin's colour with its symbol.
Reply coinIcon(const QString& symbol)
{
    // Keys are lowercase and the lookup is exact. They have to cover the symbols the constructor
    // registers icon paths for, since a symbol missing here gets a 404 even though its path
    // exists.
    static const QMap<QString, QString> colours{{QStringLiteral("ruv"), QStringLiteral("#5b3fd1")},
                                                {QStringLiteral("eth"), QStringLiteral("#627eea")},
                                                {QStringLiteral("btc"), QStringLiteral("#f7931a")},
                                                {QStringLiteral("pqt"), QStringLiteral("#2e9e6b")},
                                                {QStringLiteral("pxt"), QStringLiteral("#d6336c")}};
    if (!colours.contains(symbol))
        return errorReply(404, QStringLiteral("no such icon"));
    Reply reply;
    reply.contentType = "image/svg+xml";
    // The two-argument arg() fills %1 and %2 in one pass, the colour first and then the label. For
    // "pqt" the disc is #2e9e6b and the text reads PQT.
    reply.body =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                       "viewBox=\"0 0 64 64\"><circle cx=\"32\" cy=\"32\" r=\"32\" fill=\"%1\"/>"
                       "<text x=\"32\" y=\"40\" font-family=\"sans-serif\" font-size=\"20\" "
                       "font-weight=\"bold\" fill=\"#ffffff\" text-anchor=\"middle\">%2</text></svg>")
            .arg(colours.value(symbol), symbol.toUpper())
            .toUtf8();
    return reply;
}

// The local network's notices page: what the network is, in place of the real
// site's notices.
Reply noticesPage()
{
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Notices - local network</title></head>"
        "<body><h1>Notices</h1><p>This is the local network of pexlo-localnet: stand-ins of every service on "
        "this machine, with ledgers that live in memory. Nothing sent here reaches a real "
        "chain.</p></body></html>";
    return reply;
}

// `next` is shared by the calls through the reference. Starting from 9000, the first server gets
// 9000 and the next one 9001; starting from 0, listenOn() is skipped and the counter stays 0, so
// the servers after it skip it too.
void listen(FakeHttpServer& server, quint16& next, bool record)
{
    if (next != 0)
        server.listenOn(next++);
    server.setRecordRequests(record);
}

} // namespace

LocalnetServices::LocalnetServices() : LocalnetServices(Options{}) {}

// The order matters: ports first, because the coin list embeds the service's URL; then the faucet,
// which the citizen and Bitcoin handlers pay from; then the handlers. Many of these capture
// `this`, so the object has to stay at its address as long as its servers can answer. The faucet
// key is generated anew for each instance, so the faucet's addresses should be read from the
// object and not written down.
LocalnetServices::LocalnetServices(const Options& options)
    : m_platform(kPlatformChainId, 0, QString::fromLatin1(kNodeRuvId)), m_bitcoin(false),
      m_faucetKey(ruv_web3::ECKeyPair::generatePair())
{
    // The list order below fixes the port of each service. With firstPort 9000 the gateway is on
    // 9000, the CA on 9002 and the market data on 9007; inserting a server in the middle moves
    // those behind it.
    quint16 next = options.firstPort;
    for (FakeHttpServer* server : std::initializer_list<FakeHttpServer*>{
             &m_gateway, &m_service, &m_ca, &m_explorer, &m_account, &m_bitcoinApi, &m_fees, &m_market})
        listen(*server, next, options.recordRequests);

    // The faucets: a citizen of the platform and a Bitcoin address, both funded
    // at genesis and paying out through the ledgers' own checks.
    m_faucetRuvId = m_platform.registerCitizen(RuvLedger::keyHashOf(m_faucetKey.publicKeyBytes()));
    // The 10^24 units cover 10,000 gifts of kFaucetRuv, before any fees. The PQT supply below
    // covers only 2,000 gifts of kFaucetQtk, so PQT is the first to run out.
    m_platform.mint(m_faucetRuvId, BigInt("1000000000000000000000000")); // one million RUV
    m_platform.createToken(QString::fromLatin1(kQtkContract), QStringLiteral("Pexlo QTK Token"),
                           QString::fromLatin1(kQtkSymbol), m_faucetRuvId,
                           BigInt("1000000000000000000000000")); // one million PQT
    // This comes to 2,100,000,000,000 satoshi, or 21,000 BTC: 42,000 gifts of kFaucetSatoshi
    // before any fees.
    m_bitcoin.mint(faucetBitcoinAddress(), 2'100'000'000'000'000LL / 1000);

    // The node is listed under number 1, which has to agree with the "/v1/rpc/node/1" path
    // registered next and with the bgwJsonRpc URL in endpointAsset().
    m_gateway.on(QStringLiteral("/v1/rpc/nodes"), [](const Request&) {
        return Reply::json(QJsonArray{nodeEntry(1, QString::fromLatin1(kNodeRuvId))});
    });
    m_gateway.on(QStringLiteral("/v1/rpc/node/1"),
                 [this](const Request& request) { return nodeCall(request); });

    // Still without the ERC-20 token, whose contract is unknown at this point; setEthereum()
    // replaces the list.
    m_service.setCoinList(coinList());
    m_service.setInitReply(Reply::json(QJsonObject{{QStringLiteral("pupup"), QJsonArray()}}));
    // These are the lowercase symbols that coinList() puts in its icon URLs. A new coin needs an
    // entry here and a colour in coinIcon(), or its symbol_img leads nowhere.
    for (const char* symbol : {"ruv", "eth", "btc", "pqt", "pxt"}) {
        const QString name = QString::fromLatin1(symbol);
        // The name is captured by value, because the handler runs long after the loop variable is
        // gone.
        m_service.on(QStringLiteral("/icons/") + name + QStringLiteral(".svg"),
                     [name](const Request&) { return coinIcon(name); });
    }
    m_service.on(QStringLiteral("/notices"), [](const Request&) { return noticesPage(); });

    // One handler takes both lookup and registration; registerCitizen() tells them apart by the
    // HTTP method.
    m_ca.on(QStringLiteral("/ca/v1/citizenInfo"),
            [this](const Request& request) { return registerCitizen(request); });
    // These paths carry hashes, contracts and addresses, so they cannot be registered one by one
    // with on(). The fallback receives the whole request and matches the path itself.
    m_explorer.fallback = [this](const Request& request) { return explorerCall(request); };
    m_bitcoinApi.fallback = [this](const Request& request) { return bitcoinCall(request); };
    m_fees.on(QStringLiteral("/api/v1/fees/recommended"), [](const Request&) {
        return Reply::json(QJsonObject{{QStringLiteral("fastestFee"), 20},
                                       {QStringLiteral("halfHourFee"), 10},
                                       {QStringLiteral("hourFee"), 5},
                                       {QStringLiteral("economyFee"), 2},
                                       {QStringLiteral("minimumFee"), 1}});
    });
    // The gas-station feed, in tenths of gwei.
    m_fees.on(QStringLiteral("/json/ethgasAPI.json"), [](const Request&) {
        // In these units "fast" at 40 means 4 gwei and "safeLow" at 20 means 2 gwei. The Bitcoin
        // fees above are a separate feed on the same server.
        return Reply::json(QJsonObject{{QStringLiteral("fast"), 40},
                                       {QStringLiteral("fastest"), 50},
                                       {QStringLiteral("safeLow"), 20},
                                       {QStringLiteral("average"), 30},
                                       {QStringLiteral("block_time"), 1.0},
                                       {QStringLiteral("blockNum"), 1},
                                       {QStringLiteral("speed"), 1.0},
                                       {QStringLiteral("safeLowWait"), 1.0},
                                       {QStringLiteral("avgWait"), 0.5},
                                       {QStringLiteral("fastWait"), 0.3},
                                       {QStringLiteral("fastestWait"), 0.2}});
    });
    // Prices as of the start of the network.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // The ids in the first column are the ones coinList() gives its coins, which is how a coin
    // finds its price. PXT has a price from the start, even while it is not yet in the coin list.
    QJsonArray markets{marketItem(QStringLiteral("ruvelant"), QStringLiteral("ruv"), 0.25),
                       marketItem(QStringLiteral("ethereum"), QStringLiteral("eth"), 2000.0),
                       marketItem(QStringLiteral("bitcoin"), QStringLiteral("btc"), 40000.0),
                       marketItem(QStringLiteral("pexlo-test-token"), QStringLiteral("pxt"), 1.0),
                       marketItem(QStringLiteral("pexlo-qtk-token"), QStringLiteral("pqt"), 0.5)};
    // toObject() returns a copy, so the changed item has to be written back into the array.
    // insert() replaces a last_updated that is already there.
    for (qsizetype i = 0; i < markets.size(); ++i) {
        QJsonObject item = markets.at(i).toObject();
        item.insert(QStringLiteral("last_updated"), now);
        markets[i] = item;
    }
    m_market.setMarkets(markets);
}

// Members are destroyed in reverse order of declaration, so the servers go before the ledgers, the
// faucet key and the CA's map that their handlers use. Keep the servers declared last.
LocalnetServices::~LocalnetServices() = default;

// Derived from the compressed form of the key that also owns the faucet's citizen, so one key pays
// out on both ledgers.
QString LocalnetServices::faucetBitcoinAddress() const
{
    return m_bitcoin.addressOf(m_faucetKey.compressedPublicKeyBytes());
}

// The service holds a list it was given earlier, so it has to be handed a new one, and only after
// m_tokenContract is set, since coinList() reads it. An empty contract leaves PXT out of the list
// again.
void LocalnetServices::setEthereum(const QString& rpcUrl, const QString& tokenContract, qint64 chainId)
{
    m_ethereumRpc = rpcUrl;
    m_tokenContract = tokenContract.toLower();
    m_ethereumChainId = chainId;
    m_service.setCoinList(coinList());
}

QJsonArray LocalnetServices::coinList() const
{
    QJsonArray coins{
        coinEntry(QStringLiteral("000000000001"), QStringLiteral("RUV"), {}, QStringLiteral("ruvelant")),
        coinEntry(QStringLiteral("010000000002"), QStringLiteral("ETH"), {}, QStringLiteral("ethereum")),
        coinEntry(QStringLiteral("020000000003"), QStringLiteral("BTC"), {}, QStringLiteral("bitcoin"))};
    // The service names no contract of a chain's own coin with an empty text.
    const QStringList names{QStringLiteral("Ruvelant"), QStringLiteral("Ethereum"),
                            QStringLiteral("Bitcoin")};
    // Runs while the array holds just the three chain coins: `names` is matched by index and has
    // three entries, and a token already appended would lose its contract to the empty text.
    for (qsizetype i = 0; i < coins.size(); ++i) {
        QJsonObject entry = coins.at(i).toObject();
        entry.insert(QStringLiteral("contract"), QString());
        entry.insert(QStringLiteral("name"), names.at(i));
        coins[i] = entry;
    }
    // Every coin's icon, served by the service API on this machine.
    const auto withIcon = [this](QJsonObject entry) {
        // The icon paths are lowercase while the coin symbols are not: "PQT" becomes
        // "/icons/pqt.svg" behind the service's URL. The entry is taken by value, so the caller
        // has to use the returned one.
        const QString symbol = entry.value(QStringLiteral("dapp_symbol")).toString().toLower();
        entry.insert(QStringLiteral("symbol_img"),
                     m_service.baseUrl() + QStringLiteral("/icons/") + symbol + QStringLiteral(".svg"));
        return entry;
    };
    for (qsizetype i = 0; i < coins.size(); ++i)
        coins[i] = withIcon(coins.at(i).toObject());
    // A token's dapp_type names the chain whose coin pays its fees.
    QJsonObject qtk = coinEntry(QString::fromLatin1(kQtkCurrencyId), QString::fromLatin1(kQtkSymbol),
                                QString::fromLatin1(kQtkContract).mid(2), QStringLiteral("pexlo-qtk-token"),
                                QStringLiteral("RUV"));
    qtk.insert(QStringLiteral("name"), QStringLiteral("Pexlo QTK Token"));
    coins.append(withIcon(qtk));
    // PXT exists only once setEthereum() has named its contract. As with PQT, the contract is
    // entered without its "0x", and the type names the coin that pays the fees, here ETH.
    if (!m_tokenContract.isEmpty()) {
        QJsonObject token =
            coinEntry(QString::fromLatin1(kTokenCurrencyId), QStringLiteral("PXT"), m_tokenContract.mid(2),
                      QStringLiteral("pexlo-test-token"), QStringLiteral("ETH"));
        token.insert(QStringLiteral("name"), QStringLiteral("Pexlo Test Token"));
        coins.append(withIcon(token));
    }
    return coins;
}

// The transaction is filed under both addresses in lowercase, while the item itself keeps its
// spelling. Entries go to the front, so record transactions oldest first to have the newest on
// top.
void LocalnetServices::recordEthereumTx(const QJsonObject& item)
{
    const QString from = item.value(QStringLiteral("from")).toString().toLower();
    const QString to = item.value(QStringLiteral("to")).toString().toLower();
    m_account.prependTxList(from, item);
    // A transaction that creates a contract has no recipient, and one sent to oneself would
    // otherwise be listed twice under the same address.
    if (!to.isEmpty() && to != from)
        m_account.prependTxList(to, item);
}

// Filed under contract and address together, all in lowercase, so that transfers of different
// tokens stay in separate lists.
void LocalnetServices::recordTokenTransfer(const QJsonObject& item)
{
    const QString contract = item.value(QStringLiteral("contractAddress")).toString().toLower();
    const QString from = item.value(QStringLiteral("from")).toString().toLower();
    const QString to = item.value(QStringLiteral("to")).toString().toLower();
    m_account.prependTokenTx(contract, from, item);
    if (to != from)
        m_account.prependTokenTx(contract, to, item);
}

// Answers one JSON-RPC call. Each branch returns its own reply, a LedgerError thrown on the way
// becomes an error reply at the end, and a name that matches no branch falls through to "does not
// exist".
Reply LocalnetServices::nodeCall(const Request& request)
{
    const QJsonObject call = request.json();
    const QJsonValue id = call.value(QStringLiteral("id"));
    const QString method = call.value(QStringLiteral("method")).toString();
    const QJsonArray params = call.value(QStringLiteral("params")).toArray();
    // A missing parameter is no special case here: at() past the end gives an undefined value,
    // which toString() turns into an empty text.
    const QString first = params.at(0).toString();
    // Works out the normal form of the first parameter anew on each call, and is empty when that
    // is not a RuvID.
    const auto account = [&]() -> std::optional<QString> { return RuvLedger::normalRuvId(first); };

    try {
        // The branches for these methods dereference account() without looking, and this check is
        // what allows it. A new method that uses *account() has to be added to the list.
        if (method == QLatin1String("ruv_getBalance") || method == QLatin1String("ruv_getDeposit") ||
            method == QLatin1String("ruv_getTransactionCount") ||
            method == QLatin1String("bgw_getMaterials") ||
            method == QLatin1String("citizen_getCitizenByRuvID")) {
            if (!account())
                return rpcError(id, kInvalidParams, QStringLiteral("invalid RuvID: ") + first);
        }
        if (method == QLatin1String("ruv_getBalance"))
            return rpcResult(id, hexQuantity(m_platform.balance(*account())));
        // The deposit is a constant zero; only the balance comes from the ledger.
        if (method == QLatin1String("ruv_getDeposit"))
            return rpcResult(
                id, QJsonObject{{QStringLiteral("account"), *account()},
                                {QStringLiteral("balance"), hexQuantity(m_platform.balance(*account()))},
                                {QStringLiteral("deposit"), QStringLiteral("0x0")}});
        if (method == QLatin1String("ruv_getTransactionCount"))
            return rpcResult(id, hexQuantity(m_platform.nonce(*account())));
        // The nonce is sent here as the number's plain text, while ruv_getTransactionCount sends
        // the same nonce through hexQuantity() with "0x".
        if (method == QLatin1String("bgw_getMaterials"))
            return rpcResult(id, QJsonObject{{QStringLiteral("chainId"), m_platform.chainId()},
                                             {QStringLiteral("forkId"), m_platform.forkId()},
                                             {QStringLiteral("nodeId"), m_platform.nodeRuvId()},
                                             {QStringLiteral("nonce"),
                                              QString::fromStdString(m_platform.nonce(*account()).str())}});
        if (method == QLatin1String("citizen_getCitizenByRuvID")) {
            const auto found = m_platform.account(*account());
            // An account can be present without a key hash. It is then no citizen, and gets the
            // same answer as an unknown id.
            if (!found || found->keyHash.isEmpty())
                return rpcError(id, kRefused, QStringLiteral("citizen not found"));
            // The faucet's id stands in as the CA and as the sender of the registration. Role,
            // status and credit are constants, the same for each citizen.
            return rpcResult(id, QJsonObject{{QStringLiteral("ca"), m_faucetRuvId},
                                             {QStringLiteral("aKeyPubH"),
                                              QStringLiteral("0x") + ruv_web3::hexEncode(found->keyHash)},
                                             {QStringLiteral("country"), found->country},
                                             {QStringLiteral("credit"), QStringLiteral("0x0")},
                                             {QStringLiteral("from"), m_faucetRuvId},
                                             {QStringLiteral("role"), QStringLiteral("0x1")},
                                             {QStringLiteral("status"), QStringLiteral("0x1")},
                                             {QStringLiteral("ruvId"), found->ruvId},
                                             {QStringLiteral("to"), found->ruvId},
                                             {QStringLiteral("vFlag"), QStringLiteral("0x0")},
                                             {QStringLiteral("refCode"), QStringLiteral("0x")},
                                             {QStringLiteral("nonce"), hexQuantity(found->nonce)}});
        }
        if (method == QLatin1String("ruv_sendRawTransaction")) {
            QByteArray raw;
            // The inner try covers the decoding alone, so bad hex is reported as a wrong
            // parameter. apply() stays outside it, which lets the ledger's own refusal reach the
            // outer catch with its code.
            try {
                raw = ruv_web3::hexDecode(first.startsWith(QLatin1String("0x")) ? first.mid(2) : first);
            } catch (const std::exception&) {
                return rpcError(id, kInvalidParams, QStringLiteral("the raw transaction is not hex"));
            }
            return rpcResult(id, m_platform.apply(raw));
        }
        if (method == QLatin1String("qtk_getContract")) {
            // The contract is passed on as received; one the ledger has no record of ends in the
            // refusal below.
            if (const auto record = m_platform.contractRecord(first))
                return rpcResult(id, *record);
            return rpcError(id, kRefused, QStringLiteral("contract not found"));
        }
        if (method == QLatin1String("qtk_getContractAccount")) {
            const QString holder = params.at(1).toString();
            // Here the RuvID is the second parameter, so the check at the top does not cover it
            // and it is made separately.
            if (!RuvLedger::normalRuvId(holder))
                return rpcError(id, kInvalidParams, QStringLiteral("invalid RuvID: ") + holder);
            if (const auto record = m_platform.contractAccountRecord(first, holder))
                return rpcResult(id, *record);
            return rpcError(id, kRefused, QStringLiteral("contract not found"));
        }
    } catch (const LedgerError& error) {
        // The code and the message are the ledger's own, so a client sees why its transaction was
        // refused.
        return rpcError(id, error.code, error.message);
    }
    return rpcError(id, kMethodNotFound,
                    QStringLiteral("the method ") + method + QStringLiteral(" does not exist"));
}

// A GET looks a key up, and any other method registers it. Both share the parsing of the key hash,
// which comes from the query in the first case and from the JSON body in the second.
Reply LocalnetServices::registerCitizen(const Request& request)
{
    const bool lookup = request.method == QLatin1String("GET");
    const QJsonObject body = request.json();
    const QString hashText = lookup ? QUrlQuery(request.query).queryItemValue(QStringLiteral("publicKeyHash"))
                                    : body.value(QStringLiteral("publicKeyHash")).toString();
    QByteArray keyHash;
    // A failed decode leaves keyHash empty, so the size check below answers bad hex and a wrong
    // length alike. A valid hash is 40 hex digits, with or without "0x", which makes 20 bytes.
    try {
        keyHash = ruv_web3::hexDecode(hashText.startsWith(QLatin1String("0x")) ? hashText.mid(2) : hashText);
    } catch (const std::exception&) {
    }
    if (keyHash.size() != 20)
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("invalid publicKeyHash")},
                                       {QStringLiteral("result"), QJsonValue::Null}},
                           400);
    // Encoding the decoded bytes again gives one spelling per key, so a hash sent in capitals or
    // without "0x" finds the same entry.
    const QString key = QStringLiteral("0x") + ruv_web3::hexEncode(keyHash);
    if (lookup) {
        // Only keys registered through this handler are found. The faucet's citizen was registered
        // directly with the ledger and is not among them.
        if (!m_caRegistered.contains(key))
            return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("not found")},
                                           {QStringLiteral("result"), QJsonValue::Null}},
                               404);
        // The ids are sent without "0x". From an id with 20 digits after the prefix, ruvId takes
        // all 20 and citizenId the first 16.
        const QString found = m_caRegistered.value(key);
        return Reply::json(QJsonObject{
            {QStringLiteral("message"), QStringLiteral("success")},
            {QStringLiteral("result"), QJsonObject{{QStringLiteral("ruvId"), found.mid(2)},
                                                   {QStringLiteral("citizenId"), found.mid(2, 16)}}}});
    }
    // Checked before the ledger is touched, so a repeated request neither makes a second citizen
    // nor draws on the faucet again.
    if (m_caRegistered.contains(key))
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("already registered")},
                                       {QStringLiteral("result"), QJsonValue::Null}},
                           409);
    const QString ruvId =
        m_platform.registerCitizen(keyHash, body.value(QStringLiteral("country")).toString());
    // Entered before the payout. If the faucet then fails, the key still counts as registered, and
    // a repeat gets the 409 instead of another try at the funding.
    m_caRegistered.insert(key, ruvId);
    // A refused payment is logged and the registration still succeeds. RUV goes first, and if that
    // transfer throws, the PQT transfer is skipped as well.
    try {
        m_platform.transfer(m_faucetKey, m_faucetRuvId, ruvId, kFaucetRuv);
        m_platform.transferToken(m_faucetKey, m_faucetRuvId, QString::fromLatin1(kQtkContract), ruvId,
                                 kFaucetQtk);
    } catch (const LedgerError& error) {
        qWarning("faucet: %s", qPrintable(error.message));
    }
    // The id counts registrations made here and starts at 1; refused requests do not use up a
    // number.
    return Reply::json(QJsonObject{
        {QStringLiteral("message"), QStringLiteral("success")},
        {QStringLiteral("result"),
         QJsonObject{{QStringLiteral("id"), ++m_citizens},
                     {QStringLiteral("ruvId"), ruvId.mid(2)},
                     {QStringLiteral("citizenId"), ruvId.mid(2, 16)},
                     {QStringLiteral("caOrgId"), 1},
                     {QStringLiteral("userNm"), body.value(QStringLiteral("userNm")).toString()},
                     {QStringLiteral("email"), body.value(QStringLiteral("email")).toString()},
                     {QStringLiteral("mobileNum"), body.value(QStringLiteral("mobileNum")).toString()},
                     {QStringLiteral("birthday"), QString()}}}});
}

Reply LocalnetServices::explorerCall(const Request& request)
{
    static const QRegularExpression txPath(QStringLiteral("^/main/txs/(0x[0-9a-fA-F]+)$"));
    static const QRegularExpression tokenPath(QStringLiteral("^/qtk-20/([^/]+)/txs$"));
    const QUrlQuery query(request.query);
    // Pages count from 1. A missing or unreadable number reads as 0, so page becomes 1 and size
    // also becomes 1, which means a caller that leaves out size gets a single entry.
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    const int size = std::clamp(query.queryItemValue(QStringLiteral("size")).toInt(), 1, 1000);
    auto pageOf = [&](const QList<QJsonObject>& all) {
        QJsonArray content;
        // With page 3 and size 10 the first index is 20; of 25 entries, 20 to 24 are returned. The
        // division below rounds up, (25 + 9) / 10 = 3 pages. A page past the end has empty content
        // but the same totals. Widening before the multiplication keeps a large page number from
        // overflowing int.
        const qsizetype firstIndex = qsizetype(page - 1) * size;
        for (qsizetype i = firstIndex; i < all.size() && i < firstIndex + size; ++i)
            content.append(all[i]);
        const qint64 total = all.size();
        return Reply::json(
            QJsonObject{{QStringLiteral("totalElements"), total},
                        {QStringLiteral("totalPages"), (total + size - 1) / size},
                        {QStringLiteral("number"), page},
                        {QStringLiteral("size"), size},
                        {QStringLiteral("numberOfElements"), static_cast<qint64>(content.size())},
                        {QStringLiteral("content"), content}});
    };
    if (request.path == QLatin1String("/main/txs"))
        return pageOf(m_platform.history(query.queryItemValue(QStringLiteral("address"))));
    // The contract is one path segment and may arrive percent-encoded, so it is decoded before the
    // ledger is asked.
    if (const auto match = tokenPath.match(request.path); match.hasMatch())
        return pageOf(m_platform.tokenTransfers(QUrl::fromPercentEncoding(match.captured(1).toLatin1()),
                                                query.queryItemValue(QStringLiteral("ruvId"))));
    if (const auto match = txPath.match(request.path); match.hasMatch()) {
        // An unknown hash falls through to the same 404 as an unknown path.
        if (const auto tx = m_platform.transaction(match.captured(1)))
            return Reply::json(*tx);
    }
    return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("not found")}}, 404);
}

// Called on address lookups, so merely asking about a new address pays it 0.5 BTC.
void LocalnetServices::fundBitcoin(const QString& address)
{
    // An address the ledger knows already gets nothing more, which keeps repeated lookups from
    // draining the faucet. The faucet is kept from paying itself.
    if (m_bitcoin.knows(address) || address == faucetBitcoinAddress())
        return;
    // Failures are swallowed on purpose of the caller's flow: the lookup that led here goes on and
    // reports whatever the ledger holds for the address.
    try {
        m_bitcoin.pay(m_faucetKey, address, kFaucetSatoshi);
    } catch (const LedgerError&) {
        // Not a key-hash address of this network, or a dry faucet: nothing to fund.
    } catch (const std::exception&) {
    }
}

Reply LocalnetServices::bitcoinCall(const Request& request)
{
    // "main" and "test3" are both accepted and lead to the same ledger. Group 2 is the address and
    // group 3 the optional suffix: "/v1/btc/main/addrs/abc/full" gives "abc" and "/full", and
    // without a suffix group 3 is empty.
    static const QRegularExpression addressPath(
        QStringLiteral("^/v1/btc/(main|test3)/addrs/([^/]+)(/balance|/full)?$"));
    static const QRegularExpression txPath(QStringLiteral("^/v1/btc/(main|test3)/txs/([0-9a-fA-F]{64})$"));
    static const QRegularExpression pushPath(QStringLiteral("^/v1/btc/(main|test3)/txs/push$"));

    if (pushPath.match(request.path).hasMatch()) {
        if (request.method != QLatin1String("POST"))
            return errorReply(405, QStringLiteral("push takes a POST"));
        const QString hex = request.json().value(QStringLiteral("tx")).toString();
        try {
            // apply() has to come first: it checks and books the transaction and returns its id.
            // The dereference relies on the ledger being able to return what it has just accepted.
            const QString txId = m_bitcoin.apply(ruv_web3::hexDecode(hex));
            return Reply::json(QJsonObject{{QStringLiteral("tx"), *m_bitcoin.transaction(txId)}}, 201);
        } catch (const LedgerError& error) {
            // The ledger's refusal is passed on in its own words, while other exceptions are
            // answered as a decoding error.
            return errorReply(400, error.message);
        } catch (const std::exception&) {
            return errorReply(400, QStringLiteral("Error decoding transaction: the tx is not hex"));
        }
    }
    if (const auto match = txPath.match(request.path); match.hasMatch()) {
        if (const auto tx = m_bitcoin.transaction(match.captured(2)))
            return Reply::json(*tx);
        return errorReply(404, QStringLiteral("Transaction not found"));
    }
    if (const auto match = addressPath.match(request.path); match.hasMatch()) {
        const QString address = QUrl::fromPercentEncoding(match.captured(2).toLatin1());
        // Funding comes before the answer is built, so the first query for an address already
        // shows the gift.
        fundBitcoin(address);
        const QString kind = match.captured(3);
        if (kind == QLatin1String("/balance"))
            return Reply::json(m_bitcoin.balanceRecord(address));
        if (kind == QLatin1String("/full"))
            return Reply::json(m_bitcoin.fullRecord(address));
        // Without a suffix the answer is the list of unspent outputs, which a wallet needs to
        // build a payment.
        return Reply::json(m_bitcoin.unspentRecord(address));
    }
    return errorReply(404, QStringLiteral("not found"));
}

// A snapshot of the URLs and Ethereum values at the time of the call. Before setEthereum() the RPC
// URLs and the token contract are empty and the chain id is 0, so take it afterwards.
QJsonObject LocalnetServices::endpointAsset() const
{
    // One explorer and one gateway stand behind several keys: the main, test and dev entries lead
    // to the same server. The fee server is likewise shared, as ethPrice for Ethereum and as
    // feeApi for Bitcoin.
    const QString explorer = m_explorer.baseUrl();
    const QString gateway = m_gateway.baseUrl();
    const QString rpc = m_ethereumRpc;
    return QJsonObject{
        {QStringLiteral("ruvelant"),
         QJsonObject{{QStringLiteral("service"), m_ca.baseUrl()},
                     {QStringLiteral("api"), m_service.baseUrl()},
                     {QStringLiteral("scan"), explorer},
                     {QStringLiteral("qtkScan"), explorer + QStringLiteral("/qtk")},
                     {QStringLiteral("bgwApi"), gateway},
                     {QStringLiteral("bgwJsonRpc"), gateway + QStringLiteral("/v1/rpc/node/1")},
                     {QStringLiteral("gateway"), gateway},
                     {QStringLiteral("devGateway"), gateway},
                     {QStringLiteral("checkToken"), QStringLiteral("4821")},
                     {QStringLiteral("scanApiMainNet"), explorer},
                     {QStringLiteral("scanApiTestNet"), explorer},
                     {QStringLiteral("explorerWeb"), explorer},
                     {QStringLiteral("devExplorerWeb"), explorer},
                     {QStringLiteral("walletSite"), QStringLiteral("wallet.ruvelant.io")},
                     // Its own notices page, not the real site's.
                     {QStringLiteral("noticesPage"), m_service.baseUrl() + QStringLiteral("/notices")},
                     {QStringLiteral("deepLinkSite"), QStringLiteral("link.ruvelant.io")}}},
        {QStringLiteral("ethereum"),
         QJsonObject{{QStringLiteral("scan"), m_account.baseUrl() + QStringLiteral("/api")},
                     {QStringLiteral("contractScan"), m_account.baseUrl() + QStringLiteral("/address")},
                     {QStringLiteral("ethPrice"), m_fees.baseUrl()},
                     {QStringLiteral("infuraApi"), rpc},
                     {QStringLiteral("infuraJsonRpc"), rpc},
                     {QStringLiteral("chainId"), m_ethereumChainId},
                     {QStringLiteral("devChainId"), m_ethereumChainId},
                     {QStringLiteral("explorerWeb"), m_account.baseUrl()}}},
        {QStringLiteral("bitcoin"), QJsonObject{{QStringLiteral("providerApi"), m_bitcoinApi.baseUrl()},
                                                {QStringLiteral("feeApi"), m_fees.baseUrl()},
                                                {QStringLiteral("explorerWeb"), m_bitcoinApi.baseUrl()}}},
        {QStringLiteral("marketData"), QJsonObject{{QStringLiteral("marketDataApi"), m_market.baseUrl()}}},
        {QStringLiteral("accessKeys"), QJsonArray()},
        // Read by tools and tests only.
        {QStringLiteral("localnet"),
         QJsonObject{{QStringLiteral("platformChainId"), m_platform.chainId()},
                     {QStringLiteral("ethereumChainId"), m_ethereumChainId},
                     {QStringLiteral("tokenContract"), m_tokenContract},
                     {QStringLiteral("tokenCurrencyId"), QString::fromLatin1(kTokenCurrencyId)},
                     {QStringLiteral("qtkContract"), QString::fromLatin1(kQtkContract)},
                     {QStringLiteral("qtkCurrencyId"), QString::fromLatin1(kQtkCurrencyId)},
                     {QStringLiteral("faucetRuvId"), m_faucetRuvId},
                     {QStringLiteral("faucetBitcoinAddress"), faucetBitcoinAddress()}}},
    };
}

// The labels are padded to one width so that the URLs line up; keep that when adding a line.
QStringList LocalnetServices::describe() const
{
    QStringList lines{
        QStringLiteral("gateway + platform node  ") + m_gateway.baseUrl() + QStringLiteral("/v1/rpc/nodes"),
        QStringLiteral("service API              ") + m_service.baseUrl(),
        QStringLiteral("certificate authority    ") + m_ca.baseUrl(),
        QStringLiteral("explorer API             ") + m_explorer.baseUrl(),
        QStringLiteral("Ethereum node (ganache)  ") +
            (m_ethereumRpc.isEmpty() ? QStringLiteral("-") : m_ethereumRpc),
        QStringLiteral("Ethereum account API     ") + m_account.baseUrl() + QStringLiteral("/api"),
        QStringLiteral("Bitcoin provider         ") + m_bitcoinApi.baseUrl(),
        QStringLiteral("Bitcoin fees             ") + m_fees.baseUrl(),
        QStringLiteral("market data              ") + m_market.baseUrl(),
    };
    lines.append(QStringLiteral("QTK-20 token (PQT)       ") + QString::fromLatin1(kQtkContract));
    // Left out until setEthereum() has given a contract, whereas the Ethereum node's line is
    // always there and shows "-" without a URL.
    if (!m_tokenContract.isEmpty())
        lines.append(QStringLiteral("ERC-20 token (PXT)       ") + m_tokenContract);
    return lines;
}

} // namespace fakes
