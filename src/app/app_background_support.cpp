#include "app/app_background_support.h"

#include <QPointer>

#include "app/app_settings.h"
#include "app/engine_context.h"
#include "app/entry_points.h"
#include "app/polling_file_watcher.h"
#include "database/local_store_db.h"
#include "utils/log_excerpt.h"
#include "utils/log_print.h"
#include "widget/scheme_handleable_widget.h"

namespace {

struct State {
    std::shared_ptr<LocalStoreDb> localStoreDb;
    bool isDeliverWatch = false;
    BackgroundSupport::Receiver deliverSchemeWatcher;
    // The polling watcher of the local store file; it is the subscription too:
    // destroying it ends both.
    std::unique_ptr<PollingFileWatcher> watchDeliverSchemeEvent;
    // Bumped by every watchDeliverScheme call; a call that finds it changed after
    // a wait leaves the watch to the later call.
    quint64 generation = 0;
    // The stored links are being taken; another change came meanwhile.
    bool isTaking = false;
    bool takeAgain = false;
};

thread_local State* t_state = nullptr;

State& state()
{
    if (!t_state) {
        t_state = new State;
        EngineContext::addReleaseStep([] {
            delete t_state;
            t_state = nullptr;
        });
    }
    return *t_state;
}

QString cborText(const QCborValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    return value.toDiagnosticNotation();
}

void deliver(const BackgroundSupport::Receiver& receiver, const QString& link)
{
    if (receiver)
        receiver(link);
}

// Hands every pending link to the receiver, oldest first, then tells of the links
// refused. One run at a time: a call while one runs makes that run go round again,
// so that no two runs hand links on interleaved.
QCoro::Task<> takePendingLinks()
{
    if (state().isTaking) {
        state().takeAgain = true;
        co_return;
    }
    state().isTaking = true;
    struct Done {
        ~Done()
        {
            if (t_state)
                t_state->isTaking = false;
        }
    } done;
    do {
        state().takeAgain = false;
        while (const auto link = co_await BackgroundSupport::takeDeliverScheme())
            deliver(state().deliverSchemeWatcher, *link);
        if (auto db = state().localStoreDb)
            if (const int refused = co_await db->takeRefusedSchemes(); refused > 0)
                SchemeHandleableWidget::refuse(refused);
    } while (state().takeAgain);
}

QCoro::Task<> onLocalStoreChanged()
{
    try {
        co_await takePendingLinks();
    } catch (const std::exception& e) {
        // This change is dropped; later changes are handled as usual.
        logPrint(QStringLiteral("[deliverScheme] ") + QString::fromUtf8(e.what()));
    }
}

// A link argument: absent (null) or a text; anything else is refused.
std::optional<QString> optionalText(const QCborValue& value, const char* what)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw PlatformException(QStringLiteral("invalid_argument"),
                                QString::fromLatin1(what) + QStringLiteral(" must be a text"),
                                QCborValue(nullptr));
    return value.toString();
}

} // namespace

QCoro::Task<> BackgroundSupport::initializeLocalStoreDb()
{
    State& s = state();
    if (!s.localStoreDb)
        s.localStoreDb = std::make_shared<LocalStoreDb>();
    co_return;
}

LocalStoreDb* BackgroundSupport::localStoreDb()
{
    return t_state ? t_state->localStoreDb.get() : nullptr;
}

QCoro::Task<qint64> BackgroundSupport::pendingScheme(std::optional<QString> link)
{
    auto db = state().localStoreDb;
    if (!link || !db)
        co_return 0;
    co_return co_await db->queueDeliverScheme(*link);
}

QCoro::Task<std::optional<QString>> BackgroundSupport::takeDeliverScheme()
{
    auto db = state().localStoreDb;
    if (!db)
        co_return std::nullopt;
    co_return co_await db->takeDeliverScheme().getSingleOrNull();
}

QCoro::Task<> BackgroundSupport::closeDeliverScheme()
{
    if (t_state)
        t_state->watchDeliverSchemeEvent.reset();
    co_return;
}

QCoro::Task<> BackgroundSupport::watchDeliverScheme(Receiver receiver)
{
    State& s = state();
    const quint64 generation = ++s.generation;
    co_await closeDeliverScheme();
    s.deliverSchemeWatcher = receiver;
    if (!receiver || !s.isDeliverWatch)
        co_return;

    auto watcher = std::make_unique<PollingFileWatcher>(getLocalStoreFile(), 100);
    watcher->start(); // changes from here on are seen at the next poll

    co_await takePendingLinks();
    if (generation != state().generation)
        co_return; // a later call owns the watch now

    QObject::connect(watcher.get(), &PollingFileWatcher::changed, watcher.get(),
                     [](PollingFileWatcher::ChangeType type) {
                         if (type == PollingFileWatcher::ChangeType::Modified)
                             onLocalStoreChanged(); // runs on; its failures are logged
                     });
    state().watchDeliverSchemeEvent = std::move(watcher);
}

QCoro::Task<> BackgroundSupport::startDeliverWatch()
{
    State& s = state();
    s.isDeliverWatch = true;
    co_await watchDeliverScheme(s.deliverSchemeWatcher);
    // Asks the shell to send a link it still holds; the answer itself is not used.
    co_await MethodChannel(AppSettings::foregroundChannelName())
        .invokeMethod(QStringLiteral("pendingDeliverScheme"));
}

QCoro::Task<> BackgroundSupport::stopDeliverWatch()
{
    State& s = state();
    s.isDeliverWatch = false;
    co_await watchDeliverScheme(s.deliverSchemeWatcher);
}

void BackgroundSupport::connectReceiver(DeepLinkServices& services)
{
    services.onSetUp = [](std::function<void(QString)> receiver) {
        // The watch is off while the start-up runs; this records the receiver.
        watchDeliverScheme([receiver](const QString& link) { receiver(link); });
    };
    services.onRemoved = [] { closeDeliverScheme(); };
}

bool BackgroundSupport::isDeliverWatch()
{
    return t_state && t_state->isDeliverWatch;
}

bool BackgroundSupport::isWatching()
{
    return t_state && t_state->watchDeliverSchemeEvent;
}

QCoro::Task<QCborValue> BackgroundSupport::handleBackgroundCall(MethodCall call)
{
    logPrint(pexlo::isolateBanner(QStringLiteral("Isolate ")));
    logPrint(QStringLiteral("Background Channel : [") + call.method + QStringLiteral("] ") +
             logExcerpt(cborText(call.arguments)));
    if (call.method == QStringLiteral("initialize"))
        co_return QCborValue(true);
    if (call.method == QStringLiteral("pushToken")) {
        const auto token = optionalText(call.arguments, "pushToken");
        auto db = state().localStoreDb;
        if (token && db)
            co_await db->setPushToken(*token);
        co_return QCborValue(true);
    }
    if (call.method == QStringLiteral("deliverScheme")) {
        co_await pendingScheme(optionalText(call.arguments, "deliverScheme"));
        co_return QCborValue(true);
    }
    co_return QCborValue(nullptr);
}
