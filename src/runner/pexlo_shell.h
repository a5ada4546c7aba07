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
// background channel, and keeps the single pending deep link until the
// application acknowledges it.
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
    // or the deep-link site becomes the pending link (replacing an older one) and
    // is sent as "deliverScheme" to the headless engine. Yields whether it was taken.
    bool acceptUrl(const QUrl& url);
    static bool isAcceptedUrl(const QUrl& url);

    const std::optional<QString>& pendingUrl() const { return m_pendingUrl; }

    // The text the shell answers "getTag" with.
    static QString tagText();

private:
    void handleForegroundCall(const MethodCall& call, const MethodResult& result);
    void handleBackgroundCall(const MethodCall& call, const MethodResult& result);
    void deliverPending();
    void onDeliverReply(const QString& delivered, const MethodResponse& reply);

    std::unique_ptr<EngineContext> m_mainEngine;
    std::unique_ptr<HeadlessEngine> m_backgroundEngine;
    bool m_isBackgroundStarted = false;
    std::optional<MethodChannel> m_foregroundChannel;
    std::optional<MethodChannel> m_backgroundChannel;
    std::optional<QString> m_pendingUrl;
};
