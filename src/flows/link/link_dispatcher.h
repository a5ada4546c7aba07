#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "data/coin_service_info.h"
#include "extinterface/ext_engine.h"
#include "extinterface/ext_records.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/utils/big_int.h"

class ServicesDb;

// The URL interceptor: every text that reaches the wallet as a link (a deep link
// from another program or a second start, a QR text, a page's navigation) comes
// here. It decides whether the wallet handles the text itself (true: the caller
// must not load it) or not (false), opens the send sheet for payment links,
// starts the external-interface flows and shows their outcome.
namespace link_flow {

// What the send sheet opens with for a link.
struct SendSheetRequest {
    CoinServiceInfo networkCoin; // the chain's native coin; empty for an unknown chain
    CoinServiceInfo coin;        // the coin to send
    ruv_keystore::Keystore keystore;
    QString recipient;
    // The amount in coin units as exact plain decimal text ("1.123456789012345678"):
    // every digit the link names, never rounded through a floating-point value.
    QString amount = QStringLiteral("0");
};

// What the interceptor does on screen. The application wires the window, the
// sheets and the overlay; tests give recorders. Texts are shown as plain text.
struct LinkActions {
    // Brings the wallet's window in front (always-on-top state unchanged).
    std::function<QCoro::Task<>()> raiseWindow;
    // Shows the send sheet; completes once it is shown (not when it closes).
    std::function<QCoro::Task<>(SendSheetRequest request)> openSendSheet;
    // Before a link opens a sheet (the send sheet, a service's flow): completes
    // once no sheet is open, so that two never stack; false when the user is in
    // the middle of a send, and the link is refused with the toast
    // "link_refused_during_send". Unset: always true at once.
    std::function<QCoro::Task<bool>()> awaitSheetTurn;
    // A plain toast; completes when it has gone.
    std::function<QCoro::Task<>(QString text, int durationMs)> showToast;
    std::function<void(QString text, int durationMs)> showSuccess;
    std::function<void(QString text, int durationMs)> showError;
    // Catalog look-up (the key itself when unset).
    std::function<QString(const QString& key)> translate;
};

// The external-interface flows the interceptor starts, one per kind.
struct LinkFlows {
    // "cc"/"ma": true when the login completed.
    std::function<QCoro::Task<bool>(extinterface::TypeData)> mutualAuthentication;
    std::function<QCoro::Task<extinterface::FlowResult>(extinterface::TypeData)> txDelegate;
    std::function<QCoro::Task<extinterface::FlowResult>(extinterface::TypeData)> vumoTxDelegate;
    std::function<QCoro::Task<extinterface::FlowResult>(extinterface::TypeData)> massVumoTxDelegate;
    std::function<QCoro::Task<extinterface::FlowResult>(extinterface::TypeData)> blockchainPaymentGateway;

    // The flows of an engine, which must outlive the dispatcher.
    static LinkFlows fromEngine(extinterface::ExternalInterfaceEngine& engine);
};

struct LinkServices {
    // The services database of the network selected now, asked for at each link:
    // a network switch inside one run gives the next link the new network's.
    std::function<std::shared_ptr<ServicesDb>()> servicesDb;
    // The maker's wallet site and deep-link site hosts ("wallet.example").
    std::function<QString()> walletHost;
    std::function<QString()> deepLinkHost;
    LinkActions actions;
    LinkFlows flows;
};

class LinkDispatcher {
public:
    explicit LinkDispatcher(LinkServices services);
    ~LinkDispatcher();
    LinkDispatcher(const LinkDispatcher&) = delete;
    LinkDispatcher& operator=(const LinkDispatcher&) = delete;

    // The interceptor. Fails (an exception whose text the caller shows) on a text
    // that is no URI, a payload whose JSON does not decode, a share link without
    // "wid" or "t", a failed send-sheet opening and a failed payment gateway.
    // Every call waits in one queue: links are handled one at a time, in order.
    // Past LinkQueue::maxLinks waiting, a link is refused (yields true: not to be
    // loaded) with the toast "links_refused_too_many".
    QCoro::Task<bool> urlInterceptor(std::optional<QString> text);

    // Opens the send sheet for a currency id, a recipient and an amount in the
    // coin's smallest unit. Fails when the coin or a keystore is not stored;
    // refused as a link is when the queue is full.
    QCoro::Task<> openSendBottomSheet(QString currencyId, QString recipient, ruv_web3::BigInt value);
    // The toast "not_supported" for 1 s.
    QCoro::Task<> notSupportedFunction();
    // A plain toast for 1 s.
    void showToast(const QString& text);
    // Links waiting in the queue or running (re-fed targets included).
    int pendingLinks() const;

    // How deep re-fed links may nest: a deep-link-site link re-fed from a re-fed
    // link is refused, so no text can loop.
    static constexpr int kMaxNesting = 1;

    struct Impl;

private:
    // Shared with the work that runs on without being awaited, so that it may
    // outlive the dispatcher.
    std::shared_ptr<Impl> d;
};

} // namespace link_flow
