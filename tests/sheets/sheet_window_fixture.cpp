/*
 * Drives QML sheets in a real window for tests: SheetWindow loads a host page into its own engine,
 * then finds items in it, sends mouse and key events and waits for the window to settle. A click
 * records the popups shown just before it and waitClosed() reads that record, so the click has to
 * come first. SheetDatabases keeps two databases in a temporary folder and can supply the window's
 * sheet services; the window holds only a reference to it, so it must outlive every use of those
 * services. MemorySecureStorage works apart from both and keeps its entries in a map.
 */
#include "sheet_window_fixture.h"

#include <stdexcept>

#include <QDir>
#include <QTest>

#include <QCoro/QCoroTimer>

#include "app/composition_root.h"
#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/task_helpers.h"
#include "keystore_files/keystore_files_fixture.h"
#include "widget/overlay/overlay_service.h"

namespace sheets_test {

namespace {
const QByteArray kHostQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0
import "qrc:/qml/widget/overlay"
ApplicationWindow {
    width: 440
    height: 780
    visible: true
    color: AppTheme.backgroundColor
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primaryColor
    Material.accent: AppTheme.dark ? AppColors.themeColorDark(400) : AppColors.primaryColor
    Material.background: AppTheme.backgroundColor
    Material.foreground: AppTheme.textTheme.body1.color
    OverlayHost { anchors.fill: parent }
}
)";

} // namespace

SheetWindow::SheetWindow()
{
    // The bundled font, as the application loads it before its screens.
    MainMaterialApp::instance().loadFonts();
    // Loading creates the window and evaluates its bindings, so the engine's objects are attached
    // first.
    composition_root::attachWindowObjects(m_engine);
    m_engine.loadData(kHostQml, QUrl(QStringLiteral("qrc:/tests/SheetHost.qml")));
    // A QML error does not make loadData() throw; it leaves no root object, and first() on the
    // empty list would be invalid.
    if (m_engine.rootObjects().isEmpty())
        throw std::runtime_error("sheet host did not load");
    m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
    if (!QTest::qWaitForWindowExposed(m_window))
        throw std::runtime_error("sheet host window not exposed");
}

SheetWindow::SheetWindow(const SheetDatabases& databases) : SheetWindow()
{
    // The lambda asks the databases anew at each call and captures them by reference, not by copy.
    widgets().walletSheets = [&databases] { return databases.services(); };
}

ScreenServices& SheetWindow::services()
{
    return ScreenServices::of(m_engine);
}

WidgetServices& SheetWindow::widgets()
{
    return WidgetServices::of(m_engine);
}

// The engine is a member and is destroyed after this body, so the window still exists while the
// remaining overlays close and their transitions end.
SheetWindow::~SheetWindow()
{
    OverlayService& overlay = window_objects::overlay();
    for (int id : overlay.openRequests())
        overlay.close(id);
    quick_find::waitAtRest(m_window);
}

QQuickItem* SheetWindow::find(const QString& objectName, int ms) const
{
    QQuickItem* found = nullptr;
    waitUntil(
        [&] {
            found = quick_find::findItem(m_window->contentItem(), objectName);
            if (!found)
                found = quick_find::findItem(m_window->contentItem()->parentItem(), objectName);
            return found != nullptr;
        },
        ms);
    // On a timeout the result is null and there is nothing to wait for.
    if (found)
        quick_find::waitAtRest(m_window); // the sheet's or page's opening transition
    return found;
}

void SheetWindow::waitClosed() const
{
    // A sheet or page shown at the last click, or the last one asked to close, has gone.
    const bool closed = waitUntil([&] {
        // One popup gone is enough: with a page and a sheet recorded, closing the sheet ends the
        // wait while the page stays. A destroyed popup counts too, as its QPointer turns null.
        for (const QPointer<QObject>& popup : m_shownAtClick)
            if (!popup || !popup->property("visible").toBool())
                return true;
        return m_shownAtClick.isEmpty();
    });
    if (!closed)
        ADD_FAILURE() << "no sheet closed";
    quick_find::waitAtRest(m_window);
}

void SheetWindow::click(QQuickItem* item)
{
    // Taken before the mouse event, because the click itself may close the sheet that waitClosed()
    // has to miss.
    m_shownAtClick = quick_find::shownPopups(m_window);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    quick_find::waitAtRest(m_window);
}

void SheetWindow::type(QQuickItem* field, const QString& text) const
{
    field->forceActiveFocus();
    for (const QChar ch : text) {
        // 'b' gives Key_A + 1, which is Key_B, and '7' gives Key_0 + 7. Other characters have no
        // key here and reach the field through the event's text, which also carries the letter
        // case.
        const Qt::Key key = ch.isDigit() ? Qt::Key(Qt::Key_0 + ch.digitValue())
                            : ch.isLetter() && ch.unicode() < 128
                                ? Qt::Key(Qt::Key_A + (ch.toUpper().unicode() - 'A'))
                                : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_window, key, QString(ch), Qt::NoModifier);
    }
    quick_find::waitAtRest(m_window);
}

void SheetWindow::shoot(const QString& name) const
{
    const QString folder = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    quick_find::waitAtRest(m_window); // the sheet's slide-in
    m_window->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The folder is declared before the databases, so its path exists when they are built.
SheetDatabases::SheetDatabases()
    : servicesDb(std::make_shared<ServicesDb>(Network::MAIN_NET, folder.path())),
      personalizeDb(std::make_shared<PersonalizeDb>(Network::MAIN_NET, folder.path()))
{
}

WalletSheetServices SheetDatabases::services() const
{
    WalletSheetServices services;
    services.overlay = &window_objects::overlay();
    services.servicesDb = servicesDb;
    services.personalizeDb = personalizeDb;
    services.mainnet = true;
    return services;
}

void SheetDatabases::addKeystore(int n, const QString& password, const QString& name, qint64 priority)
{
    const ruv_keystore::Keystore keystore =
        keystore_files_test::makeKeystore(keystore_files_test::privateKey(n), password, name);
    KeystoreData row;
    row.pubHash = keystore.pubHash();
    row.priority = priority;
    row.body = keystore.toJson().toJsonText();
    runTask(servicesDb->insertOnConflictUpdate(servicesDb->keystore(), row));
}

void SheetDatabases::addAddress(const QString& netCcyId, const QString& recipient, const QString& name,
                                qint64 ageSeconds, std::optional<qint64> favorite,
                                std::optional<qint64> useCount)
{
    // Ages count back from a fixed moment, so the order of rows does not depend on the clock: an
    // age of 60 gives 1759999940, older than an age of 0.
    AddressBookData row{.netCcyId = netCcyId,
                        .recipient = recipient,
                        .name = name,
                        .useCount = useCount,
                        .updateDt = QDateTime::fromSecsSinceEpoch(1760000000 - ageSeconds),
                        .favorite = favorite,
                        .body = QStringLiteral("{}")};
    runTask(personalizeDb->insertOnConflictUpdate(personalizeDb->addressBook(), row));
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    // The sleep returns to the event loop, so a test can clear the flag meanwhile. `failing` and
    // the entries are looked at only after the hold, so changes made during it count.
    while (holdReads)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (failing)
        throw std::runtime_error("secure storage read failed");
    co_return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    // Thrown before the insert, so a failed write leaves the entries as they were.
    if (failing)
        throw std::runtime_error("secure storage write failed");
    entries.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    entries.remove(key);
    co_return;
}

} // namespace sheets_test
