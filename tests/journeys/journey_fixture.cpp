/*
 * Drives Pexlo's window as a user would, against a local network that runs as a child process. A
 * test starts the network first, because startPexlo() hands the path of its info file to the
 * application through the environment; it then runs the entry point, takes the first root window
 * and records the overlay's messages. The remaining helpers look items up by object name in the
 * tree of visible items, send mouse and key events, and poll with waitFor() until the window shows
 * the result. Helpers with ASSERT leave only themselves on failure, so a test checks
 * HasFatalFailure() before it goes on.
 */
#include "journey_fixture.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPalette>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include "app/app_config.h"
#include "app/entry_points.h"
#include "app/window_manager.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "database/services_db.h"
#include "runner/pexlo_shell.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace journeys {

namespace {

// Lists a parent before its children and siblings in childItems() order, without the root itself:
// a root with A (which holds A1) and B gives A, A1, B. findNow() walks this list backwards and
// coinRow() forwards, so the order decides which match wins.
QList<QQuickItem*> allItems(QQuickItem* root)
{
    QList<QQuickItem*> found;
    if (!root)
        return found;
    for (QQuickItem* child : root->childItems())
        found << child << allItems(child);
    return found;
}

// Visible all the way up: an item of a hidden page or closed sheet is not.
bool shown(QQuickItem* item)
{
    // Opacity has to be checked on each ancestor, since a child of a fully transparent parent
    // still reports its own opacity as 1.
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    return true;
}

// Blocks in a nested event loop until the reply has finished; a null body means GET, otherwise the
// body is posted. The HTTP status is not part of the result, and a reply without valid JSON comes
// back as an empty object.
QJsonValue fetch(const QNetworkRequest& request, const QByteArray* body)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = body ? manager.post(request, *body) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

// Runs the entry point and records how it ended.
struct MainState {
    // Set on success and on failure alike, so a waiter looks at error afterwards to tell the two
    // apart.
    bool done = false;
    QString error;
};
// Both parameters are taken by value so that they live in the coroutine's frame: the state stays
// valid even if startPexlo() has given up waiting and returned before the entry point ends.
QCoro::Task<> runMain(QStringList args, std::shared_ptr<MainState> state)
{
    try {
        co_await pexlo::main(std::move(args));
    } catch (const std::exception& e) {
        state->error = QString::fromUtf8(e.what());
    }
    state->done = true;
}

} // namespace

// Blocks until the child reports that it is ready, for at most 10 seconds to start and 60 more to
// get ready. Nothing is thrown when that fails; startLocalnet() checks ready() and prints the
// collected output.
Localnet::Localnet(bool ethereum)
{
    m_assetPath = m_folder.filePath(QStringLiteral("localnet_info.json"));
    // The last option pairs with stop(), which ends the child by closing its standard input.
    QStringList args{QStringLiteral("--asset"), m_assetPath, QStringLiteral("--stop-on-eof")};
    if (!ethereum)
        args << QStringLiteral("--no-ethereum");
    // With both channels merged, error messages also land in m_output and the ready line is found
    // whichever channel carries it.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(PEXLO_LOCALNET_BINARY), args);
    if (!m_process.waitForStarted(10000))
        return;
    QDeadlineTimer deadline(60000);
    while (!m_output.contains("pexlo-localnet: ready") && !deadline.hasExpired()) {
        // Short waits let the loop notice the deadline as well as a child that has died. A wait
        // that times out while the child still runs is no failure. The search covers all output so
        // far, so a ready line split over two reads is still found.
        if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
            break;
        m_output += m_process.readAll();
    }
    m_ready = m_output.contains("pexlo-localnet: ready");
    // The info file is read only after the ready line has been seen; without it m_asset is not
    // filled here.
    QFile file(m_assetPath);
    if (m_ready && file.open(QIODevice::ReadOnly))
        m_asset = QJsonDocument::fromJson(file.readAll()).object();
}

Localnet::~Localnet()
{
    stop();
}

// A missing group or key gives an empty string, because the JSON conversions fall back to empty
// values.
QString Localnet::url(const QString& group, const QString& key) const
{
    return m_asset.value(group).toObject().value(key).toString();
}

// May be called repeatedly: ServicesStop calls it in the middle of a test, then TearDown() and the
// destructor call it again, and a child that has ended returns at once. A running child gets 10
// seconds to end by itself after its input closes, and is killed after that.
void Localnet::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray Localnet::output()
{
    m_output += m_process.readAll();
    return m_output;
}

QJsonValue Localnet::rpc(const QString& url, const QString& method, const QJsonArray& params)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                                      {QStringLiteral("id"), 1},
                                                      {QStringLiteral("method"), method},
                                                      {QStringLiteral("params"), params}})
                                .toJson(QJsonDocument::Compact);
    // The whole reply is kept, so a caller can still read the error member when the call fails.
    // The returned value is undefined if the reply has no result.
    lastReply = fetch(request, &body).toObject();
    return lastReply.value(QStringLiteral("result"));
}

QJsonValue Localnet::getJson(const QString& url)
{
    return fetch(QNetworkRequest{QUrl(url)}, nullptr);
}

Journey::Journey() = default;
Journey::~Journey() = default;

void Journey::SetUp()
{
    // Qt requires the graphics API to be chosen before the first window is created, so this cannot
    // move into startPexlo() after the entry point. Software rendering lets grabWindow() work
    // without a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication::setPalette(QPalette(Qt::white));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    outputFolder = QStringLiteral(PEXLO_JOURNEY_OUTPUT) + QLatin1Char('/') + QString::fromUtf8(info->name());
    // Emptied first, so that pictures of an earlier run do not mix with those of this one.
    QDir(outputFolder).removeRecursively();
    QDir().mkpath(outputFolder);

    AppFilePickContext::setDesktopStandIn(AppFilePickContext::DesktopStandIn{
        .pickFile = [this](const QStringList& extensions) -> std::optional<QString> {
            pickerRequests << extensions;
            if (fileToPick.isEmpty())
                return std::nullopt;
            return fileToPick;
        },
        .startProgram =
            [this](const QString& program, const QStringList& arguments) {
                startedPrograms << (QStringList{program} + arguments);
            },
    });
}

void Journey::TearDown()
{
    // Comes first, while the window still exists and shows the state in which the test failed. A
    // test that failed before startPexlo() found its window gets no picture.
    if (HasFailure() && m_window)
        shoot(QStringLiteral("failure"));
    if (localnet)
        localnet->stop();
    AppFilePickContext::setDesktopStandIn(std::nullopt);
    // The shell and its engines end here, as at the end of Pexlo's main().
    shell.reset();
}

void Journey::startLocalnet(bool ethereum)
{
    localnet = std::make_unique<Localnet>(ethereum);
    ASSERT_TRUE(localnet->ready()) << localnet->output().toStdString();
}

// The environment, the settings and the language have to be in place before the entry point runs.
// On return the window is exposed and its toasts are being recorded.
void Journey::startPexlo(const QStringList& args)
{
    if (localnet)
        qputenv("PEXLO_LOCALNET_ASSET", QFile::encodeName(localnet->assetPath()));
    {
        QSettings settings;
        // Selects the network whose name also begins the database file's name; CorruptDatabase
        // builds its path from the same text.
        settings.setValue(QStringLiteral("network"), networkText(Network::LOCAL_NET));
        // PEXLO_JOURNEY_LOG=1 turns the application's log on (for a failing journey).
        if (qEnvironmentVariableIsSet("PEXLO_JOURNEY_LOG"))
            settings.setValue(QStringLiteral("log_print_main"), true);
        settings.sync();
    }
    // Tests compare texts such as "20,000 USD" literally, so the language must not depend on the
    // machine.
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));

    shell = std::make_unique<PexloShell>();
    auto state = std::make_shared<MainState>();
    m_main.emplace(runMain(args, state));
    // The entry point is a coroutine that needs a running event loop to get on, so it is polled
    // here rather than awaited. An exception ends it too, and the next check reports its message.
    ASSERT_TRUE(waitFor([&] { return state->done; }, 30000)) << "the entry point did not finish";
    ASSERT_TRUE(state->error.isEmpty()) << state->error.toStdString();
    shell->startBackgroundEngine();

    QQmlApplicationEngine* engine = WindowManager::qmlEngine();
    ASSERT_TRUE(engine && !engine->rootObjects().isEmpty());
    m_window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
    ASSERT_TRUE(m_window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));

    OverlayService& overlay = window_objects::overlay();
    // Changes of the overlay that repeat the last recorded text add nothing, so one toast that
    // signals several times counts once; the same text twice in a row also counts once, while A,
    // B, A gives three entries. Loading overlays are left out. toasts and toastKinds must grow
    // together, because sendThroughSheet() reads both at the same index.
    QObject::connect(&overlay, &OverlayService::overlayChanged, m_window, [this, &overlay] {
        if (overlay.visible() && overlay.kind() != OverlayService::Loading &&
            (toasts.isEmpty() || toasts.constLast() != overlay.text())) {
            toasts << overlay.text();
            toastKinds << int(overlay.kind());
        }
        // Links have their own list, whose indexes do not match those of toasts, so
        // sendThroughSheet() counts them separately.
        if (overlay.visible() && !overlay.linkUrl().isEmpty() &&
            (toastLinks.isEmpty() || toastLinks.constLast() != overlay.linkUrl()))
            toastLinks << overlay.linkUrl();
    });
}

QQuickItem* Journey::findNow(const QString& name, const QString& scope) const
{
    if (!m_window)
        return nullptr;
    QQuickItem* root = m_window->contentItem();
    if (!scope.isEmpty()) {
        // The scope is itself looked up as a visible item by name, and only its descendants are
        // searched. If it is not there the result is null, without falling back to the whole
        // window.
        root = findNow(scope);
        if (!root)
            return nullptr;
    }
    const QList<QQuickItem*> items = allItems(root);
    // The newest (last made) match: a sheet opened over a page wins.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if ((*it)->objectName() == name && shown(*it))
            return *it;
    return nullptr;
}

// Returns null when the time runs out. The plain pointer is good only until the item is destroyed,
// which can happen whenever events are processed again; tap() therefore holds it in a QPointer.
QQuickItem* Journey::find(const QString& name, int ms, const QString& scope)
{
    QQuickItem* found = nullptr;
    (void)waitFor([&] { return (found = findNow(name, scope)) != nullptr; }, ms);
    return found;
}

bool Journey::tap(const QString& name, int ms, const QString& scope)
{
    QPointer<QQuickItem> item = find(name, ms, scope);
    if (!item)
        return false;
    // Until the page or sheet has come to rest inside the window.
    const bool still = quick_find::waitInView(
        m_window,
        [&]() -> QQuickItem* {
            // A list rebuilt meanwhile made the item anew.
            if (!item)
                item = findNow(name, scope);
            return item;
        },
        ms);
    if (!still || !item)
        return false;
    // Taken only once the item is at rest, as the same point serves for the toast check and for
    // the click.
    const QPointF last = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // A toast over the spot, or its mask over the window, takes the tap (and goes
    // away): the user waits for it.
    (void)waitFor(
        [&] {
            // contains() expects the toast's own coordinates, so the point is mapped back from the
            // scene. The result of the wait is dropped: after 15 seconds the click is sent anyway,
            // and the caller's next check shows whether it worked.
            QQuickItem* toast = findNow(QStringLiteral("overlayToast"));
            return !findNow(QStringLiteral("overlayMask")) &&
                   (!toast || !toast->contains(toast->mapFromScene(last)));
        },
        15000);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, last.toPoint());
    // What the tap started (a push, a sheet) comes to rest.
    return quick_find::waitAtRest(m_window);
}

bool Journey::type(const QString& name, const QString& text)
{
    QQuickItem* field = find(name);
    if (!field)
        return false;
    // Key events go to the item with active focus. The text is typed at the cursor and nothing is
    // cleared first, and it has to be Latin-1, since other characters would turn into a zero key.
    field->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
    return quick_find::waitAtRest(m_window);
}

bool Journey::routeIs(const QString& route, int ms)
{
    return waitFor([&] { return window_objects::navigator().currentRoute() == route; }, ms);
}

bool Journey::waitFor(const std::function<bool()>& done, int ms)
{
    return waitUntil(done, ms);
}

void Journey::shoot(const QString& step)
{
    if (!m_window)
        return;
    // Waits for running animations, so that the picture shows the finished step.
    quick_find::waitAtRest(m_window);
    const QImage image = m_window->grabWindow();
    // The counter is padded to two digits so that the files sort in the order of the steps: with
    // m_shots at 0, the step "intro" gives 01_intro.png.
    const QString name = QStringLiteral("%1_%2.png").arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step);
    EXPECT_TRUE(!image.isNull() && image.save(QDir(outputFolder).filePath(name))) << name.toStdString();
}

// An absent item and an empty text both give an empty string, so a caller that must tell them
// apart uses find() first.
QString Journey::textOf(const QString& name, const QString& scope) const
{
    QQuickItem* item = findNow(name, scope);
    return item ? item->property("text").toString() : QString();
}

bool Journey::toastOnTop()
{
    QQuickItem* toast = findNow(QStringLiteral("overlayToast"));
    if (!toast)
        return false;
    // findNow() cannot tell whether something covers the toast, so the picture decides: a point 4
    // pixels below the middle of its top edge must be dark, with a lightness under 60 of 255. The
    // scene point is used directly as an image pixel, which holds at a device pixel ratio of 1.
    const QPointF middle = toast->mapToScene(QPointF(toast->width() / 2, 4));
    const QImage image = m_window->grabWindow();
    return !image.isNull() && image.pixelColor(middle.toPoint()).lightness() < 60;
}

// Searches everything recorded since startPexlo(), so a toast that has already gone still counts,
// and so does one from an earlier step.
bool Journey::toastShown(const QString& text, int ms)
{
    return waitFor(
        [&] {
            for (const QString& t : toasts)
                if (t.contains(text))
                    return true;
            return false;
        },
        ms);
}

// Starts at the intro page and ends on the wallet page. The key gets kPassword, which
// sendThroughSheet() later types to release a send.
void Journey::createKey(const QString& name)
{
    ASSERT_TRUE(routeIs(QStringLiteral("/intro"), 20000))
        << window_objects::navigator().currentRoute().toStdString();
    ASSERT_TRUE(tap(QStringLiteral("introNewCreate")));
    ASSERT_TRUE(routeIs(QStringLiteral("/join")));
    ASSERT_TRUE(tap(QStringLiteral("joinAgreeAllBox")));
    ASSERT_TRUE(tap(QStringLiteral("joinNext")));
    ASSERT_TRUE(type(QStringLiteral("joinNameInput"), name));
    ASSERT_TRUE(type(QStringLiteral("joinPasswordInput"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(type(QStringLiteral("joinConfirmationInput"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(tap(QStringLiteral("joinCreate")));
    // The backup's dialog says where the backup went and hands it to the mail
    // composer, which receives the file.
    ASSERT_TRUE(find(QStringLiteral("fileWrittenDialog"), 30000)) << describeWindow().toStdString();
    EXPECT_EQ(textOf(QStringLiteral("fileWrittenMessage")),
              AppLocalization::tr(QStringLiteral("backup_written_mail_offer")));
    const QString backup = textOf(QStringLiteral("fileWrittenPath"));
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("backup_"))) << backup.toStdString();
    EXPECT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    ASSERT_TRUE(tap(QStringLiteral("mailWrittenFile")));
    ASSERT_TRUE(waitFor([&] {
        return startedPrograms.contains(
            QStringList{QStringLiteral("xdg-email"), QStringLiteral("--attach"), backup});
    })) << ::testing::PrintToString(startedPrograms);
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main"), 30000))
        << window_objects::navigator().currentRoute().toStdString();
}

bool Journey::scrollTo(const QString& name)
{
    QQuickItem* item = find(name);
    if (!item)
        return false;
    QQuickItem* list = item->parentItem();
    while (list && !list->inherits("QQuickFlickable"))
        list = list->parentItem();
    // Without a scrolling ancestor there is nothing to move, which counts as success.
    if (!list)
        return true;
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    if (!content)
        return false;
    // Measured in the content's coordinates, so the value does not depend on how far the list is
    // scrolled now.
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal room = list->height() - item->height();
    // The lower bound of 0 matters for a list shorter than its view: a negative maximum would give
    // clamp() an upper limit below its lower one.
    const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
    // Centres the item as far as the ends allow. With a view of 600, content of 2000 and an item
    // of height 40 at 1000, room is 560 and contentY becomes 1000 - 280 = 720; an item at 100
    // would give -180 and is held at 0.
    list->setProperty("contentY", std::clamp<qreal>(top - room / 2, 0, most));
    return quick_find::waitAtRest(m_window);
}

// Matches by the currencyId property, because the object name carries only the row's index, which
// openCoinDetail() reads from it.
QQuickItem* Journey::coinRow(const QString& currencyId) const
{
    if (!m_window)
        return nullptr;
    for (QQuickItem* item : allItems(m_window->contentItem()))
        if (item->objectName().startsWith(QLatin1String("walletCoinRow_")) && shown(item) &&
            item->property("currencyId").toString() == currencyId)
            return item;
    return nullptr;
}

// Gives an empty string while the row or the text is missing, so tests can poll it during a
// rebuild of the list. Only the row has to be visible; the text item itself is not checked.
QString Journey::coinRowText(const QString& currencyId, const QString& prefix) const
{
    QQuickItem* row = coinRow(currencyId);
    if (!row)
        return QString();
    for (QQuickItem* item : allItems(row))
        if (item->objectName().startsWith(prefix))
            return item->property("text").toString();
    return QString();
}

// Meant for failure messages: the assertion macros evaluate what is streamed into them only when
// the check fails, so passing checks do not pay for the walk. Without a window it still gives the
// route and the toasts.
QString Journey::describeWindow() const
{
    QStringList lines;
    if (m_window)
        for (QQuickItem* item : allItems(m_window->contentItem()))
            if (!item->objectName().isEmpty() && shown(item))
                lines << item->objectName() + QStringLiteral(": ") + item->property("text").toString();
    lines << QStringLiteral("route: ") + window_objects::navigator().currentRoute();
    lines << QStringLiteral("toasts: ") + toasts.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n'));
}

void Journey::addAllCoins()
{
    ASSERT_TRUE(tap(QStringLiteral("walletEditButton")));
    ASSERT_TRUE(find(QStringLiteral("walletCoinOrderEdit")));
    // The first number in the name is the list, 0 for selected and 1 for unselected, and the
    // second is the place in it. Tapping place 0 over and over empties the unselected list, as the
    // next tile moves up.
    const QString firstUnselected = QStringLiteral("walletOrderTile_1_0");
    ASSERT_TRUE(find(firstUnselected)) << describeWindow().toStdString();
    // Each tap moves the tile into the selected list.
    const auto selected = [&] {
        int count = 0;
        for (QQuickItem* item : allItems(m_window->contentItem()))
            if (item->objectName().startsWith(QLatin1String("walletOrderTile_0_")) && shown(item))
                ++count;
        return count;
    };
    int moved = 0;
    // The limit of 20 keeps the loop from running on if the unselected list never empties.
    while (findNow(firstUnselected) && moved < 20) {
        const int before = selected();
        ASSERT_TRUE(tap(firstUnselected));
        ++moved;
        // The count must rise before the next round, for example from 1 to 2; otherwise the next
        // tap could hit the tile that is still on its way.
        ASSERT_TRUE(waitFor([&] { return selected() > before; })) << describeWindow().toStdString();
    }
    shoot(QStringLiteral("coin_editor"));
    ASSERT_TRUE(tap(QStringLiteral("walletOrderSave")));
    ASSERT_TRUE(waitFor([&] { return !findNow(QStringLiteral("walletCoinOrderEdit")); }));
}

void Journey::openCoinDetail(const QString& currencyId)
{
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main")));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = coinRow(currencyId)) != nullptr; })) << currencyId.toStdString();
    // Everything after the first underscore: "walletCoinRow_2" gives "2", and the line below
    // becomes "walletKeystoreLine_2_0", the row's first key.
    const QString index = row->objectName().section(QLatin1Char('_'), 1);
    const QString line = QStringLiteral("walletKeystoreLine_") + index + QStringLiteral("_0");
    if (!row->property("expanded").toBool())
        ASSERT_TRUE(tap(QStringLiteral("walletCoinHeader_") + index));
    // The row opens with an animation; its keystore lines take taps once it is open.
    ASSERT_TRUE(waitFor([&] {
        // Looked up anew on each poll, since the list may replace the row while it opens.
        QPointer<QQuickItem> current = coinRow(currencyId);
        return current && current->property("expanded").toBool() &&
               current->property("progress").toDouble() == 1.0;
    })) << describeWindow().toStdString();
    ASSERT_TRUE(tap(line)) << describeWindow().toStdString();
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_detail")));
    ASSERT_TRUE(find(QStringLiteral("walletDetailSend")));
}

// Fills the result step by step, so an early return leaves the later fields empty. It returns a
// value, which rules out ASSERT, so missing sheets are reported with ADD_FAILURE and an early
// return. A send that went through has a hash; one that failed has an error.
Journey::SendResult Journey::sendThroughSheet(const QString& recipient, const QString& amount, int feeIndex,
                                              const QString& shotPrefix,
                                              const std::function<void()>& beforeSend)
{
    SendResult result;
    const qsizetype toastsBefore = toasts.size();
    // The send button takes taps once the detail has loaded its balance.
    EXPECT_TRUE(waitFor([&] {
        QQuickItem* button = findNow(QStringLiteral("walletDetailSend"));
        return button && button->property("enabledTap").toBool();
    }));
    EXPECT_TRUE(tap(QStringLiteral("walletDetailSend")));
    if (!find(QStringLiteral("sendSheet"))) {
        ADD_FAILURE() << "no send sheet\n" << describeWindow().toStdString();
        return result;
    }
    EXPECT_TRUE(type(QStringLiteral("input_address"), recipient));
    EXPECT_TRUE(type(QStringLiteral("input_amount"), amount));
    // The fee options come from the chain's services.
    QQuickItem* feeBox = find(QStringLiteral("feeBox"));
    // The option at feeIndex exists only once count is greater than it: index 0 needs at least one
    // option.
    EXPECT_TRUE(feeBox && waitFor([&] { return feeBox->property("count").toInt() > feeIndex; }))
        << describeWindow().toStdString();
    EXPECT_TRUE(tap(QStringLiteral("feeBox")));
    EXPECT_TRUE(tap(QStringLiteral("feeOption") + QString::number(feeIndex)));
    EXPECT_TRUE(waitFor([&] { return feeBox->property("currentIndex").toInt() == feeIndex; }));
    if (!shotPrefix.isEmpty())
        shoot(shotPrefix + QStringLiteral("send_sheet"));
    EXPECT_TRUE(waitFor([&] {
        QQuickItem* button = findNow(QStringLiteral("sendButton"));
        return button && button->property("enabledTap").toBool();
    })) << describeWindow().toStdString();
    result.sheetFee = textOf(QStringLiteral("selectedFeeTotal"));
    // Runs with the sheet complete and its button enabled, so ServicesStop can take the network
    // away at the last moment before the send.
    if (beforeSend)
        beforeSend();
    const qsizetype linksBefore = toastLinks.size();
    EXPECT_TRUE(tap(QStringLiteral("sendButton")));

    if (!find(QStringLiteral("summarySheet"), 30000)) {
        ADD_FAILURE() << "no summary\n" << describeWindow().toStdString();
        return result;
    }
    result.amount = textOf(QStringLiteral("summaryAmount"));
    result.fee = textOf(QStringLiteral("summaryFee"));
    if (!shotPrefix.isEmpty())
        shoot(shotPrefix + QStringLiteral("summary"));
    EXPECT_TRUE(tap(QStringLiteral("summaryOk")));

    if (!find(QStringLiteral("passwordSheet"), 30000)) {
        ADD_FAILURE() << "no password sheet\n" << describeWindow().toStdString();
        return result;
    }
    EXPECT_TRUE(type(QStringLiteral("passwordField"), QString::fromLatin1(kPassword)));
    if (!shotPrefix.isEmpty())
        shoot(shotPrefix + QStringLiteral("password"));
    EXPECT_TRUE(tap(QStringLiteral("enterButton")));

    // The toast says "Sent" with its explorer link, which names the hash (the sheet
    // then closes), or the failure.
    const QString sentPrefix =
        AppLocalization::tr(QStringLiteral("wallet_send_sent")).section(QLatin1Char('{'), 0, 0);
    // Polled until it finds an outcome, and keeps the first matching toast of each kind. Toasts
    // from before this call are skipped by starting at toastsBefore. Success needs the text up to
    // the translation's placeholder as well as a new link; the hash is the link's last part, so a
    // link ending in "/tx/0xab" gives "0xab".
    const auto outcome = [&] {
        for (qsizetype i = toastsBefore; i < toasts.size(); ++i) {
            // (Other screens show success toasts too, such as "Loaded".)
            if (toastKinds.at(i) == OverlayService::Success && result.sent.isEmpty() &&
                toasts.at(i).startsWith(sentPrefix))
                result.sent = toasts.at(i);
            if (toastKinds.at(i) == OverlayService::Error && result.error.isEmpty())
                result.error = toasts.at(i);
        }
        if (!result.sent.isEmpty() && toastLinks.size() > linksBefore)
            result.hash = toastLinks.constLast().section(QLatin1Char('/'), -1);
        return !result.hash.isEmpty() || !result.error.isEmpty();
    };
    EXPECT_TRUE(waitFor(outcome, 30000)) << describeWindow().toStdString();
    // Readable over the sheet that is still open.
    EXPECT_TRUE(waitFor([&] { return toastOnTop(); })) << "the toast lies under the sheet";
    if (!shotPrefix.isEmpty())
        shoot(shotPrefix + (result.hash.isEmpty() ? QStringLiteral("failed") : QStringLiteral("sent")));
    // After a failure the sheet is still open, and the caller has to close it, as ServicesStop
    // does.
    if (result.hash.isEmpty())
        return result;
    EXPECT_TRUE(waitFor([&] { return !findNow(QStringLiteral("sendSheet")); }, 10000));
    if (QQuickItem* sheet = findNow(QStringLiteral("sendSheet"))) {
        ADD_FAILURE() << "closed " << sheet->property("_closed").toBool() << " requests "
                      << window_objects::overlay().openRequests().size();
        // Adds to the failure message whether the sheet's own objects still report work in
        // progress.
        for (QObject* child : sheet->findChildren<QObject*>())
            if (QByteArray(child->metaObject()->className()).contains("SendSheet"))
                ADD_FAILURE() << child->metaObject()->className() << " busy "
                              << child->property("busy").toBool();
    }
    return result;
}

// Reads the first stored key straight from the database, not from the window, and gives an empty
// result if there is none.
WalletAddresses Journey::walletAddresses() const
{
    const QList<KeystoreData> rows = runTask(serviceDb()->allKeystoreList().get());
    if (rows.isEmpty())
        return {};
    const ruv_keystore::Keystore keystore =
        ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(rows.first().body.toUtf8()).object());
    // The values are assigned by position, so their order must follow that of the members of
    // WalletAddresses.
    return {keystore.pubHash(), keystore.getRuvId(), keystore.getEthereum(), keystore.getBitcoin(false)};
}

// Keeps only digits and dots, so "20,000 USD" becomes "20000" and "0.5" stays as it is. A minus
// sign is dropped as well, and the text must use the dot as its decimal separator, as the English
// locale set in startPexlo() does.
QString plainNumber(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.isDigit() || c == QLatin1Char('.'))
            out += c;
    return out;
}

} // namespace journeys
