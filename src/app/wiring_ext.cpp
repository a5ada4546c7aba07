/*
 * Runs each external-interface flow on an engine made for that flow alone, while the prompts and
 * the session-token sealer are shared. windowFlows() puts the parts into a Shared and fills each
 * flow slot with a callable from onOwnEngine(). Calling one starts runOnOwnEngine(), which awaits
 * makeEngine(), binds a LinkFlows to the new engine and awaits the flow of the same name on it.
 * windowLinkTargets() hands this out with the application's own parts, next to the send sheet and
 * the keystore picker.
 */
#include "app/wiring_ext.h"

#include <QCoro/QCoroTimer>

#include "app/app_config.h"
#include "app/window_objects.h"
#include "app/wiring_links.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "extinterface/ext_engine.h"
#include "flows/device_unlock/secure_storage.h"
#include "network/web3_provider.h"
#include "screen/send/send_sheet_model.h"
#include "widget/ext_consent/overlay_ext_prompts.h"
#include "widget/keystore_selector/keystore_selector_model.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

namespace ext_wiring {
namespace {

using extinterface::ExternalInterfaceEngine;
using extinterface::FlowResult;
using extinterface::TypeData;

// The key chain (Secret Service, never a plaintext fallback) as the store of the
// session-token key.
class KeychainSecretStore : public extinterface::SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return co_await m_storage.read(std::move(key));
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        co_await m_storage.write(std::move(key), std::move(value));
    }

private:
    KeychainSecureStorage m_storage;
};

// An engine with what it points to, kept together for one flow.
struct OwnedEngine {
    std::shared_ptr<ServicesDb> servicesDb;
    std::shared_ptr<PersonalizeDb> personalizeDb;
    std::shared_ptr<extinterface::AesSessionTokenSealer> sealer;
    // Stays the last member: members are destroyed in reverse order, so the engine goes before the
    // databases and the sealer it was given as raw pointers.
    std::unique_ptr<ExternalInterfaceEngine> engine;
};

struct Shared {
    EngineParts parts;
    // Bound to the overlay of the thread that creates the Shared, as overlays are kept per thread.
    OverlayExtPrompts prompts{window_objects::overlay()};
    // Opened once: two flows must not each make a new key.
    std::shared_ptr<extinterface::AesSessionTokenSealer> sealer;
    // A plain flag is enough for coroutines that take turns on one thread; it is no lock between
    // threads.
    bool openingSealer = false;
};

QCoro::Task<std::shared_ptr<OwnedEngine>> makeEngine(std::shared_ptr<Shared> shared)
{
    if (!shared->parts.secrets)
        throw std::logic_error("no secure storage for the session tokens");
    // A second flow waits for the first one's opening: a missing key is made once.
    while (shared->openingSealer)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    // Tested again after the wait. If flow A opened the sealer while B slept in 10 ms rounds, B
    // uses A's; if A failed, B finds null and tries itself. Nothing suspends between the loop's
    // last test and setting the flag, so two waiting flows cannot both start opening.
    if (!shared->sealer) {
        shared->openingSealer = true;
        try {
            shared->sealer = co_await extinterface::openSessionTokenSealer(*shared->parts.secrets);
        } catch (...) {
            // Cleared on failure too, or later flows would wait in the loop above for good.
            shared->openingSealer = false;
            throw;
        }
        shared->openingSealer = false;
    }
    auto owned = std::make_shared<OwnedEngine>();
    owned->servicesDb = shared->parts.servicesDb();
    owned->personalizeDb = shared->parts.personalizeDb();
    owned->sealer = shared->sealer;
    extinterface::ExtInterfaceServices services;
    services.servicesDb = owned->servicesDb.get();
    services.personalizeDb = owned->personalizeDb.get();
    services.tokenSealer = owned->sealer.get();
    services.prompts = shared->prompts.all();
    // Read once, so the engine keeps this network for its whole flow, while anyNode is handed over
    // as a function.
    services.network = shared->parts.network ? shared->parts.network() : Network::MAIN_NET;
    services.anyNode =
        shared->parts.anyNode ? shared->parts.anyNode : [] { return Web3Provider::anyRuvWeb3Service(); };
    services.translate = [](const QString& key) { return AppLocalization::tr(key); };
    services.callbackDelayMs = shared->parts.callbackDelayMs;
    owned->engine = std::make_unique<ExternalInterfaceEngine>(std::move(services));
    co_return owned;
}

template <typename R> using RunFlow = std::function<QCoro::Task<R>(link_flow::LinkFlows&, TypeData)>;

// One flow of the engine's, run on an engine of its own that lives as long as
// the flow.
template <typename R>
QCoro::Task<R> runOnOwnEngine(std::shared_ptr<Shared> shared, RunFlow<R> run, TypeData data)
{
    const std::shared_ptr<OwnedEngine> owned = co_await makeEngine(shared);
    link_flow::LinkFlows flows = link_flow::LinkFlows::fromEngine(*owned->engine);
    // Awaited here instead of returning the task: run gets flows by reference, and both flows and
    // the engine must stay in this frame until it ends.
    co_return co_await run(flows, std::move(data));
}

template <typename R>
std::function<QCoro::Task<R>(TypeData)> onOwnEngine(std::shared_ptr<Shared> shared, RunFlow<R> run)
{
    // Both captures are copied into the coroutine's parameters, so a running flow goes on even if
    // the LinkFlows it was started from is destroyed.
    return [shared, run](TypeData data) { return runOnOwnEngine<R>(shared, run, std::move(data)); };
}

EngineParts applicationParts()
{
    // Static, because parts carry only a raw pointer to it and may live on in a Shared after this
    // function returns.
    static KeychainSecretStore secrets;
    EngineParts parts;
    parts.servicesDb = [] { return serviceDb(); };
    parts.personalizeDb = [] { return personalizeDb(); };
    parts.network = [] { return network(); };
    parts.secrets = &secrets;
    return parts;
}

} // namespace

// Each call makes its own Shared, so a sealer is reused among the flows of one result, not between
// two results.
link_flow::LinkFlows windowFlows(EngineParts parts)
{
    auto shared = std::make_shared<Shared>();
    shared->parts = std::move(parts);
    using link_flow::LinkFlows;
    LinkFlows flows;
    // The result type is given explicitly because it cannot be deduced from a lambda passed as a
    // std::function.
    flows.mutualAuthentication = onOwnEngine<bool>(
        shared, [](LinkFlows& f, TypeData data) { return f.mutualAuthentication(std::move(data)); });
    flows.txDelegate = onOwnEngine<FlowResult>(
        shared, [](LinkFlows& f, TypeData data) { return f.txDelegate(std::move(data)); });
    flows.vumoTxDelegate = onOwnEngine<FlowResult>(
        shared, [](LinkFlows& f, TypeData data) { return f.vumoTxDelegate(std::move(data)); });
    flows.massVumoTxDelegate = onOwnEngine<FlowResult>(
        shared, [](LinkFlows& f, TypeData data) { return f.massVumoTxDelegate(std::move(data)); });
    flows.blockchainPaymentGateway = onOwnEngine<FlowResult>(
        shared, [](LinkFlows& f, TypeData data) { return f.blockchainPaymentGateway(std::move(data)); });
    return flows;
}

QCoro::Task<> openSendSheet(link_flow::SendSheetRequest request)
{
    // The sheet's own result (a hash, or a closing) is not the link's.
    [](link_flow::SendSheetRequest r) -> QCoro::Task<> {
        // A QCoro task starts at once and runs on when its Task object is dropped, so
        // openSendSheet() finishes without waiting for the sheet to close. The request is a
        // by-value parameter, not a capture, because the lambda object is gone after this
        // statement.
        co_await SendSheetModel::open(window_objects::overlay(), r.networkCoin, r.coin, r.keystore,
                                      r.recipient, r.amount);
    }(std::move(request));
    co_return;
}

link_wiring::LinkTargets windowLinkTargets()
{
    link_wiring::LinkTargets targets;
    targets.sendSheet = openSendSheet;
    targets.keystorePicker = [] { return KeystoreSelectorModel::open(window_objects::overlay()); };
    targets.flows = [] { return windowFlows(applicationParts()); };
    return targets;
}

} // namespace ext_wiring
