/*
 * Takes a service's request from the wallet user's consent to a stored login session or to signed
 * and sent transactions. The flows are coroutines that share the steps in Impl: obtain a session
 * by login or from the database, read the payload, fetch nonce and chain values, build, ask
 * consent, sign, push and notify the service. Order matters: consent precedes the password, and
 * the field lists shown on the sheet are the ones signed. Failed checks throw with a translated
 * text, and a guard takes the waiting overlay down on every exit. Once a push has succeeded, a
 * failing notification becomes an outcome, not an error.
 */
#include "extinterface/ext_engine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <openssl/crypto.h>

#include "data/coin_service_info.h"
#include "extinterface/consent_description.h"
#include "flows/key_derivation_method.h"
#include "network/user_agent.h"
#include "network/web3_provider.h"
#include "ruv_keystore_loader/src/keystore/crypto.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/qtk/qtk22_struct.h"
#include "ruv_web3/qtk/qtk_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"
#include "ruv_web3/utils/log_print.h"

namespace extinterface {

using ruv_keystore::Keystore;
using ruv_web3::BigInt;
using ruv_web3::ECKeyPair;
using ruv_web3::HttpResponse;
using ruv_web3::RuvTransaction;
using ruv_web3::Web3Service;

namespace {

const BigInt kGasPrice = BigInt(100) * 1000000000; // 100 × 10^9
// Used as it stands for coin transfers, and as the base charge for token payloads whose gas cannot
// be calculated.
constexpr qint64 kNativeGasLimit = 49000;
// Finds the platform coin's row in the coin list, from which the batch flow takes its gateway.
const QString kNativeCurrencyId = QStringLiteral("000000000001");
constexpr qint64 kSessionDays = 30;

// Keys of the messages the flows fail with.
namespace key {
const QString genericError = QStringLiteral("external_interface_generic_service_error");
const QString waiting = QStringLiteral("external_interface_generic_waiting");
const QString passwordEmpty = QStringLiteral("wallet_send_input_password_is_empty");
const QString passwordWrong = QStringLiteral("wallet_send_input_password_check_error");
const QString restoreFail = QStringLiteral("external_interface_session_restore_fail");
const QString keystoreNotFound = QStringLiteral("external_interface_session_keystore_not_found");
const QString sendFail = QStringLiteral("external_interface_send_transaction_fail");
const QString qtkNotFound = QStringLiteral("external_interface_qtk_not_found");
const QString invalidDelegate = QStringLiteral("external_interface_invalid_delegate_data");
const QString verifyInvalid = QStringLiteral("external_interface_service_verify_invalid_response");
const QString citizenNotFound = QStringLiteral("external_interface_service_citizen_info_not_found");
const QString citizenNotVerify = QStringLiteral("external_interface_service_citizen_info_not_verify");
const QString sessionIdEmpty = QStringLiteral("external_interface_session_id_empty");
const QString urlRefused = QStringLiteral("external_interface_service_url_refused");
const QString consentDeclined = QStringLiteral("external_interface_consent_declined");
const QString endpointMissing = QStringLiteral("external_interface_endpoint_missing");
const QString unknownCurrency = QStringLiteral("external_interface_unknown_currency");
const QString undecryptable = QStringLiteral("external_interface_undecryptable_data");
const QString notificationFailed = QStringLiteral("external_interface_sent_notification_failed");
} // namespace key

void log(const QString& line)
{
    ruv_web3::logPrint(QStringLiteral("[extinterface] ") + line);
}

// Keeps the chain library's own log lines (which print the bytes they decode and
// sign) shut while a service's decrypted data is handled. Never held across a
// suspension: other flows on this thread would lose their lines.
class QuietChainLog {
public:
    // The former setting is remembered rather than assumed to be on, so guards can nest: the inner
    // one puts back false, the outer one the original value.
    QuietChainLog() : m_was(ruv_web3::needPrint()) { ruv_web3::setNeedPrint(false); }
    ~QuietChainLog() { ruv_web3::setNeedPrint(m_was); }
    QuietChainLog(const QuietChainLog&) = delete;
    QuietChainLog& operator=(const QuietChainLog&) = delete;

private:
    bool m_was;
};

// A short fingerprint of a body for log lines: its length and the start of its hash.
QString fingerprint(const QByteArray& body)
{
    // Twelve hex digits are six bytes of the digest, enough to match a request with its reply in
    // the log without printing what they contain.
    return QStringLiteral("%1 bytes, sha256 %2")
        .arg(body.size())
        .arg(
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(12)));
}

QString without0x(const QString& text)
{
    // Drops one leading "0x" and leaves other text unchanged, so "0x12" and "12" compare equal
    // afterwards. A capital "0X" is not recognized.
    return text.startsWith(QStringLiteral("0x")) ? text.mid(2) : text;
}

bool isEmpty(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

void wipe(QByteArray& bytes)
{
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to be released. The array must not be shared with another QByteArray: data() would then
    // detach, and the overwrite would hit the fresh copy.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString& text)
{
    // The size is converted to bytes: a text of 8 characters takes 16. As with byte arrays, the
    // text must not be shared with another QString.
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

QJsonObject replyObject(const HttpResponse& response)
{
    // Throws when the body is not a JSON object, so the callers' field readers start from an
    // object.
    return ruv_web3::json_read::requireObject(ruv_web3::json_read::decode(response.bodyBytes),
                                              QStringLiteral("body"));
}

bool pushAccepted(int status)
{
    // A push may be answered with 202 (accepted, not yet processed) as well as 200; the login and
    // pull requests insist on 200.
    return status == 200 || status == 202;
}

// The amount-carrying QTK calls: the index of the amount and of the recipient.
struct TransferShape {
    int amountIndex;
    int recipientIndex;
    bool from;
};

std::optional<TransferShape> transferShape(const ruv_web3::QtkMethod& method)
{
    using namespace ruv_web3;
    // The method's class decides. A transfer has the parameters (recipient, amount), so its amount
    // is at index 1; a transfer on behalf of another account has (sender, recipient, amount), so
    // it is at 2. Other methods give nothing, and the caller then leaves the payload as it is.
    if (dynamic_cast<const Qtk20Transfer*>(&method) || dynamic_cast<const Qtk21Transfer*>(&method) ||
        dynamic_cast<const Qtk22Transfer*>(&method))
        return TransferShape{1, 0, false};
    if (dynamic_cast<const Qtk20TransferFrom*>(&method) || dynamic_cast<const Qtk21TransferFrom*>(&method) ||
        dynamic_cast<const Qtk22TransferFrom*>(&method))
        return TransferShape{2, 1, true};
    return std::nullopt;
}

// A transfer of the same class with another amount.
std::unique_ptr<ruv_web3::QtkMethod> withAmount(const ruv_web3::QtkMethod& method, const BigInt& amount)
{
    using namespace ruv_web3;
    // The addresses are taken over from the old parameters and only the amount differs. The caller
    // must have checked the method with transferShape first.
    const QtkParams params = method.getParams();
    const auto hex = [&](int i) { return QStringLiteral("0x") + hexEncode(params.value(i)); };
    if (dynamic_cast<const Qtk20Transfer*>(&method))
        return std::make_unique<Qtk20Transfer>(hex(0), amount);
    if (dynamic_cast<const Qtk21Transfer*>(&method))
        return std::make_unique<Qtk21Transfer>(hex(0), amount);
    if (dynamic_cast<const Qtk22Transfer*>(&method))
        return std::make_unique<Qtk22Transfer>(hex(0), amount);
    if (dynamic_cast<const Qtk20TransferFrom*>(&method))
        return std::make_unique<Qtk20TransferFrom>(hex(0), hex(1), amount);
    if (dynamic_cast<const Qtk21TransferFrom*>(&method))
        return std::make_unique<Qtk21TransferFrom>(hex(0), hex(1), amount);
    // After the tests above only the last of the six accepted classes remains; a method outside
    // them would wrongly be rebuilt as this one.
    return std::make_unique<Qtk22TransferFrom>(hex(0), hex(1), amount);
}

// The values a platform transaction takes from the network.
struct NetworkValues {
    // Ends up as the single entry of the transaction's warrant nodes.
    QString workNode;
    qint64 chainId = 1;
    // Stays 0 when the wallet's own node gives no materials to read it from.
    qint64 forkId = 0;
    BigInt nonce = 0;
};

// The coin a token order moves, as the wallet's coin list knows it.
struct CoinFacts {
    std::optional<QString> bgwUrl;
    QString symbol;
    // Absent when the contract is not in the coin list or its currency has no known scale. A token
    // transaction is refused in both cases.
    std::optional<int> decimals;
};

// A transaction built, and how the sheet shows the amounts of the token it calls.
struct BuiltTransaction {
    RuvTransaction tx;
    TokenUnits token;
};

// Closes a client made from a coin's gateway URL when the flow is done with it.
class OwnedNode {
public:
    OwnedNode() = default;
    // The flag says who closes the client: true for one made from a gateway URL, false for a node
    // borrowed from the wallet's list, which other users still need open.
    OwnedNode(std::shared_ptr<Web3Service> node_, bool owned) : node(std::move(node_)), m_owned(owned) {}
    // The source gives up the pointer and the duty to close together, so the client is closed
    // once, by the last holder.
    OwnedNode(OwnedNode&& other) noexcept
        : node(std::move(other.node)), m_owned(std::exchange(other.m_owned, false))
    {
    }
    OwnedNode& operator=(OwnedNode&& other) noexcept
    {
        if (this != &other) {
            // The client held so far is closed before the new one is taken over. Assigning an
            // empty OwnedNode is therefore a way to close a gateway early.
            release();
            node = std::move(other.node);
            m_owned = std::exchange(other.m_owned, false);
        }
        return *this;
    }
    OwnedNode(const OwnedNode&) = delete;
    OwnedNode& operator=(const OwnedNode&) = delete;
    ~OwnedNode() { release(); }

    std::shared_ptr<Web3Service> node;

private:
    void release()
    {
        if (m_owned && node)
            node->close();
        m_owned = false;
    }
    bool m_owned = false;
};

} // namespace

struct ExternalInterfaceEngine::Impl {
    ExtInterfaceServices s;
    QNetworkAccessManager* http = nullptr;

    // Without a translator the message key itself is shown.
    QString tr(const QString& k) const { return s.translate ? s.translate(k) : k; }
    [[noreturn]] void fail(const QString& k) const { throw ExtInterfaceError(tr(k)); }
    QDateTime now() const { return s.now ? s.now() : QDateTime::currentDateTimeUtc(); }
    qint64 chainId() const
    {
        // The local network has a constant of its own; the main network is chain 1, and the test
        // and development networks share chain 2.
        if (s.network == Network::LOCAL_NET)
            return kLocalNetChainId;
        return s.network == Network::MAIN_NET ? 1 : 2;
    }
    ProgressOverlay& overlay() const { return *s.prompts.overlay; }
    void showWaiting() const { overlay().showWaiting(tr(key::waiting)); }
    void hideWaiting() const { overlay().hideWaiting(); }

    // Takes the waiting overlay down when a flow ends, whichever way it ends: a
    // step that fails only throws.
    class WaitingEnds {
    public:
        explicit WaitingEnds(const Impl& flow) : m_flow(flow) {}
        WaitingEnds(const WaitingEnds&) = delete;
        WaitingEnds& operator=(const WaitingEnds&) = delete;
        ~WaitingEnds() { m_flow.hideWaiting(); }

    private:
        const Impl& m_flow;
    };
    // Shows the waiting overlay until the returned guard ends.
    [[nodiscard]] WaitingEnds waitUntilEnd() const
    {
        // The guard is built directly in the caller's variable, so its destructor runs once, at
        // the end of the caller's scope. A discarded guard would hide the overlay again at once,
        // hence the nodiscard.
        showWaiting();
        return WaitingEnds(*this);
    }

    std::shared_ptr<Web3Service> anyNode() const
    {
        // A missing node source is reported here as not initialized, before a flow tries to use
        // it.
        if (!s.anyNode)
            throw NotInitializedException();
        return s.anyNode();
    }

    QString userAgent() const { return s.userAgent ? s.userAgent() : getUserAgent(); }

    // One request to the service, with the three headers every flow sends. Redirects
    // are not followed: a service answers from its own origin.
    QCoro::Task<HttpResponse> request(QByteArray verb, QUrl url, QString session, QByteArray body = {})
    {
        // The arguments came in by value, so they live in the coroutine's frame while the request
        // is under way, even when the caller passed temporaries.
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", userAgent().toUtf8());
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        request.setRawHeader("session", session.toUtf8());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Only the origin and a fingerprint are logged; the path, the session header and the body
        // can carry the service's data and stay out.
        log(QStringLiteral("%1 %2 (%3)")
                .arg(QString::fromLatin1(verb), urlOrigin(url.toString()), fingerprint(body)));
        HttpResponse response = co_await ruv_web3::sendHttpRequest(http, verb, request, body);
        log(QStringLiteral("reply %1 (%2)").arg(response.statusCode).arg(fingerprint(response.bodyBytes)));
        co_return response;
    }

    // ---- common steps ----------------------------------------------------------------

    // The password step: asks, checks the keystore's MAC, and only then restores
    // the key. The waiting overlay is down while the sheet is open.
    QCoro::Task<std::shared_ptr<const ECKeyPair>> unlock(const Keystore& keystore)
    {
        hideWaiting();
        std::optional<QString> password = co_await s.prompts.password->askPassword();
        // A dismissed sheet and an empty password end the flow in the same way.
        if (!password || password->isEmpty()) {
            log(tr(key::passwordEmpty));
            fail(key::passwordEmpty);
        }
        // Shown again before the key derivation, which is deliberately slow in a keystore.
        showWaiting();
        QByteArray derived = co_await keystore.crypto().asyncDeriveKey(*password);
        wipe(*password);
        // The check needs only the derived key, so a wrong password is reported as such without
        // decrypting anything. The derived key is wiped on this path too.
        if (!keystore.crypto().verifyWithKdf(derived)) {
            wipe(derived);
            log(tr(key::passwordWrong));
            fail(key::passwordWrong);
        }
        QByteArray privateKey;
        try {
            privateKey = co_await keystore.crypto().asyncDecrypt(derived);
        } catch (...) {
            // Wipes the derived key before the decryption error travels on; without the catch it
            // would be left in memory.
            wipe(derived);
            throw;
        }
        wipe(derived);
        // Shared ownership lets a login hand the unlocked key on to the signing step of the same
        // flow. The raw private bytes are wiped as soon as the pair exists.
        auto pair = std::make_shared<const ECKeyPair>(privateKey);
        wipe(privateKey);
        co_return pair;
    }

    QCoro::Task<> askConsent(ConsentRequest request)
    {
        hideWaiting();
        const bool agreed = co_await s.prompts.consent->askConsent(request);
        // Declining throws, so the code after a call of this step runs only with consent. The
        // overlay then stays down.
        if (!agreed) {
            log(QStringLiteral("consent declined."));
            fail(key::consentDeclined);
        }
        showWaiting();
    }

    // Tells the service's callback URL that a flow ended; any status counts.
    QCoro::Task<> callback(std::optional<QString> callbackUrl, SessionData session, QString ruvId,
                           std::optional<QString> txHash, QString token)
    {
        if (isEmpty(callbackUrl))
            co_return;
        // The address must have the origin of the session's service, otherwise this throws before
        // anything is sent.
        const QUrl url =
            checkSameOrigin(*callbackUrl, session.scopeUrl.value_or(QString()), tr(key::urlRefused));
        const SessionCipher cipher = SessionCipher::of(without0x(ruvId), token);
        // Without a usable cipher the step ends with neither a request nor an exception, so the
        // result of the flow stays as it was.
        if (!cipher.usable()) {
            log(tr(key::restoreFail));
            co_return;
        }
        OrderedJson body = OrderedJson::object({{QStringLiteral("session"), session.sessionId}});
        if (!isEmpty(txHash))
            body.insert(QStringLiteral("txhash"), encryptedTxHash(cipher, *txHash));
        // Never earlier than the delay: a coarse timer may fire a little early.
        QElapsedTimer waited;
        waited.start();
        // With a delay of 1000 ms and a timer that wakes after 995, left becomes 5 and the loop
        // sleeps once more. A delay of 0 skips the loop.
        for (qint64 left = s.callbackDelayMs; left > 0; left = s.callbackDelayMs - waited.elapsed())
            co_await QCoro::sleepFor(std::chrono::milliseconds(left));
        co_await request("POST", url, session.sessionId, body.toJson());
    }

    // The callback after a successful push: a failure is a distinct outcome, not
    // an error, so that nobody sends the transactions again.
    QCoro::Task<FlowResult> reportAfterPush(std::optional<QString> callbackUrl, SessionData session,
                                            QString ruvId, std::optional<QString> txHash, QString token,
                                            FlowResult result)
    {
        // Unlike the login, which lets a failed callback end it, this wrapper catches the
        // exception: the transactions are already out, and an error would invite a second attempt.
        try {
            co_await callback(callbackUrl, session, ruvId, txHash, token);
        } catch (const std::exception& error) {
            log(QStringLiteral("callback failed after the push: %1").arg(QString::fromUtf8(error.what())));
            result.outcome = FlowOutcome::SentNotificationFailed;
            result.notice = tr(key::notificationFailed);
        }
        co_return result;
    }

    // ---- sessions ----------------------------------------------------------------------

    struct AcceptedSession {
        SessionData row;
        // The opened token, ready for the cipher; the row beside it still holds the sealed form.
        QString token;
        Keystore keystore;
    };

    // A stored session for the request: its id, made by the service whose origin
    // the request's URLs have (sessions are kept per service and id), not expired,
    // and its keystore.
    QCoro::Task<AcceptedSession> acceptSession(const TypeData& data, QStringList requestUrls)
    {
        const QString sessionId = data.session.value_or(QString());
        if (sessionId.isEmpty()) {
            log(QStringLiteral("has no session."));
            fail(key::restoreFail);
        }
        // Callers pass an empty string for a URL the request does not have. The first one that
        // remains decides which service is meant.
        requestUrls.removeAll(QString());
        const QList<SessionData> rows = co_await s.personalizeDb->findSessions(sessionId).get();
        if (rows.isEmpty()) {
            log(QStringLiteral("has no session."));
            fail(key::restoreFail);
        }
        const QString origin = requestUrls.isEmpty() ? QString() : urlOrigin(requestUrls.first());
        // Several services may use the same session id, so the origin picks the row. Should more
        // than one row match, the last is taken; a request without URLs has no origin and matches
        // none.
        std::optional<SessionData> found;
        for (const SessionData& row : rows)
            if (!origin.isEmpty() && urlOrigin(row.scopeUrl.value_or(QString())) == origin)
                found = row;
        if (!found) {
            log(QStringLiteral("no session of this service."));
            fail(key::urlRefused);
        }
        // The search looked at the first URL alone. The others must lead to the same service too,
        // so a pull address on one host with a callback on another is refused.
        for (const QString& url : requestUrls)
            checkSameOrigin(url, found->scopeUrl.value_or(QString()), tr(key::urlRefused));
        // The timestamp is the moment the session ends, set 30 days ahead at login. A row without
        // one counts as expired.
        if (!found->timestamp || *found->timestamp < now()) {
            log(QStringLiteral("has no session."));
            fail(key::restoreFail);
        }
        QString token;
        // A token that cannot be opened is handled like a missing session, and the user sees the
        // same message.
        try {
            token = s.tokenSealer->open(found->token.value_or(QString()));
        } catch (const std::exception&) {
            log(QStringLiteral("session token unreadable."));
            fail(key::restoreFail);
        }
        // Looked up without "0x", the form in which the login stores the hash. The keystore can be
        // gone although its session remains.
        const std::optional<KeystoreData> keystoreRow =
            co_await s.servicesDb->findKeystore(without0x(found->pubHash.value_or(QString())))
                .getSingleOrNull();
        if (!keystoreRow) {
            log(QStringLiteral("has no key."));
            fail(key::keystoreNotFound);
        }
        Keystore keystore = Keystore::fromJson(QJsonDocument::fromJson(keystoreRow->body.toUtf8()).object());
        co_return AcceptedSession{*found, token, keystore};
    }

    // ---- network values and transactions ------------------------------------------------

    QCoro::Task<NetworkValues> countRule(std::shared_ptr<Web3Service> node, QString ruvId)
    {
        const ruv_web3::GetTransactionCountResponse reply = co_await node->ruv().getTransactionCount(ruvId);
        if (!reply.hasUsableResult()) {
            log(reply.error ? reply.error->message : QString());
            fail(key::genericError);
        }
        // The node itself serves as warrant node, and the fork id is left at 0 because a
        // transaction count says nothing about it.
        co_return NetworkValues{node->nodeRuvId, chainId(), 0, reply.getCount()};
    }

    // The gateway's materials give the nonce and the warrant node. The chain id and
    // the fork id come together from one source, the wallet's own node for its
    // network: a token's gateway (a service's address from the coin list) never
    // chooses what the signature binds to.
    QCoro::Task<NetworkValues> materialsRule(std::shared_ptr<Web3Service> node, QString ruvId)
    {
        const ruv_web3::GetMaterialsResponse reply = co_await node->bgw().getMaterials(ruvId);
        // A gateway without usable materials still allows the flow to go on, with the simpler
        // rule's nonce and fork id 0.
        if (!reply.hasUsableResult())
            co_return co_await countRule(node, ruvId);
        const ruv_web3::Materials materials = reply.getMaterials();
        NetworkValues values{materials.nodeId, chainId(), 0, materials.getNonce()};
        const std::shared_ptr<Web3Service> own = anyNode();
        std::optional<ruv_web3::Materials> ownMaterials;
        // When the gateway is the wallet's own node, its reply is reused instead of asking the
        // same question twice.
        if (own == node) {
            ownMaterials = materials;
        } else {
            const ruv_web3::GetMaterialsResponse ownReply = co_await own->bgw().getMaterials(ruvId);
            if (ownReply.hasUsableResult())
                ownMaterials = ownReply.getMaterials();
        }
        // Without materials from the own node the fork id keeps its 0; the gateway's figure is not
        // used in its place.
        if (ownMaterials) {
            // A node on chain 2 while the wallet is set to the main network (chain 1) stops the
            // flow here, before something is signed for the wrong chain.
            if (ownMaterials->chainId != chainId()) {
                log(QStringLiteral("the node names chain %1, the wallet's network is chain %2.")
                        .arg(ownMaterials->chainId)
                        .arg(chainId()));
                fail(key::genericError);
            }
            values.forkId = ownMaterials->forkId;
        }
        co_return values;
    }

    QCoro::Task<> requireContract(std::shared_ptr<Web3Service> node, QString contract)
    {
        // Stripping and adding the prefix gives one form whether or not the request wrote "0x".
        const ruv_web3::GetContractResponse reply =
            co_await node->qtk().getContract(QStringLiteral("0x") + without0x(contract));
        if (!reply.hasUsableResult()) {
            log(QStringLiteral("qtk not found."));
            fail(key::qtkNotFound);
        }
    }

    QCoro::Task<CoinFacts> tokenCoin(QString contract)
    {
        const std::optional<CoinInfoData> row =
            co_await s.servicesDb->findCoinInfoByContract(without0x(contract)).getSingleOrNull();
        CoinFacts facts;
        // An unlisted contract gives facts with no gateway, symbol or decimals. This is no error
        // yet: the flow goes on with a node of the wallet and fails when the token transaction is
        // built.
        if (!row)
            co_return facts;
        const CoinServiceInfo info =
            CoinServiceInfo::fromJson(QJsonDocument::fromJson(row->body.toUtf8()).object());
        facts.bgwUrl = info.bgwUrl;
        // The name in the coin's JSON is preferred; the row's own symbol column fills in when it
        // is absent.
        facts.symbol = info.dappSymbol.value_or(row->symbol);
        // The scale comes from the wallet's knowledge of the currency id, not from the coin's
        // JSON.
        facts.decimals = currencyDecimals(row->currencyId);
        co_return facts;
    }

    QCoro::Task<std::optional<QString>> nativeGatewayUrl()
    {
        const std::optional<CoinInfoData> row =
            co_await s.servicesDb->findCoinInfo(kNativeCurrencyId).getSingleOrNull();
        // Without the coin's row there is no gateway to name, and chooseNode then falls back to
        // the wallet's list.
        if (!row)
            co_return std::nullopt;
        co_return CoinServiceInfo::fromJson(QJsonDocument::fromJson(row->body.toUtf8()).object()).bgwUrl;
    }

    // The coin's gateway when the coin list names one, else a node of the list.
    OwnedNode chooseNode(const std::optional<QString>& bgwUrl) const
    {
        if (!isEmpty(bgwUrl)) {
            // A client made here must be opened before use and belongs to this flow alone, so it
            // is marked as owned and closed with its holder.
            auto node = std::make_shared<Web3Service>(*bgwUrl, QString());
            node->open();
            return OwnedNode{node, true};
        }
        return OwnedNode{anyNode(), false};
    }

    BuiltTransaction nativeTransaction(const QByteArray& payload, const Keystore& keystore,
                                       const NetworkValues& values, const BigInt& nonce,
                                       std::optional<BigInt> amountOverride = std::nullopt) const
    {
        const QuietChainLog quiet;
        const ruv_web3::RlpItem item = ruv_web3::decodeRlp(payload);
        // The payload is an RLP list whose first item is the recipient and whose second is the
        // amount; further items are ignored.
        if (!item.isList() || item.list().size() < 2)
            fail(key::invalidDelegate);
        RuvTransaction tx;
        tx.from = keystore.getRuvId();
        // Passed apart from the network values, because a batch counts it up for each transaction.
        tx.nonce = nonce;
        tx.gasPrice = kGasPrice;
        tx.gasLimit = kNativeGasLimit;
        tx.to = ruv_web3::hexEncode(item.list()[0].bytes());
        // The override serves an order with an open amount: the transaction is first built from
        // the payload, and built again with what the user entered.
        tx.value = amountOverride.value_or(ruv_web3::bytesToBigInt(item.list()[1].bytes()));
        tx.type = 128;
        tx.warrantNodes = {values.workNode};
        return BuiltTransaction{tx, TokenUnits{QStringLiteral("RUV"), 18}};
    }

    BuiltTransaction tokenTransaction(const QByteArray& payload, const QString& contract,
                                      const CoinFacts& coin, const Keystore& keystore,
                                      const NetworkValues& values, const BigInt& nonce) const
    {
        // Without a scale the sheet could not show the token's amounts properly, so the flow stops
        // before the user is asked.
        if (!coin.decimals) {
            log(QStringLiteral("token of an unknown currency."));
            fail(key::unknownCurrency);
        }
        const QuietChainLog quiet;
        RuvTransaction tx;
        tx.from = keystore.getRuvId();
        tx.nonce = nonce;
        tx.gasPrice = kGasPrice;
        // Data the wallet cannot read is still signed when the user insists (the
        // sheet shows it as hex); it is priced at the base charge per byte.
        try {
            tx.gasLimit = ruv_web3::calcQtkNeedGas(*ruv_web3::QtkStruct::fromRawData(payload));
        } catch (const std::exception&) {
            // A payload of 100 bytes gets 49000 plus 100 times GAS_NO_ZERO. Each byte counts as
            // non-zero, which leans towards the higher limit.
            tx.gasLimit = kNativeGasLimit + BigInt(ruv_web3::GAS_NO_ZERO) * payload.size();
        }
        // The "to" field names the contract and the value is 0, because the token's recipient and
        // amount are inside the payload.
        tx.to = QStringLiteral("0x") + without0x(contract);
        tx.value = 0;
        tx.data = payload;
        tx.type = 1;
        tx.warrantNodes = {values.workNode};
        return BuiltTransaction{tx, TokenUnits{coin.symbol, coin.decimals}};
    }

    // What the signature covers: the ten fields, then the chain id, chain id × fork
    // id and an empty item (as ECKeyPair::signMessage appends them).
    static QByteArray signingBytes(const ruv_web3::RLPList& fields, const NetworkValues& values)
    {
        // Ten fields and three appended items make the thirteen that the consent reader expects.
        // With chain 2 and fork 3 the items are 2, 6 and an empty one, and the reader divides 6 by
        // 2 to get the fork back. A change here must be made there too.
        ruv_web3::RLPList list = fields;
        list.emplace_back(ruv_web3::bigIntBytes(BigInt(values.chainId)));
        list.emplace_back(ruv_web3::bigIntBytes(BigInt(values.chainId) * values.forkId));
        list.emplace_back(QByteArray());
        return ruv_web3::encodeRlp(list);
    }

    QString networkName() const
    {
        switch (s.network) {
        case Network::MAIN_NET:
            return tr(QStringLiteral("external_interface_consent_network_main"));
        case Network::TEST_NET:
            return tr(QStringLiteral("external_interface_consent_network_test"));
        case Network::DEV_NET:
            return tr(QStringLiteral("external_interface_consent_network_dev"));
        case Network::LOCAL_NET:
            break;
        }
        return tr(QStringLiteral("external_interface_consent_network_local"));
    }

    static QString rawHex(const QByteArray& signedTx)
    {
        return QStringLiteral("0x") + ruv_web3::hexEncode(signedTx);
    }

    // The clock in milliseconds, so two calls within the same millisecond give the same id.
    QString callbackId() const { return QString::number(now().toMSecsSinceEpoch()); }

    // The sheet's header: the service by its ASCII origin, and the signing account.
    static ConsentRequest consentRequest(ConsentRequest::Kind kind, const QString& scopeUrl,
                                         const QString& serviceRuvId, const Keystore& keystore)
    {
        ConsentRequest request;
        request.kind = kind;
        // Empty at login, when the service has not proved its identity yet; a prefix alone would
        // look like an address.
        request.serviceRuvId =
            serviceRuvId.isEmpty() ? QString() : QStringLiteral("0x") + without0x(serviceRuvId);
        // Just the origin is shown, so a long path cannot crowd out the host on the sheet.
        request.serviceOrigin = urlOrigin(scopeUrl);
        request.serviceUnicodeHost = unicodeHostOf(request.serviceOrigin);
        request.account = keystore.getRuvId();
        return request;
    }

    // The steps before every push: the consent sheet shows each transaction as read
    // back from the bytes its signature covers, the password step unlocks the key
    // (unless this flow's login already holds it), then exactly those bytes are
    // signed, in order. Yields the signed transactions' bytes.
    QCoro::Task<QList<QByteArray>> consentAndSign(SessionData session, Keystore keystore,
                                                  QList<BuiltTransaction> built, NetworkValues values,
                                                  std::shared_ptr<const ECKeyPair> keyPair = {})
    {
        ConsentRequest request =
            consentRequest(ConsentRequest::Kind::Sign, session.scopeUrl.value_or(QString()),
                           session.serviceRuvId.value_or(QString()), keystore);
        // The field lists are taken from the transactions once and kept. The sheet describes them
        // and the loop below signs them, so the two cannot drift apart while the user decides.
        QList<ruv_web3::RLPList> fields;
        for (const BuiltTransaction& b : built) {
            fields.append(b.tx.parameters());
            request.transactions.append(describeRuvSigning(signingBytes(fields.last(), values), networkName(),
                                                           b.token,
                                                           [this](const QString& k) { return tr(k); }));
        }
        co_await askConsent(request);
        // The Vumo flows pass the key their login unlocked; the others pass none, and the password
        // is asked here, after consent.
        if (!keyPair)
            keyPair = co_await unlock(keystore);
        // Placed after the last suspension of this coroutine, so the log is shut only while
        // signing runs.
        const QuietChainLog quiet;
        QList<QByteArray> signedTxs;
        // The signatures keep the order of the transactions; the payment flow pairs them with its
        // orders by index.
        for (const ruv_web3::RLPList& list : fields)
            signedTxs.append(
                keyPair->signMessage(list, values.chainId, values.forkId, ruv_web3::HashAlgorithm::SHA3_256));
        co_return signedTxs;
    }

    QByteArray decryptPayload(const SessionCipher& cipher, const QString& hexText) const
    {
        const QByteArray encrypted = ruv_web3::hexDecode(without0x(hexText));
        // A wrong key and damaged data end in the same message, and the log gets a fingerprint
        // instead of the bytes.
        try {
            return cipher.decrypt(encrypted);
        } catch (const std::exception&) {
            log(QStringLiteral("undecryptable data (%1).").arg(fingerprint(encrypted)));
            fail(key::undecryptable);
        }
    }

    // Posts a signed body to the order's endpoint (naming the callback, when there is
    // one) and yields the service's reply; a refused push fails the flow.
    QCoro::Task<QJsonObject> pushSigned(QUrl endpoint, std::optional<QString> session, OrderedJson body,
                                        std::optional<QString> callbackUrl)
    {
        // Added to the signed body so that the service learns the address too; the wallet still
        // calls it itself after the push.
        if (!isEmpty(callbackUrl))
            body.insert(QStringLiteral("callbackUrl"), *callbackUrl);
        const HttpResponse pushed =
            co_await request("POST", endpoint, session.value_or(QString()), body.toJson());
        if (!pushAccepted(pushed.statusCode)) {
            log(QStringLiteral("push refused: %1").arg(pushed.statusCode));
            fail(key::sendFail);
        }
        co_return replyObject(pushed);
    }

    // The "txHash" of a push reply whose "result" is an object (absent or null: none).
    static std::optional<QString> pushedTxHash(const QJsonObject& reply)
    {
        // A missing result is read as an empty object rather than refused, since a service may
        // accept a push before it knows the hash.
        const QJsonValue resultValue = reply.value(QStringLiteral("result"));
        return BgwSendRawTxResult::fromJson(
                   resultValue.isUndefined() || resultValue.isNull()
                       ? QJsonObject()
                       : ruv_web3::json_read::requireObject(resultValue, QStringLiteral("result")))
            .txHash;
    }

    // What both Vumo flows check of an order before building anything: an endpoint and
    // callback on the login's origin, and a session cipher from the login's token.
    struct VumoChannel {
        QUrl endpoint;
        QString token;
        SessionCipher cipher;
    };
    VumoChannel openVumo(const Vumo& order, const AuthenticationResult& auth)
    {
        const QString scope = auth.session.scopeUrl.value_or(QString());
        if (isEmpty(order.endpoint)) {
            log(QStringLiteral("order without endpoint."));
            fail(key::endpointMissing);
        }
        VumoChannel channel;
        channel.endpoint = checkSameOrigin(*order.endpoint, scope, tr(key::urlRefused));
        // The callback is not needed until after the push, but a foreign address should stop the
        // order while nothing has been signed or sent.
        if (!isEmpty(order.callback))
            checkSameOrigin(*order.callback, scope, tr(key::urlRefused));

        // Can be dereferenced without a test: the login throws when the service returned no key.
        channel.token = *auth.result.result.authKey;
        // The login stored this RuvID without "0x", so it is used as it is.
        channel.cipher = SessionCipher::of(auth.session.ruvId.value_or(QString()), channel.token);
        if (!channel.cipher.usable()) {
            log(tr(key::restoreFail));
            fail(key::restoreFail);
        }
        return channel;
    }

    // The amount a service left open, in the smallest unit (0 when dismissed).
    QCoro::Task<BigInt> inputValue(QString symbol, int decimals)
    {
        // The overlay makes way for the input sheet and returns before the answer is examined.
        hideWaiting();
        const std::optional<QString> entered = co_await s.prompts.amount->askAmount(0.0, decimals, symbol);
        showWaiting();
        // A dismissed sheet does not end the flow: the transaction is built with amount 0 and
        // still goes to the consent sheet, where the user can decline.
        if (!entered)
            co_return 0;
        // "1.5" with 18 decimals becomes 1.5 × 10^18 units. Text that cannot be converted fails
        // the flow.
        const std::optional<BigInt> units = amountToUnits(*entered, decimals);
        if (!units) {
            fail(key::invalidDelegate);
        }
        co_return *units;
    }
};

ExternalInterfaceEngine::ExternalInterfaceEngine(ExtInterfaceServices services) : d(std::make_unique<Impl>())
{
    d->s = std::move(services);
    d->http = ruv_web3::createHttpClient();
}

ExternalInterfaceEngine::~ExternalInterfaceEngine()
{
    // Flows keep a reference to the implementation across their suspensions, so the engine must
    // outlive those still running.
    ruv_web3::closeHttpClient(d->http);
}

void ExternalInterfaceEngine::showFailure(const std::exception& error)
{
    // Takes the overlay down first, so that the error is not hidden behind it.
    d->hideWaiting();
    d->overlay().showError(flowErrorText(error), 2000);
}

QCoro::Task<std::optional<Keystore>> ExternalInterfaceEngine::selectKeystore()
{
    co_return co_await d->s.prompts.keystore->selectKeystore();
}

// ---- mutual authentication ---------------------------------------------------------------

QCoro::Task<AuthenticationResult> ExternalInterfaceEngine::mutualAuthentication(TypeData data)
{
    Impl& f = *d;
    const QString sessionId = data.session.value_or(QString());
    if (sessionId.isEmpty()) {
        log(QStringLiteral("empty session id."));
        f.fail(key::sessionIdEmpty);
    }
    const QString scope = data.scope.value_or(QString());
    // The addresses are checked before a sheet opens, so the user is not asked about a login that
    // would be refused anyway.
    const QUrl scopeUrl = checkServiceUrl(scope, f.tr(key::urlRefused));
    if (!isEmpty(data.callback))
        checkSameOrigin(*data.callback, scope, f.tr(key::urlRefused));

    const std::optional<Keystore> chosen = co_await selectKeystore();
    // Closing the keystore choice without picking one ends the login with the same message as a
    // missing keystore.
    if (!chosen)
        f.fail(key::keystoreNotFound);
    const Keystore keystore = *chosen;
    // The guard does not show the overlay; the consent step does that once the user agrees. It is
    // created here so that the failures below also take the overlay down.
    const Impl::WaitingEnds waiting(f);
    // Nothing that names the user (the RuvID goes with the first request) leaves
    // before the user has agreed to log in to this service. Its platform identity
    // is checked against the chain after that, before the wallet proves itself.
    co_await f.askConsent(Impl::consentRequest(ConsentRequest::Kind::Login, scope, QString(), keystore));
    const std::shared_ptr<const ECKeyPair> keyPair = co_await f.unlock(keystore);

    // The wallet's challenge.
    const QString walletRuvId = without0x(keystore.getRuvId());
    // The random part is new for each login, so a service's signature from an earlier login does
    // not fit this challenge.
    const Message challenge(walletRuvId, QString::number(f.now().toSecsSinceEpoch()),
                            ruv_web3::hexEncode(KeyDerivationMethod::random()));
    const HttpResponse first =
        co_await f.request("POST", scopeUrl, sessionId, NonceRequest(challenge).toJson().toJson());
    if (first.statusCode != 200) {
        log(QStringLiteral("first reply refused: %1").arg(first.statusCode));
        f.fail(key::genericError);
    }
    const NonceResponse nonceResponse = NonceResponse::fromJson(replyObject(first));
    const Message serviceMessage = nonceResponse.result.message;
    const Certificate serviceSign = nonceResponse.result.sign;

    // The service proves itself: its signature over our challenge recovers the key
    // that its citizen record names.
    const QByteArray hash = Tandrel_Hash::sha3_256(challenge.serializeValue().toUtf8());
    const ruv_web3::ECSignature signature(ruv_web3::bytesToBigInt(serviceSign.r()),
                                          ruv_web3::bytesToBigInt(serviceSign.s()), serviceSign.v());
    // Dropping the leading byte leaves the key's coordinates. The last 20 bytes of their SHA3-256
    // hash are compared below with the hash in the service's citizen record.
    const QByteArray publicKey = signature.recoverPublicKey(ruv_web3::bytesToBigInt(hash)).bytes().mid(1);
    const QString keyHash = ruv_web3::hexEncode(Tandrel_Hash::sha3_256(publicKey).right(20));

    const QString serviceRuvId = without0x(serviceMessage.ruvId());
    static const QRegularExpression ruvIdFormat(QStringLiteral("\\A[0-9a-fA-F]{20}\\z"));
    // Exactly 20 hex digits are accepted. \A and \z anchor the whole text, so not even a trailing
    // line break slips through into the query to the node.
    if (!ruvIdFormat.match(serviceRuvId).hasMatch()) {
        log(QStringLiteral("service RuvID of a wrong form."));
        f.fail(key::citizenNotFound);
    }
    const std::shared_ptr<Web3Service> node = f.anyNode();
    // The record comes from the wallet's node, not from the service, which could otherwise vouch
    // for itself.
    const ruv_web3::GetCitizenResponse citizen =
        co_await node->citizen().getCitizenByRuvID(QStringLiteral("0x") + serviceRuvId);
    if (!citizen.hasUsableResult()) {
        log(QStringLiteral("citizen not found."));
        f.fail(key::citizenNotFound);
    }
    // Both sides are compared without a prefix and regardless of case, because the same hash may
    // be written in capital or small hex letters.
    if (without0x(citizen.result->aKeyPubH).compare(keyHash, Qt::CaseInsensitive) != 0) {
        log(QStringLiteral("fail verify."));
        f.fail(key::citizenNotVerify);
    }

    // The wallet proves itself: it signs its RuvID, its timestamp and the
    // service's nonce.
    Message toSign = challenge.returnMessage();
    toSign.nonce = serviceMessage.nonce;
    const ruv_web3::ECSignature own =
        keyPair->signature(toSign.serializeValue().toUtf8(), f.chainId(), ruv_web3::HashAlgorithm::SHA3_256);
    const Certificate certificate(keystore.getRuvId(), own.v, ruv_web3::toHexString(own.r, true),
                                  ruv_web3::toHexString(own.s, true));
    const HttpResponse second =
        co_await f.request("POST", scopeUrl, sessionId,
                           SendSignRequest(challenge.returnMessage(), certificate).toJson().toJson());
    if (second.statusCode != 200) {
        log(QStringLiteral("second reply refused: %1").arg(second.statusCode));
        f.fail(key::verifyInvalid);
    }
    const SendSignResponse response = SendSignResponse::fromJson(replyObject(second));
    // A 200 reply without a key is still a refusal. The service's own message is passed on
    // untranslated, and may be empty.
    if (isEmpty(response.result.authKey))
        throw ExtInterfaceError(response.message.value_or(QString()));
    const QString token = *response.result.authKey;

    SessionData row;
    row.sessionId = sessionId;
    row.pubHash = without0x(keystore.pubHash());
    row.ruvId = walletRuvId;
    // Only the sealed form is stored; later flows open it again when they accept the session.
    row.token = f.s.tokenSealer->seal(token);
    // The identity just checked against the chain; later consent sheets show this value as the
    // service.
    row.serviceRuvId = serviceRuvId;
    row.scopeUrl = scope;
    row.timestamp = f.now().addDays(kSessionDays);
    // A repeated login updates the row it conflicts with, which also moves the end of the session
    // 30 days ahead.
    co_await f.s.personalizeDb->insertOnConflictUpdate(f.s.personalizeDb->session(), row);
    log(QStringLiteral("session stored (id %1 chars).").arg(sessionId.size()));

    // Nothing has been pushed yet, so a failing callback may end the login with an error; the
    // session row is stored by then.
    if (data.callback)
        co_await f.callback(data.callback, row, keystore.getRuvId(), std::nullopt, token);
    // The unlocked key goes along, so that a flow that began with this login does not ask for the
    // password again.
    co_return AuthenticationResult{response, row, keystore, keyPair};
}

// ---- delegated transaction ---------------------------------------------------------------

QCoro::Task<FlowResult> ExternalInterfaceEngine::txDelegate(TypeData data)
{
    Impl& f = *d;
    const Impl::WaitingEnds waiting = f.waitUntilEnd();
    // The three addresses go in together: the first one present selects the session, and the rest
    // must share its origin.
    const Impl::AcceptedSession session =
        co_await f.acceptSession(data, {data.pull.value_or(QString()), data.endpoint.value_or(QString()),
                                        data.callback.value_or(QString())});
    const QString scope = session.row.scopeUrl.value_or(QString());
    const QUrl pullUrl = checkSameOrigin(data.pull.value_or(QString()), scope, f.tr(key::urlRefused));
    // Optional here: with an endpoint the service receives the signed transaction, without one the
    // wallet sends it to a node itself.
    std::optional<QUrl> endpointUrl;
    if (!isEmpty(data.endpoint))
        endpointUrl = checkSameOrigin(*data.endpoint, scope, f.tr(key::urlRefused));

    const HttpResponse pulled = co_await f.request("GET", pullUrl, session.row.sessionId);
    // At most 200 characters of the service's answer become the error text, so that a whole error
    // page does not fill the screen.
    if (pulled.statusCode != 200)
        throw ExtInterfaceError(pulled.body().left(200));
    const PullResponse pullResponse = PullResponse::fromJson(replyObject(pulled));
    const SessionCipher cipher = SessionCipher::of(session.row.ruvId.value_or(QString()), session.token);
    if (!cipher.usable()) {
        log(QStringLiteral("empty pulled data."));
        f.fail(key::genericError);
    }
    const QByteArray payload = f.decryptPayload(cipher, pullResponse.result.rawData.value_or(QString()));

    const QString ruvId = session.keystore.getRuvId();
    // Starts with a borrowed node; a token whose coin names a gateway replaces it below.
    OwnedNode node{f.anyNode(), false};
    BuiltTransaction built;
    NetworkValues values;
    if (isEmpty(data.contract)) {
        values = co_await f.countRule(node.node, ruvId);
        built = f.nativeTransaction(payload, session.keystore, values, values.nonce);
        // An amount of 0 means that the service left it open. The transaction is built a second
        // time with the user's figure and the same nonce.
        if (built.tx.value == 0) {
            const BigInt amount = co_await f.inputValue(QStringLiteral("RUV"), 18);
            built = f.nativeTransaction(payload, session.keystore, values, values.nonce, amount);
        }
    } else {
        const QString contract = *data.contract;
        const CoinFacts coin = co_await f.tokenCoin(contract);
        if (!isEmpty(coin.bgwUrl))
            node = f.chooseNode(coin.bgwUrl);
        co_await f.requireContract(node.node, contract);
        values = co_await f.materialsRule(node.node, ruvId);
        // Checked before the amount is asked, because the input step needs the number of decimals
        // and dereferences it.
        if (!coin.decimals)
            f.fail(key::unknownCurrency);
        QByteArray data20 = payload;
        std::unique_ptr<ruv_web3::QtkStruct> qtk;
        {
            // The inner block ends the guard before the amount sheet suspends the flow.
            const QuietChainLog quiet;
            qtk = ruv_web3::QtkStruct::fromRawData(payload);
        }
        if (const std::optional<TransferShape> shape = transferShape(qtk->method())) {
            // The payload is encoded again only after the user supplied the amount; a transfer
            // that names one keeps the service's bytes unchanged.
            if (ruv_web3::bytesToBigInt(qtk->method().getParams().value(shape->amountIndex)) == 0) {
                const BigInt amount = co_await f.inputValue(coin.symbol, *coin.decimals);
                qtk->setMethod(withAmount(qtk->method(), amount));
                data20 = qtk->encodeParameters();
            }
        }
        built = f.tokenTransaction(data20, contract, coin, session.keystore, values, values.nonce);
    }

    const QByteArray signedTx =
        (co_await f.consentAndSign(session.row, session.keystore, {built}, values)).first();

    FlowResult result;
    if (endpointUrl) {
        OrderedJson body = OrderedJson::object({{QStringLiteral("callbackId"), f.callbackId()},
                                                {QStringLiteral("data"), Impl::rawHex(signedTx)}});
        const QJsonObject reply = co_await f.pushSigned(*endpointUrl, data.session, body, data.callback);
        result.txHash = Impl::pushedTxHash(reply).value_or(QString());
    } else {
        // The node must still be open here, so this flow keeps it to its end, whereas the batch
        // flow drops it before the push.
        const ruv_web3::SendTransactionResponse sent = co_await node.node->ruv().sendRawTransaction(signedTx);
        if (!sent.hasUsableResult()) {
            log(sent.error ? sent.error->message : QString());
            f.fail(key::sendFail);
        }
        result.txHash = *sent.result;
    }
    result = co_await f.reportAfterPush(data.callback, session.row, session.keystore.getRuvId(),
                                        result.txHash, session.token, result);
    co_return result;
}

// ---- Vumo ----------------------------------------------------------------------------------

QCoro::Task<FlowResult> ExternalInterfaceEngine::vumoTxDelegate(TypeData data)
{
    Impl& f = *d;
    // The login hides the overlay when it ends, so the flow shows it again for its own part. The
    // order itself arrives with the login's last reply.
    const AuthenticationResult auth = co_await mutualAuthentication(data);
    const Impl::WaitingEnds waiting = f.waitUntilEnd();
    const Vumo order = auth.result.result.singleVumo;
    if (isEmpty(order.unsignedRawTx)) {
        log(QStringLiteral("empty op data."));
        f.fail(key::invalidDelegate);
    }
    const Impl::VumoChannel channel = f.openVumo(order, auth);
    const QByteArray payload = f.decryptPayload(channel.cipher, *order.unsignedRawTx);
    // Decryption can succeed and still yield nothing, which leaves no transaction to build.
    if (payload.isEmpty()) {
        log(QStringLiteral("empty pulled data."));
        f.fail(key::genericError);
    }

    const QString ruvId = auth.keystore.getRuvId();
    BuiltTransaction built;
    NetworkValues values;
    OwnedNode node;
    // The order's QTK entry decides between coin and token here, whereas the batch flow goes by
    // the contract.
    if (!order.qtk) {
        node = OwnedNode{f.anyNode(), false};
        values = co_await f.countRule(node.node, ruvId);
        built = f.nativeTransaction(payload, auth.keystore, values, values.nonce);
    } else {
        const QString contract = order.contract.value_or(QString());
        const CoinFacts coin = co_await f.tokenCoin(contract);
        node = f.chooseNode(coin.bgwUrl);
        values = co_await f.materialsRule(node.node, ruvId);
        built = f.tokenTransaction(payload, contract, coin, auth.keystore, values, values.nonce);
    }

    // Passing the login's key skips the password step, but the consent sheet for this transaction
    // is still shown.
    const QByteArray signedTx =
        (co_await f.consentAndSign(auth.session, auth.keystore, {built}, values, auth.keyPair)).first();

    OrderedJson body = OrderedJson::object(
        {{QStringLiteral("callbackId"), f.callbackId()}, {QStringLiteral("data"), Impl::rawHex(signedTx)}});
    const QJsonObject reply = co_await f.pushSigned(channel.endpoint, data.session, body, order.callback);
    FlowResult result;
    result.txHash = Impl::pushedTxHash(reply);
    result =
        co_await f.reportAfterPush(order.callback, auth.session, ruvId, result.txHash, channel.token, result);
    co_return result;
}

// ---- batch Vumo ----------------------------------------------------------------------------

QCoro::Task<FlowResult> ExternalInterfaceEngine::massVumoTxDelegate(TypeData data)
{
    Impl& f = *d;
    const AuthenticationResult auth = co_await mutualAuthentication(data);
    const Impl::WaitingEnds waiting = f.waitUntilEnd();
    const Vumo order = auth.result.result.massVumo;
    // An order without payloads stops here, before a sheet with no transactions would be shown.
    const QStringList payloads = order.unsignedRawTxs();
    if (payloads.isEmpty()) {
        log(QStringLiteral("empty op data."));
        f.fail(key::invalidDelegate);
    }
    const Impl::VumoChannel channel = f.openVumo(order, auth);

    const bool native = isEmpty(order.contract);
    const QString contract = order.contract.value_or(QString());
    const QString ruvId = auth.keystore.getRuvId();
    CoinFacts coin;
    // For the coin only the gateway is looked up; its symbol and scale are fixed in
    // nativeTransaction.
    if (native)
        coin.bgwUrl = co_await f.nativeGatewayUrl();
    else
        coin = co_await f.tokenCoin(contract);
    OwnedNode node = f.chooseNode(coin.bgwUrl);
    NetworkValues values;
    if (native) {
        values = co_await f.countRule(node.node, ruvId);
    } else {
        // The contract is confirmed first, so an unknown one stops the flow before values are
        // fetched or the user is asked.
        co_await f.requireContract(node.node, contract);
        values = co_await f.materialsRule(node.node, ruvId);
    }

    QList<BuiltTransaction> built;
    // The node is asked once and the nonce is counted up here: with 7 from the node, three
    // payloads get 7, 8 and 9. Asking again would return 7 each time, since none has been sent.
    BigInt nonce = values.nonce;
    for (const QString& text : payloads) {
        const QByteArray payload = f.decryptPayload(channel.cipher, text);
        built.append(native ? f.nativeTransaction(payload, auth.keystore, values, nonce)
                            : f.tokenTransaction(payload, contract, coin, auth.keystore, values, nonce));
        nonce += 1;
    }

    OrderedJson signedList = OrderedJson::array();
    // One consent sheet covers the whole batch, and one refusal stops all of it.
    for (const QByteArray& signedTx :
         co_await f.consentAndSign(auth.session, auth.keystore, built, values, auth.keyPair))
        signedList.append(Impl::rawHex(signedTx));
    // Nothing below needs the chain any more, so a gateway client is closed before the slower push
    // and callback.
    node = OwnedNode{};

    OrderedJson body = OrderedJson::object(
        {{QStringLiteral("callbackId"), f.callbackId()}, {QStringLiteral("dataArr"), signedList}});
    const QJsonObject reply = co_await f.pushSigned(channel.endpoint, data.session, body, order.callback);
    FlowResult result;
    // A batch has no single transaction hash: the reply's text goes into result, and the callback
    // is sent without a hash.
    result.result = ruv_web3::json_read::optString(reply, QStringLiteral("result"));
    result =
        co_await f.reportAfterPush(order.callback, auth.session, ruvId, std::nullopt, channel.token, result);
    co_return result;
}

// ---- payment gateway ----------------------------------------------------------------------

QCoro::Task<FlowResult> ExternalInterfaceEngine::blockchainPaymentGateway(TypeData data)
{
    Impl& f = *d;
    const Impl::WaitingEnds waiting = f.waitUntilEnd();
    // A bill can go only to its service; there is no fallback to a node as in the delegated flow.
    if (isEmpty(data.endpoint)) {
        log(QStringLiteral("bill without endpoint."));
        f.fail(key::endpointMissing);
    }
    const Impl::AcceptedSession session = co_await f.acceptSession(
        data, {data.endpoint.value_or(QString()), data.callback.value_or(QString())});
    const QString scope = session.row.scopeUrl.value_or(QString());
    const QUrl endpointUrl = checkSameOrigin(*data.endpoint, scope, f.tr(key::urlRefused));
    const Bill bill = data.bill;

    const bool native = isEmpty(data.contract);
    const QString contract = data.contract.value_or(QString());
    const QString ruvId = session.keystore.getRuvId();
    CoinFacts coin;
    OwnedNode node{f.anyNode(), false};
    NetworkValues values;
    if (native) {
        values = co_await f.countRule(node.node, ruvId);
    } else {
        coin = co_await f.tokenCoin(contract);
        if (!isEmpty(coin.bgwUrl))
            node = f.chooseNode(coin.bgwUrl);
        co_await f.requireContract(node.node, contract);
        values = co_await f.materialsRule(node.node, ruvId);
    }

    QList<BuiltTransaction> built;
    BigInt nonce = values.nonce;
    for (const Order& order : bill.orders) {
        // These inputs are plain hex and are not decrypted, unlike the payloads of the other
        // flows. One empty input refuses the whole bill before anything is signed.
        const QByteArray payload = ruv_web3::hexToBinary(order.input.value_or(QString()));
        if (payload.isEmpty())
            f.fail(key::invalidDelegate);
        built.append(native ? f.nativeTransaction(payload, session.keystore, values, nonce)
                            : f.tokenTransaction(payload, contract, coin, session.keystore, values, nonce));
        // As in the batch flow, successive orders take successive nonces, so the service has to
        // send them in this order.
        nonce += 1;
    }

    const QList<QByteArray> signedTxs =
        co_await f.consentAndSign(session.row, session.keystore, built, values);
    QList<PushOrder> signedOrders;
    // Signature i belongs to order i, because building and signing both keep the bill's order. The
    // order number lets the service match them again.
    for (qsizetype i = 0; i < built.size(); ++i)
        signedOrders.append(PushOrder(bill.orders[i].orderNum, Impl::rawHex(signedTxs[i])));
    node = OwnedNode{};

    OrderedJson body = PushBill(bill.billingNum, signedOrders).toJson();
    const QJsonObject reply = co_await f.pushSigned(endpointUrl, data.session, body, data.callback);
    FlowResult result;
    // Here the reply's result is a plain text and serves as the hash that the callback reports.
    result.txHash = ruv_web3::json_read::optString(reply, QStringLiteral("result"));
    result =
        co_await f.reportAfterPush(data.callback, session.row, ruvId, result.txHash, session.token, result);
    co_return result;
}

} // namespace extinterface
