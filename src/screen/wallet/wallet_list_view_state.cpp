/*
 * Serves the wallet list's controls: the expanded row, the filter, the notice count, the coin
 * order editor, settings and QR reading. Methods such as toggleRow return at once while their work
 * runs in a coroutine under runLogged, which logs what it throws. The expanded row makes a round
 * trip: toggleRow writes it to the memory database, and the watch set up by start() brings it back
 * as the selected index. Both QR roads hand their text to storePendingLink. Coroutines that go on
 * after an await use local copies of the services and test a QPointer before using the object.
 */
#include "screen/wallet/wallet_list_view_state.h"

#include <QPointer>
#include <QUrl>

#include "database/memory_db.h"
#include "screen/screen_services.h"
#include "screen/wallet/wallet_state_texts.h"
#include "utils/end_with_checker.h"
#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"
#include "widget/qr/qr_camera.h"
#include "widget/qr/qr_file_reader.h"

namespace {

using wallet_state_texts::catalog;
using wallet_state_texts::failureText;

// Started and not awaited; a failure is logged only.
template <typename Work> QCoro::Task<> runLogged(QPointer<WalletListViewState> self, Work work, QString what)
{
    if (!self)
        co_return;
    try {
        // `work` is a parameter, so it lives in this coroutine's frame, and captures such as
        // toggleRow's index stay valid until the awaited work ends.
        co_await work(self.data());
    } catch (const std::exception& e) {
        logPrint(what + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logPrint(what + QStringLiteral(" failed"));
    }
}

} // namespace

// Used twice by readQrImage: handed to the file dialog and then checked against the path it
// returns.
QStringList WalletListViewState::qrImageExtensions()
{
    return {QStringLiteral(".jpg"), QStringLiteral(".jpe"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
            QStringLiteral(".gif")};
}

// 0 and negative counts give a single space, 99 gives "99" and 100 gives "99+".
QString WalletListViewState::badgeTextFor(int count)
{
    if (count <= 0)
        return QStringLiteral(" ");
    if (count < 100)
        return QString::number(count);
    return QStringLiteral("99+");
}

// No value and text that is not a decimal number both give -1, the index for no expanded row; "3"
// gives 3.
int WalletListViewState::parseSelectedIndex(const std::optional<QString>& value)
{
    bool ok = false;
    const int index = value.value_or(QStringLiteral("-1")).toInt(&ok, 10);
    return ok ? index : -1;
}

WalletListViewState::WalletListViewState(QObject* parent) : QObject(parent) {}

WalletListViewState::WalletListViewState(WalletHomeServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    start();
}

WalletListViewState::~WalletListViewState() = default;

void WalletListViewState::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::walletHome))
        m_services = std::move(*services);
    start();
}

void WalletListViewState::start()
{
    // The watch and the notice count are independent. The count is fetched quietly here, so a
    // failure at start is logged and shows no toast.
    watchSelectedIndex();
    runLogged(
        this, [](WalletListViewState* self) { return self->updateNotificationCount(false); },
        QStringLiteral("[WalletList] notices"));
}

bool WalletListViewState::hasCamera() const
{
    return m_services.hasCamera && m_services.hasCamera();
}

void WalletListViewState::watchSelectedIndex()
{
    if (!m_services.memoryDb)
        return;
    // The callback uses `this`, so the subscription kept in this member must not outlive the
    // object.
    m_selectedIndexSubscription =
        m_services.memoryDb->getInstantValue(InstantKeys::walletListSelected)
            .watchSingleOrNull(
                [this](const std::optional<InstantValueData>& row) {
                    // A deleted row arrives as none and becomes -1, which collapses the list.
                    const int index = row ? parseSelectedIndex(row->instValue) : -1;
                    if (index == m_selectedIndex)
                        return;
                    m_selectedIndex = index;
                    emit selectedIndexChanged();
                },
                [](std::exception_ptr error) {
                    logPrint(QStringLiteral("[WalletList] selected row watch: ") + watchErrorText(error));
                });
}

void WalletListViewState::toggleRow(int index)
{
    runLogged(
        this, [index](WalletListViewState* self) { return self->updateListState(index); },
        QStringLiteral("[WalletList] row state"));
}

// Toggles the expanded row. One key holds the index, so at most one row is expanded: with 2
// expanded, toggling 4 replaces the stored "2" with "4", and toggling 4 again deletes the entry.
QCoro::Task<> WalletListViewState::updateListState(int index)
{
    // The watch, not this call, changes selectedIndex.
    const std::shared_ptr<MemoryDb> db = m_services.memoryDb;
    if (!db)
        co_return;
    InstantValueData row;
    row.instKey = InstantKeys::walletListSelected;
    if (index == m_selectedIndex) {
        logPrint(QStringLiteral("deselect : ") + QString::number(index));
        co_await db->deleteRow(db->instantValue(), row);
    } else {
        logPrint(QStringLiteral("select : ") + QString::number(index));
        row.instValue = QString::number(index);
        co_await db->insertOnConflictUpdate(db->instantValue(), row);
    }
}

void WalletListViewState::pickFilter(const QString& value, const QString& current)
{
    logPrint(QStringLiteral("filter changed : ") + (value.isEmpty() ? QStringLiteral("null") : value));
    // The chosen value is not stored here; it only goes out with the signal, and picking the
    // current filter again is silent.
    if (value != current)
        emit filterChanged(value);
}

void WalletListViewState::setNotificationCount(int count)
{
    if (count == m_notificationCount)
        return;
    m_notificationCount = count;
    emit notificationCountChanged();
}

void WalletListViewState::showNotices()
{
    runLogged(
        this, [](WalletListViewState* self) { return self->updateNotificationCount(true); },
        QStringLiteral("[WalletList] notices"));
}

// With needShow false only the count is updated, without an overlay; with true the user asked, so
// loading, errors and the notices themselves are shown.
QCoro::Task<> WalletListViewState::updateNotificationCount(bool needShow)
{
    QPointer<WalletListViewState> self(this);
    // A copy, so the functions and the overlay pointer can still be used if this object goes away
    // during the fetch.
    const WalletHomeServices services = m_services;
    if (!services.fetchNotices)
        co_return;
    OverlayService& overlay = *services.overlay;
    if (needShow)
        overlay.showLoading(catalog("now_loading"), OverlayService::BlackMask);
    std::optional<QJsonArray> popups;
    std::exception_ptr failure;
    try {
        popups = co_await services.fetchNotices();
    } catch (...) {
        // Kept for later because the dismiss below cannot be awaited inside a catch handler.
        failure = std::current_exception();
    }
    if (failure) {
        const QString reason = failureText(failure);
        // The quiet call passes the failure on to runLogged, which logs it; the stored count stays
        // as it was.
        if (!needShow)
            std::rethrow_exception(failure);
        // The overlay never stays up: the failure replaces it with a toast.
        co_await overlay.dismiss();
        overlay.showError(catalog("wallet_home_notices_failed") +
                          (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
        co_return;
    }
    // The loading overlay is taken down before the object is checked, so it also goes when the
    // screen has closed meanwhile.
    if (needShow)
        co_await overlay.dismiss();
    if (!popups || !self)
        co_return; // another status: the count stays
    setNotificationCount(static_cast<int>(popups->size()));
    if (!needShow)
        co_return;
    // Popups are shown when there are some; an empty list opens the notices web page instead, so
    // the user's tap still leads somewhere.
    if (!popups->isEmpty()) {
        if (services.showNoticePopups)
            co_await services.showNoticePopups(*popups);
    } else if (services.openUrl && services.webPages) {
        co_await services.openUrl(services.webPages().notices);
    }
}

void WalletListViewState::openCoinOrderEditor()
{
    runLogged(
        this, [](WalletListViewState* self) { return self->editCoinOrder(); },
        QStringLiteral("[WalletList] coin order editor"));
}

QCoro::Task<> WalletListViewState::editCoinOrder()
{
    QPointer<WalletListViewState> self(this);
    // A local copy keeps the function alive while the route is open, even if this object is
    // destroyed.
    const auto openRoute = m_services.openRoute;
    if (!openRoute)
        co_return;
    const QVariant result = co_await openRoute(QStringLiteral("/coin_list_edit"));
    // A bool is ruled out first because true converts to 1. The editor's finished(1) is the result
    // meant here; a route closed without a value converts to 0 and asks for no refresh.
    if (self && result.typeId() != QMetaType::Bool && result.toInt() == 1)
        emit self->refreshRequested();
}

void WalletListViewState::openSettings()
{
    runLogged(
        this,
        [](WalletListViewState* self) -> QCoro::Task<> {
            const auto openRoute = self->m_services.openRoute;
            if (openRoute)
                co_await openRoute(QStringLiteral("/settings"));
        },
        QStringLiteral("[WalletList] settings"));
}

// Fetches the count again without an overlay, as start() does.
void WalletListViewState::resume()
{
    runLogged(
        this, [](WalletListViewState* self) { return self->updateNotificationCount(false); },
        QStringLiteral("[WalletList] notices"));
}

void WalletListViewState::scanQrImage()
{
    runLogged(
        this, [](WalletListViewState* self) { return self->readQrImage(); },
        QStringLiteral("[WalletList] QR image"));
}

QCoro::Task<> WalletListViewState::readQrImage()
{
    // Only this copy and locals are used from here on, so no QPointer is needed after the awaits.
    const WalletHomeServices services = m_services;
    if (!services.pickImageFile)
        co_return;
    const QStringList extensions = qrImageExtensions();
    // A dialog closed without a file gives no value, which goes on as an empty path.
    const QString path = (co_await services.pickImageFile(catalog("file_drop_dialog_message"), extensions))
                             .value_or(QString());
    // Checked before the loading overlay is shown, so a path that fails ends the call without any
    // message.
    if (!EndWithChecker::checkEndWith(extensions, path))
        co_return;

    OverlayService& overlay = *services.overlay;
    overlay.showLoading(catalog("processing"), OverlayService::BlackMask);
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        text = co_await QrFileReader::readFile(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString reason = failureText(failure);
        co_await overlay.dismiss();
        overlay.showError(catalog("wallet_home_qr_read_failed") +
                          (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
        co_return;
    }
    // The overlay is dismissed before the link is looked for, so the info or error toast does not
    // compete with it.
    co_await overlay.dismiss();

    // A picture without a readable code is looked up as an empty text. With no findScheme set
    // there is no link, and the info toast follows.
    const std::optional<QString> link =
        services.findScheme ? services.findScheme({text.value_or(QString())}) : std::nullopt;
    if (!link) {
        overlay.showInfo(catalog("file_picker_no_information"));
        co_return;
    }
    // Caught here rather than left to runLogged, so the user sees why the link was not stored.
    // showError is not awaited and can be called in the handler.
    try {
        if (services.storePendingLink)
            co_await services.storePendingLink(*link);
    } catch (...) {
        overlay.showError(failureText(std::current_exception()));
    }
}

void WalletListViewState::scanQrCamera()
{
    runLogged(
        this,
        [](WalletListViewState* self) -> QCoro::Task<> {
            // The sheet can stay open for long, so the object is checked again before the scanned
            // text is delivered.
            QPointer<WalletListViewState> guard(self);
            const QUrl view = QrCamera::view();
            // Without a camera view there is no sheet to open, and the call ends silently.
            if (view.isEmpty())
                co_return;
            const QVariant result = co_await self->m_services.overlay->showBottomSheet(view);
            if (guard)
                co_await guard->deliverScannedText(result.isNull() ? QString() : result.toString());
        },
        QStringLiteral("[WalletList] QR camera"));
}

QCoro::Task<> WalletListViewState::deliverScannedText(QString text)
{
    OverlayService& overlay = *m_services.overlay;
    // A sheet closed without a result also arrives as empty text: showError is called and nothing
    // is stored.
    if (text.isEmpty()) {
        overlay.showError(QString());
        co_return;
    }
    // The scanned text takes the road of every deep link: the pending link that
    // the deliver watch hands to the deep-link receiver.
    const auto store = m_services.storePendingLink;
    try {
        if (store)
            co_await store(text);
    } catch (...) {
        overlay.showError(failureText(std::current_exception()));
    }
}
