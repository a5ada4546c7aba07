/*
 * Turns settings data into row and section maps for QML and routes taps and switch changes to
 * callbacks in the services struct. sections() is rebuilt from those services when it is read, and
 * changed() tells QML to read again. Optional callbacks are tested before they are called, so a
 * partly filled struct leaves a row without effect or gives it a default. Work that takes time
 * runs in coroutines that watch the model through a QPointer, because the screen may close while
 * they are suspended. The app-lock state changes only through readScreenLockHash(), never by the
 * switch itself.
 */
#include "screen/settings/settings_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include "flows/app_lock/pin_store.h"
#include "screen/screen_services.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"

namespace {

// The subtitle argument is a text key like titleKey. Text that is ready to show, such as the
// version number, is inserted by sections() under "subtitleText" instead, so the two must not be
// mixed up.
QVariantMap row(const QString& id, const QString& titleKey, const QString& control,
                const QString& subtitle = {})
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("titleKey"), titleKey},
            {QStringLiteral("control"), control},
            {QStringLiteral("subtitle"), subtitle}};
}

QVariantMap section(const QString& titleKey, const QVariantList& rows)
{
    return {{QStringLiteral("titleKey"), titleKey}, {QStringLiteral("rows"), rows}};
}

const QString kArrow = QStringLiteral("arrow");
const QString kSwitch = QStringLiteral("switch");

} // namespace

SettingsModel::SettingsModel(QObject* parent) : SettingsModel(SettingsServices(), parent) {}

SettingsModel::SettingsModel(SettingsServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

// QML calls this before it sets any property. When the engine offers no settings services, the
// ones given to the constructor stay in place; a model made directly in C++ never passes through
// here.
void SettingsModel::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::settings))
        m_services = std::move(*services);
}

bool SettingsModel::showsDesktopSection() const
{
    // Every desktop shows its window options, Linux included: the window
    // operations work there as on the other desktops.
    switch (m_services.platform) {
    // The enumerators are listed without a default, so a compiler that checks switches can point
    // here when a platform is added. The return after the switch covers a value outside the
    // enumeration.
    case SettingsPlatform::Linux:
    case SettingsPlatform::MacOS:
    case SettingsPlatform::Windows:
        return true;
    case SettingsPlatform::Android:
    case SettingsPlatform::IOS:
        return false;
    }
    return false;
}

// The preference is read anew on each call and no copy is kept in the model, so after a write the
// getter already gives the stored value. It is off when no reader is installed.
bool SettingsModel::servicePagesInside() const
{
    return m_services.readFlag && m_services.readFlag(kServicePagesInsideKey);
}

// An appVersion of "1.2" with an appOS of "linux" gives "1.2 (linux)".
QString SettingsModel::licenceVersion() const
{
    return m_services.appVersion + QStringLiteral(" (") + m_services.appOS + QStringLiteral(")");
}

// The ids given here are the same strings that tapRow() and setSwitch() compare against, so
// renaming one means changing it in those methods too. An id that neither knows is ignored without
// a message.
QVariantList SettingsModel::sections() const
{
    QVariantList result;
    result.append(
        section(QStringLiteral("settings_manage_section_title"),
                {row(QStringLiteral("lock"), QStringLiteral("settings_manage_lock_wallet"), kSwitch,
                     QStringLiteral("settings_manage_lock_wallet_description")),
                 row(QStringLiteral("export"), QStringLiteral("settings_manage_export_keystore"), kArrow),
                 row(QStringLiteral("import"), QStringLiteral("settings_manage_import_keystore"), kArrow)}));
    if (showsDesktopSection())
        result.append(section(
            QStringLiteral("settings_desktop_section_title"),
            {row(QStringLiteral("always_on_top"), QStringLiteral("settings_desktop_always_on_top"), kSwitch),
             row(QStringLiteral("service_pages_inside"),
                 QStringLiteral("settings_desktop_open_service_pages_inside"), kSwitch)}));
    // The Ethereum node and the account API's key of the network in use; unset
    // ones say what is missing.
    const QString node = m_services.ethereumNode ? m_services.ethereumNode() : QString();
    // With no node the row carries the "unset" key as its subtitle. With one, that subtitle stays
    // empty and the shortened address goes into subtitleText.
    QVariantMap nodeRow =
        row(QStringLiteral("ethereum_node"), QStringLiteral("settings_ethereum_node"), kArrow,
            node.isEmpty() ? QStringLiteral("settings_ethereum_node_unset") : QString());
    if (!node.isEmpty())
        nodeRow.insert(QStringLiteral("subtitleText"), shownNode(node));
    // Only whether a key is set reaches the row; the key itself is not available to this model.
    const bool keySet = m_services.ethereumAccountApiKeySet && m_services.ethereumAccountApiKeySet();
    result.append(section(
        QStringLiteral("settings_ethereum_section_title"),
        {nodeRow, row(QStringLiteral("ethereum_api_key"), QStringLiteral("settings_ethereum_api_key"), kArrow,
                      keySet ? QStringLiteral("settings_ethereum_api_key_set")
                             : QStringLiteral("settings_ethereum_api_key_unset"))}));
    QVariantMap version =
        row(QStringLiteral("version"), QStringLiteral("settings_version"), QStringLiteral("none"));
    version.insert(QStringLiteral("subtitleText"), m_services.appVersion);
    result.append(
        section(QStringLiteral("settings_service_section_title"),
                {row(QStringLiteral("notices"), QStringLiteral("settings_service_notices"), kArrow),
                 row(QStringLiteral("white_paper"), QStringLiteral("settings_service_white_paper"), kArrow),
                 row(QStringLiteral("user_guide"), QStringLiteral("settings_service_user_guide"), kArrow),
                 row(QStringLiteral("qna"), QStringLiteral("settings_service_qna"), kArrow),
                 row(QStringLiteral("licenses"), QStringLiteral("settings_licenses"), kArrow), version}));
    // The developer section's rows are added by the developer tools.
    if (m_services.isDebugMode && m_services.isDebugMode())
        result.append(section(QStringLiteral("settings_dev_title"), {}));
    return result;
}

// refreshAlwaysOnTop() is not awaited: a QCoro task starts at once and goes on after its Task
// object is dropped, so its answer arrives later with its own changed().
void SettingsModel::start()
{
    if (m_services.startDeliverWatch)
        m_services.startDeliverWatch();
    readScreenLockHash();
    if (showsDesktopSection())
        refreshAlwaysOnTop();
    emit changed();
}

// A PIN store that throws counts as no PIN, so the switch then shows off. The signal is sent only
// when the state differs from the last reading, which makes repeated calls cheap.
void SettingsModel::readScreenLockHash()
{
    // Only whether a PIN is stored matters to the screen; the stored text stays
    // with the PIN store.
    bool stored = false;
    try {
        stored = m_services.pins && m_services.pins->hasPin();
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("app lock value unreadable : ") + QString::fromUtf8(error.what()));
    }
    // The member holds just the marker "set" or an empty string, and screenLockOn() tests it for
    // emptiness.
    const QString now = stored ? QStringLiteral("set") : QString();
    if (now != m_screenLockHash) {
        m_screenLockHash = now;
        emit changed();
    }
}

// Shared by query, set and toggle: each yields the window's resulting state, which becomes the
// switch's value. The operation is taken by value so that the callable lives in the coroutine
// frame for as long as the call is suspended.
QCoro::Task<> SettingsModel::runAlwaysOnTop(std::function<QCoro::Task<bool>()> operation)
{
    if (!operation)
        co_return;
    QPointer<SettingsModel> self(this);
    try {
        const bool value = co_await operation();
        // The model may have been destroyed during the wait; touching a member before this test
        // would use freed memory.
        if (!self)
            co_return;
        self->m_alwaysOnTop = value;
        emit self->changed();
    } catch (const std::exception& error) {
        // The switch stays as it was.
        logPrint(QStringLiteral("always on top failed : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SettingsModel::refreshAlwaysOnTop()
{
    return runAlwaysOnTop(m_services.getAlwaysOnTop);
}

// Only the part before the first underscore counts, in lower case: "ko_KR" becomes "ko_kr" and
// then "ko". An empty name or any other language falls through to the English paper.
QString SettingsModel::whitePaperPath(const QString& localeName)
{
    const QString language = localeName.toLower().split(QLatin1Char('_')).value(0);
    if (language == QLatin1String("ko"))
        return QStringLiteral("/whitepaper/KOREAN");
    if (language == QLatin1String("ja"))
        return QStringLiteral("/whitepaper/JAPANESE");
    if (language == QLatin1String("zh"))
        return QStringLiteral("/whitepaper/CHINESE");
    if (language == QLatin1String("vi"))
        return QStringLiteral("/whitepaper/VIETNAM");
    return QStringLiteral("/whitepaper/ENGLISH");
}

// A page named by the network itself wins. Otherwise the path is put behind the web host of the
// network in use, with MAIN_NET assumed when no network callback is installed.
QString SettingsModel::noticesUrl() const
{
    if (m_services.noticesPage && !m_services.noticesPage().isEmpty())
        return m_services.noticesPage();
    const Network current = m_services.network ? m_services.network() : Network::MAIN_NET;
    return (m_services.walletWebHost ? m_services.walletWebHost(current) : QString()) +
           QStringLiteral("/mypage/noticeslist.php");
}

// The host is asked for with TEST_NET whatever network is in use, unlike noticesUrl(), which
// follows the current one.
QString SettingsModel::faqUrl() const
{
    return (m_services.walletWebHost ? m_services.walletWebHost(Network::TEST_NET) : QString()) +
           QStringLiteral("/mypage/faqlist.php");
}

void SettingsModel::tapRow(const QString& id)
{
    const auto launch = [this](const QString& url) {
        if (m_services.webPageLaunch)
            m_services.webPageLaunch(url);
    };
    // A tap on a switch row asks for the opposite of the present state, so it takes the same path
    // through setSwitch() as the switch itself.
    if (id == QLatin1String("lock")) {
        setSwitch(id, !screenLockOn());
    } else if (id == QLatin1String("export")) {
        if (m_services.exportKeystores)
            m_services.exportKeystores();
    } else if (id == QLatin1String("import")) {
        if (m_services.importKeystores)
            m_services.importKeystores();
    } else if (id == QLatin1String("always_on_top")) {
        runAlwaysOnTop(m_services.toggleAlwaysOnTop);
    } else if (id == QLatin1String("service_pages_inside")) {
        setSwitch(id, !servicePagesInside());
    } else if (id == QLatin1String("notices")) {
        launch(noticesUrl());
    } else if (id == QLatin1String("qna")) {
        launch(faqUrl());
    } else if (id == QLatin1String("white_paper")) {
        const QString locale = m_services.localeName ? m_services.localeName() : QString();
        emit pdfRequested(m_services.makerWebHost + whitePaperPath(locale),
                          QStringLiteral("settings_service_white_paper"));
    } else if (id == QLatin1String("user_guide")) {
        emit pdfRequested(m_services.userGuideUrl, QStringLiteral("settings_service_user_guide"));
    } else if (id == QLatin1String("licenses")) {
        emit licensesRequested();
    } else if (id == QLatin1String("ethereum_node") || id == QLatin1String("ethereum_api_key")) {
        // The old refusal is cleared before the dialog is asked for, so that it does not open with
        // the message of an earlier attempt.
        clearEthereumError();
        emit ethereumEditRequested(id);
    }
    // "version": the developer tools count its taps.
}

void SettingsModel::setSwitch(const QString& id, bool value)
{
    if (id == QLatin1String("lock")) {
        // Asking for the state that already holds opens no dialog. Without this, turning the lock
        // "on" twice would ask for a new passcode.
        if (value == screenLockOn())
            return;
        // Nothing is stored yet: the lock state moves only when readScreenLockHash() runs after
        // the dialog and finds a PIN present or gone.
        emit passcodeRequested(value ? QStringLiteral("set") : QStringLiteral("remove"));
    } else if (id == QLatin1String("always_on_top")) {
        // The lambda binds the value because runAlwaysOnTop() takes operations without arguments.
        // It is called before the coroutine first suspends, so the captured model still exists
        // then.
        if (m_services.setAlwaysOnTop)
            runAlwaysOnTop([this, value] { return m_services.setAlwaysOnTop(value); });
    } else if (id == QLatin1String("service_pages_inside")) {
        // A switch that could not be saved goes back, and says so.
        if (m_services.writeFlag && !m_services.writeFlag(kServicePagesInsideKey, value) &&
            m_services.showError)
            m_services.showError(AppLocalization::tr(QStringLiteral("settings_not_saved")));
        // Sent after a failed write too, since that is what makes the QML switch read the stored
        // value again.
        emit changed();
    }
}

QVariantList SettingsModel::licenses() const
{
    return m_services.licenses ? m_services.licenses() : QVariantList();
}

// Text that does not parse or has no host is replaced by a lone ellipsis, so none of it is shown.
// User info, path, query and fragment are removed, while scheme, host and port remain.
QString SettingsModel::shownNode(const QString& node)
{
    const QUrl url(node);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("…");
    // A path of "/" has length 1 and hides nothing worth marking. "/v3" has length 3, so "/…" is
    // added to show that something was left out; a query does the same.
    const bool more = url.path().size() > 1 || url.hasQuery();
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
               .toString() +
           (more ? QStringLiteral("/…") : QString());
}

void SettingsModel::clearEthereumError()
{
    if (m_ethereumError.isEmpty())
        return;
    m_ethereumError.clear();
    emit changed();
}

void SettingsModel::saveEthereumSetting(const QString& id, const QString& value)
{
    saveEthereumSettingTask(id, value);
}

// Both strings are taken by value because references could dangle once the coroutine suspends. The
// id comes back in ethereumSettingSaved(), which tells the listener which setting was stored.
QCoro::Task<> SettingsModel::saveEthereumSettingTask(QString id, QString value)
{
    // Any id other than "ethereum_node" is handled as the API key. The callback is copied into the
    // frame, so it survives the model being destroyed during the check.
    const auto save = id == QLatin1String("ethereum_node") ? m_services.saveEthereumNode
                                                           : m_services.saveEthereumAccountApiKey;
    // One check runs at a time: a second save during it is dropped without a signal, so two
    // answers cannot overwrite each other's error.
    if (m_ethereumChecking || !save)
        co_return;
    QPointer<SettingsModel> self(this);
    m_ethereumChecking = true;
    m_ethereumError.clear();
    emit changed();
    // An empty refusal means stored. An exception is turned into refusal text, so the dialog has
    // one place to look for both kinds of failure.
    QString refusal;
    try {
        refusal = co_await save(value.trimmed());
    } catch (const std::exception& error) {
        refusal = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // The checking flag is cleared and changed() sent before the saved signal, so a listener that
    // closes the dialog already sees the finished state.
    m_ethereumChecking = false;
    m_ethereumError = refusal;
    emit changed();
    if (refusal.isEmpty())
        emit ethereumSettingSaved(id);
}
