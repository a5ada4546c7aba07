#include "app/entry_points.h"

#include <memory>

#include <QCborValue>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <QCoro/QCoroTimer>

#include "app/app_background_support.h"
#include "app/app_config.h"
#include "app/app_settings.h"
#include "app/composition_root.h"
#include "app/display_metric_utils.h"
#include "app/engine_context.h"
#include "app/license_registry.h"
#include "app/main_material_app.h"
#include "app/method_channel.h"
#include "app/single_instance_guard.h"
#include "app/window_manager.h"
#include "network/api_list.h"
#include "network/http_overrides.h"
#include "network/user_agent.h"
#include "utils/log_excerpt.h"
#include "utils/log_print.h"
#include "widget/first_frame/first_frame_gate.h"
#include "widget/localization/app_localization.h"

namespace pexlo {
namespace {

thread_local QString t_instanceId;

// Starts the application element in the window manager's engine. The window
// comes first and shows its first frame; the application (controls, screens)
// is loaded into it on the next turn of the event loop after that frame. Its
// deep-link receiver (given its services by the composition root) takes its
// links from the deep-link watch; the window gets the state the start-up asked for.
QCoro::Task<> startUi()
{
    QQmlApplicationEngine* engine = WindowManager::qmlEngine();
    // The splash's steps, the screens' reloads and the headless engine wait until
    // the window has shown its first frame.
    FirstFrameGate::hold();
    const QPointer<QQuickWindow> window = engine ? MainMaterialApp::loadWindow(*engine) : nullptr;
    if (!window) {
        FirstFrameGate::open();
        throw std::runtime_error("The main window could not be loaded.");
    }
    WindowManager::attachWindow(window);
    FirstFrameGate::openAfterFirstFrame(window);
    co_await FirstFrameGate::passed();
    // Not inside the frame's own signal: the loading takes a while.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Closed meanwhile: the application is on its way out.
    if (!window)
        co_return;
    if (!MainMaterialApp::loadContent(*window))
        throw std::runtime_error("The main window could not be loaded.");
}

QString cborText(const QCborValue& value)
{
    return value.isString() ? value.toString() : value.toDiagnosticNotation();
}

} // namespace

ExitRequested::ExitRequested(int code) : std::runtime_error("exit " + std::to_string(code)), exitCode(code) {}

QString instanceId()
{
    return t_instanceId;
}

QString isolateBanner(const QString& prefix)
{
    QThread* thread = QThread::currentThread();
    const auto identity = qHash(reinterpret_cast<quintptr>(thread));
    return prefix + QStringLiteral("[") + thread->objectName() + QStringLiteral(":") +
           QString::number(identity) + QStringLiteral("]");
}

std::optional<QString> findScheme(const QStringList& args)
{
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    const QString& text = args.first();

    bool accepted = false;
    if (text.startsWith(QStringLiteral("type="))) {
        accepted = true; // a bare external-interface payload
    } else if (text.section(QLatin1Char(':'), 0, 0) == QStringLiteral("ruvelant") &&
               text.contains(QLatin1Char(':'))) {
        accepted = true; // the scheme, exactly as written
    } else if (text.startsWith(QStringLiteral("https://")) || text.startsWith(QStringLiteral("http://"))) {
        // The host as a URL parser reads it, so that a look-alike such as
        // "https://<host>.evil.example" or "https://<host>@evil.example" is refused.
        const QUrl url(text);
        const QString host = url.isValid() ? url.host() : QString();
        accepted =
            !host.isEmpty() && (host == AppSettings::walletHost() || host == AppSettings::deepLinkHost());
    }
    if (!accepted)
        return std::nullopt;
    logPrint(QStringLiteral("firstArg : ") + logExcerpt(text));
    return text;
}

void _deliverScheme(const QString& link)
{
    // Not waited for: the store finishes on its own.
    BackgroundSupport::pendingScheme(link);
}

QCoro::Task<> resetMainConfigs()
{
    co_await initConfig();
    co_await initUserAgent();
    co_await loadApiList();
    co_await BackgroundSupport::stopDeliverWatch();
    co_await DisplayMetricUtils::initDeviceStatusBarHeight();
    co_await DisplayMetricUtils::restoreAlwaysOnTop();
}

QCoro::Task<> main(QStringList args)
{
    // 1. Every HTTP client of the process is made under the application's configuration.
    AppHttpOverrides::install();
    // 2. The UI binding: the shell has made the GUI application object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("The window's engine needs a GUI application.");
    composition_root::wireProcess();
    // 3.
    printLine(isolateBanner(QStringLiteral("Main Isolate ")));
    // 4. Finishes at once.
    BackgroundSupport::initializeLocalStoreDb();
    // 5. The localisation facility reads the saved choice and the system's locale;
    // its catalogs serve the UI started in step 12.
    AppLocalization::instance();
    // 6.
    t_instanceId = QString::number(QDateTime::currentMSecsSinceEpoch());

    // 7. The desktop: window, single-instance guard, the link of the command line.
    WindowManager::ensureInitialized();
    if (co_await SingleInstanceGuard::run(args, t_instanceId) == SingleInstanceGuard::Outcome::SecondInstance)
        throw ExitRequested(0);
    SingleInstanceGuard::subscribeReader();
    if (const auto link = findScheme(args))
        _deliverScheme(*link);
    // Shown once the event loop runs; the start-up goes on meanwhile.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (WindowManager::isInitialized()) {
            WindowManager::show();
            WindowManager::focus();
        }
    });

    // 8. SQLite is linked into the application on Linux; nothing to locate.
    // 9.
    WindowManager::setMinimumSize(QSize(400, 600));
    // 10.
    co_await resetMainConfigs();
    // 11.
    LicenseRegistry::addLicense(QStringLiteral("Spoqa Han Sans"),
                                QStringLiteral("resources/licenses/SpoqaHanSansNeo-LICENSE"));
    // 12.
    co_await startUi();
}

QCoro::Task<> background()
{
    logPrint(isolateBanner(QStringLiteral("Background Isolate ")));
    co_await BackgroundSupport::initializeLocalStoreDb();

    // Installed before this engine's event loop runs, so calls the shell sent
    // meanwhile find it.
    const MethodChannel channel(AppSettings::backgroundChannelName());
    channel.setAsyncMethodCallHandler(&BackgroundSupport::handleBackgroundCall);

    const QCborValue tag = co_await channel.invokeMethod(QStringLiteral("getTag"));
    logPrint(QStringLiteral("getTag : ") + cborText(tag));
    co_await channel.invokeMethod(QStringLiteral("echo"), AppSettings::tag());
}

} // namespace pexlo
