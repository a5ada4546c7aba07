/*
 * Builds the world a wallet flow test runs in: a wallet with a known key and password, two
 * databases in a temporary directory, scripted prompts, and an engine pointed at fake servers. The
 * constructor prepares the parts and their default answers, a test changes what it needs, and the
 * first call of engine() wires them together. The prompts note each call in one event list, so a
 * test can check the order of what the user would have seen. The remaining helpers build requests
 * and payloads, or check what was sent.
 */
#include "extinterface/ext_flow_fixture.h"

#include <QJsonDocument>

#include "common/task_helpers.h"
#include "ruv_keystore_loader/src/keystore/crypto.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"

using namespace extinterface;

namespace ext_test {

QCoro::Task<std::optional<ruv_keystore::Keystore>> HeadlessPrompts::selectKeystore()
{
    events.append(QStringLiteral("keystore"));
    // co_return of a member would move it out (QCoro forwards as an rvalue): return a copy.
    std::optional<ruv_keystore::Keystore> chosen = keystore;
    co_return chosen;
}

QCoro::Task<std::optional<QString>> HeadlessPrompts::askPassword()
{
    // Noted before the answer is known, so a dismissed sheet (nullopt) leaves its event too.
    events.append(QStringLiteral("password"));
    // Copied for the reason given in selectKeystore: a second login in the same test must still
    // find the password.
    std::optional<QString> entered = password;
    co_return entered;
}

QString rowValue(const extinterface::ConsentTransaction& tx, const QString& label)
{
    // The first row with the full key wins: "amount" looks for
    // "external_interface_consent_amount".
    for (const extinterface::ConsentRow& row : tx.rows)
        if (row.label == QStringLiteral("external_interface_consent_") + label)
            return row.value;
    return QStringLiteral("<none>");
}

QCoro::Task<std::optional<QString>> HeadlessPrompts::askAmount(double, int fractionDigits,
                                                               const QString& symbol)
{
    // Symbol "QTK" with 18 digits gives "amount QTK 18"; the suggested initial amount is not
    // recorded.
    events.append(QStringLiteral("amount %1 %2").arg(symbol).arg(fractionDigits));
    std::optional<QString> entered = amount;
    co_return entered;
}

QCoro::Task<bool> HeadlessPrompts::askConsent(const ConsentRequest& request)
{
    events.append(QStringLiteral("consent"));
    // The request is kept before the answer is given, so a declined consent can be inspected as
    // well.
    consents.append(request);
    co_return consent;
}

void HeadlessPrompts::showWaiting(const QString&)
{
    events.append(QStringLiteral("wait"));
}
void HeadlessPrompts::hideWaiting()
{
    events.append(QStringLiteral("hide"));
}
void HeadlessPrompts::showError(const QString& text, int)
{
    events.append(QStringLiteral("error ") + text);
}

ExtInterfacePrompts HeadlessPrompts::all()
{
    // The same object fills the five prompt roles, each pointer converting to another base class.
    // The engine therefore sees later changes to the answers, and this object must outlive it.
    return ExtInterfacePrompts{this, this, this, this, this};
}

namespace {
const QByteArray kPrivateKey =
    QByteArray::fromHex("4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318");
const QString kPassword = QStringLiteral("correct horse");
} // namespace

// The temporary directory is declared before the databases, so its path is ready when they are
// opened. The clock is taken once and stands still until a test moves it.
ExtFlowTest::ExtFlowTest()
    : servicesDb(std::make_unique<ServicesDb>(Network::TEST_NET, dir.path())),
      personalizeDb(std::make_unique<PersonalizeDb>(Network::TEST_NET, dir.path())),
      sealer(std::make_unique<AesSessionTokenSealer>(AesSessionTokenSealer::generateKey())),
      clock(QDateTime::currentDateTimeUtc())
{
    using namespace ruv_keystore;
    // A keystore with a cheap scrypt cost.
    const Crypto fresh = Crypto::newInstance();
    // Holds only parameters, with no ciphertext or MAC yet: deriving the key needs a Crypto
    // object, and the ciphertext needs the derived key.
    const Crypto small(fresh.getCipherParams(), {},
                       ScryptKdfParams(32, 16, 1, 8, fresh.getKdfParams().getSalt()), {});
    const QByteArray derived = runTask(small.asyncDeriveKey(kPassword));
    const QByteArray ciphertext = small.getCipherParams().encrypt(derived, kPrivateKey);
    // The final object must keep the same cipher and KDF parameters, since the password has to
    // lead to the same derived key for the MAC to match and the private key to decrypt.
    const Crypto crypto(small.getCipherParams(), ciphertext, small.getKdfParams(),
                        Crypto::makeMac(derived, ciphertext));
    const ruv_web3::ECKeyPair pair(kPrivateKey);
    walletKeyHash = pair.pubKeyHash();
    wallet.emplace(crypto, ruv_web3::hexEncode(walletKeyHash), QString(),
                   RuvId(QStringLiteral("00000000000a1b2c"), 1), std::nullopt, std::nullopt,
                   QStringLiteral("id"), QStringLiteral("main"), QString(), QString(), 0, 1);
    walletRuvId = wallet->getRuvId();
    KeystoreData row;
    row.pubHash = wallet->pubHash();
    row.priority = 1;
    row.body = QString::fromUtf8(wallet->toJson().toJson());
    // The wallet is both stored here and handed to the prompt below, so the keystore the user
    // picks is also one the database knows.
    runTask(servicesDb->insertOnConflictUpdate(servicesDb->keystore(), row));

    prompts.keystore = wallet;
    prompts.password = kPassword;
    service.expectedWalletKeyHash = ruv_web3::hexEncode(walletKeyHash);

    // The citizen record names the service's key hash in capitals: compared without case.
    node.setResult(
        QStringLiteral("citizen_getCitizenByRuvID"),
        QJsonObject{{QStringLiteral("aKeyPubH"), QStringLiteral("0x") + service.serviceKeyHash().toUpper()}});
    // Default node answers; a test overrides one by setting the same method again.
    node.setResult(QStringLiteral("ruv_getTransactionCount"), QStringLiteral("0x5"));
    node.setResult(QStringLiteral("ruv_sendRawTransaction"),
                   QStringLiteral("0x") + QString(64, QLatin1Char('c')));
    node.setResult(QStringLiteral("qtk_getContract"),
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("T")}});
    node.setError(QStringLiteral("bgw_getMaterials"), -32000, QStringLiteral("no materials"));
}

// The engine is the last member declared and so the first destroyed, before the databases, sealer
// and prompts it holds plain pointers to.
ExtFlowTest::~ExtFlowTest() = default;

ExternalInterfaceEngine& ExtFlowTest::engine()
{
    // Network and callback delay are copied at this point, so a test must set them before its
    // first call; changing them later has no effect on the engine already made.
    if (!m_engine) {
        ExtInterfaceServices s;
        s.servicesDb = servicesDb.get();
        s.personalizeDb = personalizeDb.get();
        s.tokenSealer = sealer.get();
        s.prompts = prompts.all();
        s.network = network;
        const QString nodeUrl = node.baseUrl();
        s.anyNode = [nodeUrl] {
            return std::make_shared<ruv_web3::Web3Service>(nodeUrl, QStringLiteral("0x000000000000000000aa"));
        };
        s.userAgent = [] { return QStringLiteral("Pexlo-test/1.0"); };
        // Reads the member at each call, unlike the copied settings, so a test can move the clock
        // between two logins.
        s.now = [this] { return clock; };
        s.callbackDelayMs = callbackDelayMs;
        m_engine = std::make_unique<ExternalInterfaceEngine>(s);
    }
    return *m_engine;
}

TypeData ExtFlowTest::request(const QJsonObject& members) const
{
    QJsonObject json{{QStringLiteral("session"), QStringLiteral("s-1")},
                     {QStringLiteral("scope"), service.url(QStringLiteral("/scope"))}};
    // Inserting replaces an equal key, so a caller can override the default session or scope, even
    // with null or an empty string.
    for (auto it = members.begin(); it != members.end(); ++it)
        json.insert(it.key(), it.value());
    return TypeData::fromJson(json);
}

AuthenticationResult ExtFlowTest::login(const QString& sessionId)
{
    return runTask(engine().mutualAuthentication(request({{QStringLiteral("session"), sessionId}})));
}

QByteArray ExtFlowTest::nativePayload(const QByteArray& recipient, const ruv_web3::BigInt& amount)
{
    return ruv_web3::encodeRlp(
        {ruv_web3::RlpValue(recipient), ruv_web3::RlpValue(ruv_web3::bigIntBytes(amount))});
}

QByteArray ExtFlowTest::tokenTransferPayload(const QString& recipient, const ruv_web3::BigInt& amount)
{
    return ruv_web3::Qtk20Struct(std::make_unique<ruv_web3::Qtk20Transfer>(recipient, amount))
        .encodeParameters();
}

void ExtFlowTest::storeToken(const QString& contract, const QString& currencyId,
                             const std::optional<QString>& bgwUrl)
{
    QJsonObject body{{QStringLiteral("currencyId"), currencyId},
                     {QStringLiteral("contract"), contract},
                     {QStringLiteral("dapp_symbol"), QStringLiteral("QTK")},
                     {QStringLiteral("dapp_type"), QStringLiteral("QTK20")}};
    // Without a URL the key is left out of the body altogether, not stored as null or empty.
    if (bgwUrl)
        body.insert(QStringLiteral("bgw_url"), *bgwUrl);
    CoinInfoData row;
    row.currencyId = currencyId;
    row.symbol = QStringLiteral("QTK");
    row.networkSymbol = QStringLiteral("RUV");
    row.contract = contract;
    row.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    runTask(servicesDb->insertOnConflictUpdate(servicesDb->coinInfo(), row));
}

fakes::SignedRuvTransaction ExtFlowTest::expectSignedByWallet(const QString& rawHex, qint64 chainId,
                                                              qint64 forkId)
{
    EXPECT_TRUE(rawHex.startsWith(QStringLiteral("0x"))) << rawHex.toStdString();
    // mid(2) drops the "0x" before decoding. The checks here are EXPECTs, so the test goes on and
    // the caller still gets the transaction.
    const fakes::SignedRuvTransaction tx =
        fakes::openSignedRuvTransaction(ruv_web3::hexDecode(rawHex.mid(2)), chainId, forkId);
    EXPECT_EQ(tx.signerKeyHash.toHex(), walletKeyHash.toHex());
    return tx;
}

int ExtFlowTest::serviceRequestCount() const
{
    return static_cast<int>(service.scopeRequests.size() + service.pullRequests.size() +
                            service.endpointRequests.size() + service.callbackRequests.size());
}

QString ExtFlowTest::errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    // A readable marker instead of an empty string, so a run that unexpectedly succeeds shows up
    // clearly in a failed comparison.
    return QStringLiteral("<no error>");
}

} // namespace ext_test
