/*
 * Runs the key-creation form and the steps that follow it. adopt() builds the KeyCreationFlow and
 * reads the kept key, if there is one; that key blocks the form through canCreate() and leaves
 * retryTask() as the way on. createTask() and retryTask() both hand the flow's result to finish(),
 * which either reports a failure and frees the page or goes on through postCreate() to restart().
 * m_busy stays set along the successful path, so a second run cannot start before the navigator
 * restarts.
 */
#include "screen/join/join_create_key_model.h"

#include <exception>

#include <QPointer>
#include <QQmlEngine>

#include "database/disk_space.h"
#include "flows/send/password_validator.h"
#include "screen/screen_services.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

// Why the kept key waits.
QString pendingMessageKey(const PendingRegistration& pending)
{
    return pending.stage == PendingRegistration::Stage::Registering
               ? QStringLiteral("join_pending_registering_message")
               : QStringLiteral("join_pending_message");
}

// canCreate() repeats these minimum lengths as 1 and 4, so a change here has to be made there too.
const QString kNamePattern = QStringLiteral(".{1,}");
const QString kPasswordPattern = QStringLiteral(".{4,}");

} // namespace

JoinCreateKeyModel::JoinCreateKeyModel(QObject* parent) : JoinCreateKeyModel(JoinServices(), parent) {}

JoinCreateKeyModel::JoinCreateKeyModel(JoinServices services, QObject* parent) : QObject(parent)
{
    adopt(std::move(services));
}

JoinCreateKeyModel::~JoinCreateKeyModel() = default;

void JoinCreateKeyModel::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::join))
        adopt(std::move(*services));
}

void JoinCreateKeyModel::adopt(JoinServices services)
{
    m_services = std::move(services);
    // The flow is built from the services just stored, and it has to exist before refreshPending()
    // asks it for a kept key.
    m_flow = std::make_unique<KeyCreationFlow>(m_services.keyCreation);
    refreshPending();
    if (m_pending)
        m_errorText = AppLocalization::tr(pendingMessageKey(*m_pending));
}

void JoinCreateKeyModel::setName(const QString& value)
{
    if (m_name == value)
        return;
    m_name = value;
    emit changed();
}

void JoinCreateKeyModel::setPassword(const QString& value)
{
    if (m_password == value)
        return;
    m_password = value;
    emit changed();
}

void JoinCreateKeyModel::setConfirmation(const QString& value)
{
    if (m_confirmation == value)
        return;
    m_confirmation = value;
    emit changed();
}

bool JoinCreateKeyModel::nameValid() const
{
    return PasswordValidator::validate(kNamePattern, m_name).valid;
}

bool JoinCreateKeyModel::passwordValid() const
{
    return PasswordValidator::validate(kPasswordPattern, m_password).valid;
}

bool JoinCreateKeyModel::confirmationValid() const
{
    // The password is free text, so it is matched as a literal: read as a pattern, "a.c4" would
    // also accept "abc4".
    return PasswordValidator::validate(PasswordValidator::literalPattern(m_password), m_confirmation).valid;
}

QString JoinCreateKeyModel::namePattern() const
{
    return kNamePattern;
}

QString JoinCreateKeyModel::passwordPattern() const
{
    return kPasswordPattern;
}

QString JoinCreateKeyModel::confirmationPattern(const QString& password) const
{
    return PasswordValidator::literalPattern(password);
}

bool JoinCreateKeyModel::canCreate() const
{
    // A kept key blocks a new one even when the fields are filled in. The password "abc" has size
    // 3 and fails; "abcd" passes once the confirmation equals it.
    return !m_busy && !m_pending && m_name.size() >= 1 && m_password.size() >= 4 &&
           m_confirmation == m_password;
}

void JoinCreateKeyModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void JoinCreateKeyModel::refreshPending()
{
    try {
        m_pending = m_flow->pending();
    } catch (const std::exception& error) {
        // An unreadable record that could not be moved aside: left where it is.
        logPrint(QStringLiteral("[Join] pending : ") + QString::fromUtf8(error.what()));
        // A failed read counts as no kept key, so the form becomes usable instead of the retry.
        m_pending.reset();
    }
    // A known path is replaced only by another path. An empty one leaves the earlier file on offer
    // for import.
    if (!m_flow->damagedPendingFile().isEmpty())
        m_damagedPendingFile = m_flow->damagedPendingFile();
    emit changed();
}

void JoinCreateKeyModel::create()
{
    createTask();
}

void JoinCreateKeyModel::retry()
{
    retryTask();
}

QCoro::Task<> JoinCreateKeyModel::createTask()
{
    // QML can call create() at any time, so the condition is enforced here and not just shown
    // through the property.
    if (!canCreate())
        co_return;
    QPointer<JoinCreateKeyModel> self(this);
    setBusy(true);
    m_errorText.clear();
    OverlayService& overlay = *m_services.overlay;
    overlay.showLoading(AppLocalization::tr(QStringLiteral("processing")));
    const KeyCreationFlow::Result result = co_await m_flow->create(m_name, m_password);
    // The overlay belongs to the window and not to this page, so it is dismissed before the check
    // on self; otherwise a page destroyed during the wait would leave the loading display up.
    co_await overlay.dismiss();
    if (!self)
        co_return;
    co_await finish(result);
}

QCoro::Task<> JoinCreateKeyModel::retryTask()
{
    if (m_busy || !m_pending)
        co_return;
    QPointer<JoinCreateKeyModel> self(this);
    setBusy(true);
    m_errorText.clear();
    // setBusy() signalled before the error text was cleared, so a second signal is needed for the
    // page to drop the old text.
    emit changed();
    OverlayService& overlay = *m_services.overlay;
    // A registration that is not known is asked after first, not a citizen.
    overlay.showLoading(AppLocalization::tr(pendingRegistering() ? QStringLiteral("processing")
                                                                 : QStringLiteral("join_waiting_citizen")));
    const KeyCreationFlow::Result result = co_await m_flow->resume();
    co_await overlay.dismiss();
    if (!self)
        co_return;
    co_await finish(result);
}

// Turns a result into either the follow-up steps or an error text built line by line. A refusal
// with the detail "X" gives the refusal message, then "X", and then the kept-key line if a key is
// still pending.
QCoro::Task<> JoinCreateKeyModel::finish(KeyCreationFlow::Result result)
{
    using Outcome = KeyCreationFlow::Outcome;
    QString message;
    switch (result.outcome) {
    case Outcome::Created:
        break;
    case Outcome::RegistrationRefused:
        message = AppLocalization::tr(QStringLiteral("join_error_registration_refused"));
        if (!result.detail.isEmpty())
            message += QLatin1Char('\n') + result.detail;
        if (!result.keptFile.isEmpty())
            m_refusedKeyFile = result.keptFile;
        break;
    case Outcome::RegistrationNotKnown:
        message = AppLocalization::tr(QStringLiteral("join_error_registration_not_known"));
        if (!result.detail.isEmpty())
            message += QLatin1Char('\n') + result.detail;
        break;
    case Outcome::CitizenMissing:
        message = AppLocalization::tr(QStringLiteral("join_error_citizen_missing"));
        break;
    case Outcome::Failed:
        message = AppLocalization::tr(result.diskFull ? disk_space::kNotEnoughDiskSpace
                                                      : QStringLiteral("unknown_error"));
        break;
    }
    if (result.outcome == Outcome::Created) {
        // The new key is kept until its backup is written, but it waits for
        // nothing: the page does not show the waiting state for it.
        m_pending.reset();
        m_errorText.clear();
        emit changed();
        // This relies on a Created result carrying a keystore. m_busy is left set on purpose:
        // postCreate() or restart() clears it only if a step fails.
        co_await postCreate(*result.keystore);
        co_return;
    }
    // The flow may have changed the kept record during the run, so it is read again before the
    // message says whether a key is still kept.
    refreshPending();
    if (m_pending)
        message += QLatin1Char('\n') + AppLocalization::tr(QStringLiteral("join_key_kept"));
    m_errorText = message;
    setBusy(false);
    emit changed();
    m_services.overlay->showError(message);
}

QCoro::Task<> JoinCreateKeyModel::postCreate(ruv_keystore::Keystore keystore)
{
    QPointer<JoinCreateKeyModel> self(this);
    // The copy holds the backup callback in the coroutine frame, so it outlives the page if that
    // is destroyed while the backup is being written.
    const JoinServices services = m_services;
    try {
        // Not written (it said why): the next start writes it again.
        if (co_await services.backup(keystore) && self)
            self->m_flow->backupWritten();
    } catch (const std::exception& error) {
        // The keystore is stored: the next start opens the wallet with it.
        logPrint(QStringLiteral("[Join] after storing : ") + QString::fromUtf8(error.what()));
        if (self) {
            // finish() had reset m_pending, so the record is read again here; a key still kept
            // brings the waiting state and its retry back.
            self->refreshPending();
            self->setBusy(false);
        }
        co_return;
    }
    co_await restart();
}

QCoro::Task<> JoinCreateKeyModel::restart()
{
    QPointer<JoinCreateKeyModel> self(this);
    // The reference is taken before the await so that the last step reaches the navigator without
    // reading a member.
    AppNavigator& navigator = *m_services.navigator;
    try {
        co_await m_services.resetMainConfigs();
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[Join] configuration reset : ") + QString::fromUtf8(error.what()));
        if (self) {
            self->refreshPending();
            self->setBusy(false);
        }
        co_return;
    }
    // Reached only after the configuration reset has succeeded, so "/" does not start on a
    // configuration whose reset failed.
    navigator.restart(QStringLiteral("/"));
}

void JoinCreateKeyModel::importKeptFile()
{
    importKeptFileTask();
}

QCoro::Task<> JoinCreateKeyModel::importKeptFileTask()
{
    // The refused key takes precedence: with both paths set, the damaged file is not used.
    const QString keptFile = !m_refusedKeyFile.isEmpty() ? m_refusedKeyFile : m_damagedPendingFile;
    if (m_busy || keptFile.isEmpty() || !m_services.importKeystoreFile)
        co_return;
    QPointer<JoinCreateKeyModel> self(this);
    // A lambda coroutine reads its captures from the function object, so a local copy has to stay
    // alive until the import finishes.
    const std::function<QCoro::Task<bool>(QString)> import = m_services.importKeystoreFile;
    setBusy(true);
    bool imported = false;
    try {
        imported = co_await import(keptFile);
    } catch (const std::exception& error) {
        // The import showed why.
        logPrint(QStringLiteral("[Join] import of the kept key : ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // A thrown failure leaves imported at false and so ends here as well, with the page usable
    // again and the file still on offer.
    if (!imported) {
        setBusy(false);
        co_return;
    }
    co_await restart();
}
