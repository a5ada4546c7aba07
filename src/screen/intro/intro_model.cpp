/*
 * Drives the intro pager and its two ways onward. Services arrive through the constructor or, for
 * an instance made by QML, through classBegin(), and adopt() installs them either way. newCreate()
 * pushes a route on the navigator, while importKeystore() starts a coroutine that holds m_busy
 * during the import and on success restarts navigation at the wallet.
 */
#include "screen/intro/intro_model.h"

#include <exception>

#include <QPointer>
#include <QQmlEngine>

#include "screen/screen_services.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

constexpr int kToastMs = 500;

} // namespace

IntroModel::IntroModel(QObject* parent) : IntroModel(IntroServices(), parent) {}

IntroModel::IntroModel(IntroServices services, QObject* parent) : QObject(parent)
{
    adopt(std::move(services));
}

void IntroModel::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::intro))
        adopt(std::move(*services));
}

void IntroModel::adopt(IntroServices services)
{
    m_services = std::move(services);
    m_keptKeyName = m_services.keptKeyName ? m_services.keptKeyName() : QString();
    emit changed();
}

void IntroModel::setCurrentPage(int page)
{
    // With pageCount() at 1, nextPage() from page 0 asks for page 1 and is turned away here, so
    // the arrows need no bounds check of their own.
    if (page < 0 || page >= pageCount() || page == m_currentPage)
        return;
    m_currentPage = page;
    emit changed();
}

void IntroModel::newCreate()
{
    m_services.navigator->push(QStringLiteral("/join"));
}

void IntroModel::importKeystore()
{
    importKeystoreTask();
}

QCoro::Task<> IntroModel::importKeystoreTask()
{
    if (m_busy)
        co_return;
    QPointer<IntroModel> self(this);
    // The copy keeps the callbacks and pointers in the coroutine frame, so the steps after an
    // await do not read the model, which may be gone by then.
    const IntroServices services = m_services;
    m_busy = true;
    emit changed();
    bool imported = false;
    bool failed = false;
    try {
        imported = co_await services.importKeystore();
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[Intro] import failed : ") + QString::fromUtf8(error.what()));
        failed = true;
    }
    // C++ forbids co_await inside a catch handler, so the flag carries the failure out to where
    // the overlay can be dismissed.
    if (failed) {
        // The routine's progress overlay may still show: the user stays on the intro.
        if (services.overlay->isLoadingShowing())
            co_await services.overlay->dismiss();
        if (self) {
            self->m_busy = false;
            emit self->changed();
        }
        // The import has shown why (the file's reason, or a full disk).
        co_return;
    }
    if (self) {
        self->m_busy = false;
        emit self->changed();
    }
    // Not imported: the import has said why (a wrong password, refused records), or
    // the user closed the picker or a sheet.
    if (!imported)
        co_return;
    OverlayService::ToastOptions options;
    options.durationMs = kToastMs;
    co_await services.overlay->showSuccess(
        AppLocalization::tr(QStringLiteral("importing_keystores_completed")), options);
    if (services.armAppLock)
        co_await services.armAppLock();
    services.navigator->restart(QStringLiteral("/wallet_main"));
}
