/*
 * Drives the password sheet as a small state machine whose flags decide what content() shows.
 * start() sets the timer and the device check going side by side, and whichever reaches markReady
 * first makes the sheet ready. From there afterChange picks the next step, the device prompt or
 * the decryption, and a step that yields no password writes its flags and calls afterChange again.
 * Once m_authFailed is set it stays set, and the sheet falls back to typed passwords. The
 * coroutines copy the services before their first wait and test the QPointer afterwards, since the
 * sheet may be gone by then.
 */
#include "widget/password_sheet/password_sheet_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

#include "flows/send/password_validator.h"
#include "ruv_web3/utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/widget_services.h"

namespace {
void wipe(QString& text)
{
    text.fill(QChar(0));
}
} // namespace

PasswordSheetModel::PasswordSheetModel(QObject* parent) : PasswordSheetModel(PasswordSheetServices{}, parent)
{
}

PasswordSheetModel::PasswordSheetModel(PasswordSheetServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    // Left running when the device check finishes first; the late tick then ends at the guard in
    // markReady.
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(kReadyTimeoutMs);
    connect(&m_readyTimer, &QTimer::timeout, this, &PasswordSheetModel::markReady);
}

void PasswordSheetModel::classBegin()
{
    // QML calls this before it assigns the properties, so the services are in place before start()
    // is called. If none are made, those from the constructor stay.
    if (auto services = WidgetServices::make(this, &WidgetServices::passwordSheet))
        m_services = std::move(*services);
}

PasswordSheetModel::~PasswordSheetModel()
{
    if (m_storedKey)
        wipe(*m_storedKey);
}

void PasswordSheetModel::setDeviceAuth(bool on)
{
    if (m_deviceAuth == on)
        return;
    m_deviceAuth = on;
    emit changed();
}

void PasswordSheetModel::setVerify(bool on)
{
    if (m_verify == on)
        return;
    m_verify = on;
    emit changed();
}

PasswordSheetModel::Content PasswordSheetModel::content() const
{
    if (!m_ready)
        return Checking;
    // Without device support, or after a failed prompt or decryption, the verify flag alone picks
    // between the one-field and the two-field form.
    if (!m_deviceSupported || m_authFailed)
        return m_verify ? InputWithVerify : DirectInput;
    if (m_authenticated && !m_storedKey)
        return NewAuthentication;
    // Being ready is not enough to leave this state: it also covers the open device prompt and the
    // decryption of a stored key.
    return Checking;
}

QString PasswordSheetModel::titleIcon() const
{
    return m_ready && m_deviceSupported && !m_authFailed ? QStringLiteral("fingerprint")
                                                         : QStringLiteral("security");
}

bool PasswordSheetModel::verifyPassword(const QString& first, const QString& second) const
{
    return first.size() > kMinimumLength - 1 && second.size() > kMinimumLength - 1 && first == second;
}

QString PasswordSheetModel::confirmationPattern(const QString& first) const
{
    return PasswordValidator::literalPattern(first);
}

void PasswordSheetModel::start()
{
    if (m_started)
        return;
    m_started = true;
    m_readyTimer.start();
    runDeviceCheck(QPointer<PasswordSheetModel>(this));
}

void PasswordSheetModel::markReady()
{
    if (m_ready)
        return;
    m_ready = true;
    afterChange();
}

// What a rebuild of the sheet starts: reading the stored password once the
// device authentication passed, or the device prompt while device unlock is
// possible and not yet done.
void PasswordSheetModel::afterChange()
{
    emit changed();
    if (!m_ready || !m_deviceSupported || m_authFailed)
        return;
    // Authenticated without a stored key matches neither branch: the sheet then waits in
    // NewAuthentication for a password to store.
    if (m_authenticated && m_storedKey) {
        if (!m_decryptStarted) {
            m_decryptStarted = true;
            runDecrypt(QPointer<PasswordSheetModel>(this));
        }
    } else if (!m_authenticated) {
        runLocalAuth(QPointer<PasswordSheetModel>(this));
    }
}

QCoro::Task<> runDeviceCheck(QPointer<PasswordSheetModel> self)
{
    // The copied shared pointers keep the store and the authenticator alive through the waits,
    // even when the model is destroyed meanwhile.
    const PasswordSheetServices services = self->m_services;
    try {
        bool supported = false;
        // Device unlock needs both the caller's permission and an authenticator; otherwise
        // supported stays false and a key found below is dropped.
        if (self->m_deviceAuth && services.authenticator)
            supported = co_await services.authenticator->hasScreenLock();
        if (!self)
            co_return;
        self->m_deviceSupported = supported;
        if (!services.store)
            co_return; // the timer makes the sheet ready
        std::optional<QString> key = co_await services.store->probe();
        if (!self) {
            if (key)
                wipe(*key);
            co_return;
        }
        // Only device unlock ever reads the key; without it the key is not kept.
        if (key && !self->m_deviceSupported) {
            wipe(*key);
            key.reset();
        }
        self->m_storedKey = std::move(key);
    } catch (const std::exception& e) {
        ruv_web3::logPrint(QStringLiteral("[PasswordSheet] device check failed : ") +
                           QString::fromUtf8(e.what()));
        co_return; // the timer makes the sheet ready
    }
    if (self)
        self->markReady();
}

QCoro::Task<> runLocalAuth(QPointer<PasswordSheetModel> self)
{
    if (self->m_authInProgress)
        co_return;
    const PasswordSheetServices services = self->m_services;
    // Set before the first wait: afterChange may come here again while the prompt is open, and a
    // second prompt must not start.
    self->m_authInProgress = true;
    if (services.pauseAppLock)
        co_await services.pauseAppLock();
    bool result = false;
    try {
        if (services.authenticator)
            result = co_await services.authenticator->authenticate(
                AppLocalization::tr(QStringLiteral("device_auth_reason_message")));
    } catch (const std::exception& e) {
        ruv_web3::logPrint(QStringLiteral("[PasswordSheet] device authentication failed : ") +
                           QString::fromUtf8(e.what()));
    }
    // Placed after the catch and before the QPointer test, so the app lock resumes even if the
    // prompt failed with an exception or the sheet has gone.
    if (services.resumeAppLock)
        co_await services.resumeAppLock();
    ruv_web3::logPrint(QStringLiteral("authentication : ") +
                       (result ? QStringLiteral("true") : QStringLiteral("false")));
    if (!self)
        co_return;
    self->m_authenticated = result;
    if (!result)
        self->m_authFailed = true;
    self->m_authInProgress = false;
    self->afterChange();
}

QCoro::Task<> runDecrypt(QPointer<PasswordSheetModel> self)
{
    const PasswordSheetServices services = self->m_services;
    QString key = self->m_storedKey.value_or(QString());
    std::optional<QString> password;
    if (services.store)
        password = co_await services.store->postDecryptProcessing(key);
    wipe(key);
    if (!self) {
        if (password)
            wipe(*password);
        co_return;
    }
    if (password) {
        emit self->accepted(*password);
        wipe(*password);
        co_return;
    }
    // Must be set before afterChange: with m_authenticated back to false, only this flag keeps it
    // from opening the device prompt again.
    self->m_authFailed = true;
    self->m_authenticated = false;
    self->afterChange();
}

void PasswordSheetModel::storeNewAuthentication(const QString& password)
{
    runStore(QPointer<PasswordSheetModel>(this), password);
}

QCoro::Task<> runStore(QPointer<PasswordSheetModel> self, QString password)
{
    const PasswordSheetServices services = self->m_services;
    OverlayService& overlay = *services.overlay;
    overlay.showLoading(AppLocalization::tr(QStringLiteral("wallet_send_input_password_check")),
                        OverlayService::BlackMask);
    DeviceUnlockStore::SealResult result = DeviceUnlockStore::SealResult::Failed;
    if (services.store)
        result = co_await services.store->postEncryptProcessing(password);
    // The loading mask goes first, whether or not the sheet still exists. Only Rejected gets an
    // error text; Failed, also the result without a store, ends in rejected() without one.
    co_await overlay.dismiss();
    if (result == DeviceUnlockStore::SealResult::Rejected)
        overlay.showError(AppLocalization::tr(QStringLiteral("wallet_send_input_password_check_error")));
    if (!self) {
        wipe(password);
        co_return;
    }
    switch (result) {
    case DeviceUnlockStore::SealResult::Stored:
        emit self->accepted(password);
        break;
    case DeviceUnlockStore::SealResult::Rejected:
    case DeviceUnlockStore::SealResult::Failed:
        emit self->rejected();
        break;
    }
    wipe(password);
}
