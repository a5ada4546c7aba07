#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "app/engine_context.h"
#include "app/method_channel.h"
#include "runner/headless_engine.h"

// The shell's side of the two engines. It owns the window's engine context (the
// calling thread) with its foreground channel, starts the headless engine with its
// background channel, and keeps the pending deep links, in the order they came,
// until the application acknowledges each.
class PexloShell : public QObject {
    Q_OBJECT
public:
    explicit PexloShell(QObject* parent = nullptr);
    ~PexloShell() override;

    // The window's engine: current on the shell's thread from construction on.
    EngineContext& mainEngine() { return *m_mainEngine; }
    HeadlessEngine* backgroundEngine() { return m_backgroundEngine.get(); }

    // Starts the headless engine; later calls do nothing once its entry point is
    // running. A start whose run failed is tried again by the next call (the next
    // URL that arrives); the channel and the platform services are set up anew
    // either way.
    void startBackgroundEngine();

    // The desktop's URL route (D-Bus "Open"): starts the headless engine, then takes
    // each link in order through the command line's checks. Yields how many were
    // taken.
    int openUrls(const QStringList& links);

    // Shows, raises and focuses the main window (D-Bus "Activate", a second start).
    static void raiseMainWindow();

    // URL intake: a URL whose scheme is "ruvelant" or whose host is the wallet site
    // or the deep-link site waits behind the pending links; the oldest is sent as
    // "deliverScheme" to the headless engine, one at a time, the next once the
    // engine has acknowledged it. Yields whether it was taken: past
    // LocalStoreDb::maxPendingLinks pending links it is refused, and the deep-link
    // receiver tells the user.
    bool acceptUrl(const QUrl& url);
    static bool isAcceptedUrl(const QUrl& url);

    // The links not yet acknowledged, oldest first.
    const QStringList& pendingUrls() const { return m_pendingUrls; }

    // The text the shell answers "getTag" with.
    static QString tagText();

private:
    void handleForegroundCall(const MethodCall& call, const MethodResult& result);
    void handleBackgroundCall(const MethodCall& call, const MethodResult& result);
    void deliverPending();
    void onDeliverReply(quint64 delivery, const QString& delivered, const MethodResponse& reply);

    std::unique_ptr<EngineContext> m_mainEngine;
    std::unique_ptr<HeadlessEngine> m_backgroundEngine;
    bool m_isBackgroundStarted = false;
    std::optional<MethodChannel> m_foregroundChannel;
    std::optional<MethodChannel> m_backgroundChannel;
    QStringList m_pendingUrls;
    // The oldest pending link has been sent and its reply has not come yet; the
    // reply that counts is the one to the last sending.
    bool m_isDelivering = false;
    quint64 m_delivery = 0;
};
