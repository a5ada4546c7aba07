#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "config/network_type.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "extinterface/ext_prompts.h"
#include "extinterface/ext_records.h"
#include "extinterface/ext_session.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/protocol/web3.h"

class QNetworkAccessManager;

// The external-interface flows: a service logs the user in (mutual
// authentication), and has transactions signed and pushed for it (delegated
// transaction, Vumo, batch Vumo, payment gateway). Each flow runs only with the
// user's consent, talks only to the service that asked (the origin of its scope
// URL) and takes the chain id and the node from the wallet's own configuration.
namespace extinterface {

// What an engine works with. The databases and the sealer must outlive it.
struct ExtInterfaceServices {
    ServicesDb* servicesDb = nullptr;
    PersonalizeDb* personalizeDb = nullptr;
    const SessionTokenSealer* tokenSealer = nullptr;
    ExtInterfacePrompts prompts;
    // The current network: chain id 1 on MAIN_NET, 2 otherwise.
    Network network = Network::MAIN_NET;
    // A platform node of the current node list (the application's chain-client
    // registry); absent, a flow that needs one fails as with no node known.
    std::function<std::shared_ptr<ruv_web3::Web3Service>()> anyNode;
    // The application's User-Agent (getUserAgent() by default).
    std::function<QString()> userAgent;
    // Catalog look-up of message keys (the key itself by default).
    std::function<QString(const QString&)> translate;
    // The wallet's clock (the system clock by default).
    std::function<QDateTime()> now;
    // The wait before a callback is posted.
    int callbackDelayMs = 2000;
};

// How a transaction flow ended when it did not fail.
enum class FlowOutcome {
    Completed,
    // The transactions were pushed, but telling the service's callback failed: the
    // user must not send again.
    SentNotificationFailed,
};

struct FlowResult {
    FlowOutcome outcome = FlowOutcome::Completed;
    // "txHash" of the delegated transaction, Vumo and payment gateway.
    std::optional<QString> txHash;
    // "result" of the batch Vumo flow.
    std::optional<QString> result;
    // The translated notice for SentNotificationFailed; empty otherwise.
    QString notice;
};

// What a completed login gives.
struct AuthenticationResult {
    SendSignResponse result;
    SessionData session; // the stored row (token sealed)
    ruv_keystore::Keystore keystore;
    std::shared_ptr<const ruv_web3::ECKeyPair> keyPair;
};

// The text of the error overlay for a failed flow: "Exception: " + message.
inline QString flowErrorText(const std::exception& error)
{
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

class ExternalInterfaceEngine {
public:
    explicit ExternalInterfaceEngine(ExtInterfaceServices services);
    ~ExternalInterfaceEngine();
    ExternalInterfaceEngine(const ExternalInterfaceEngine&) = delete;
    ExternalInterfaceEngine& operator=(const ExternalInterfaceEngine&) = delete;

    // Link kinds "cc" and "ma": logs the user in to the service of data.scope and
    // stores the session.
    QCoro::Task<AuthenticationResult> mutualAuthentication(TypeData data);
    // "txDelegate"/"txdelegate": pulls, signs and pushes one transaction for a
    // stored session; result "txHash".
    QCoro::Task<FlowResult> txDelegate(TypeData data);
    // "vumo": a login, then the one order it hands over; result "txHash".
    QCoro::Task<FlowResult> vumoTxDelegate(TypeData data);
    // "massvumo": a login, then the batch it hands over; result "result".
    QCoro::Task<FlowResult> massVumoTxDelegate(TypeData data);
    // "bpg": the bill of a stored session, one signed order each; result "txHash".
    QCoro::Task<FlowResult> blockchainPaymentGateway(TypeData data);

    // The keystore picker (also for the web pages' "selectKeystore").
    QCoro::Task<std::optional<ruv_keystore::Keystore>> selectKeystore();

    // Shows a failed flow's error overlay for 2 s.
    void showFailure(const std::exception& error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace extinterface
