/*
 * Opens a hidden settings section after repeated taps and a code, then carries out what its rows
 * ask for. The tenth version tap requests the code dialog, whose fourth digit leads to unlocked()
 * or to a rejection; the rows then start coroutines that write the preferences and call the
 * services. Flags are not cached: debugMode() and rows() read the store on each call, so changed()
 * is enough to refresh the view. Service functions may be empty and are tested before use, and
 * work that can outlive the screen uses copies or a QPointer.
 */
#include "screen/developer/developer_section.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSettings>

#include <stdexcept>

#include "database/personalize_db.h"
#include "database/services_db.h"
#include "screen/screen_services.h"
#include "utils/log_print.h"

namespace {

// The keys the app lock keeps its wrong-entry count and wait in.
const QString kLockFailuresKey = QStringLiteral("screen_lock_failures");
const QString kLockRetryAtKey = QStringLiteral("screen_lock_retry_at");

// QSettings::setValue() reports no failure, so the status is checked after writing. The exception
// takes the caller to its catch block and skips the steps that rely on the stored value.
void sync(QSettings& preferences)
{
    preferences.sync();
    if (preferences.status() != QSettings::NoError)
        throw std::runtime_error("the preferences could not be written");
}

// The id also forms the translation key: "clear_database" gives "settings_dev_clear_database".
// Renaming an id therefore needs a matching translation.
QVariantMap row(const QString& id, const QString& control, bool checked = false)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("titleKey"), QStringLiteral("settings_dev_") + id},
            {QStringLiteral("control"), control},
            {QStringLiteral("checked"), checked}};
}

QVariantMap viewerRow(const QString& id, const QString& title)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("control"), QStringLiteral("arrow")},
            {QStringLiteral("checked"), false}};
}

// The networks the network row offers, with their labels.
constexpr std::pair<Network, const char*> kNetworkChoices[] = {
    {Network::MAIN_NET, "settings_dev_network_switch_main"},
    {Network::TEST_NET, "settings_dev_network_switch_test"},
    {Network::LOCAL_NET, "settings_dev_network_switch_local"},
};

// The id names the row and is what tapRow() compares; source and title are passed on in
// viewerRequested.
struct Viewer {
    const char* id;
    const char* source;
    const char* title;
};
constexpr Viewer kViewers[] = {
    {"memory_db", "memory", "Memory DB Viewer"},
    {"local_db", "local", "Local DB Viewer"},
    {"service_db", "service", "Service DB Viewer"},
    {"personal_db", "personal", "Personal DB Viewer"},
};

} // namespace

// Each string serves as row id, preference key and the key given to setLogGate. setSwitch()
// recognises these rows by the prefix "log_print_", so a new key must begin with it.
const QStringList& DeveloperSection::logKeys()
{
    static const QStringList keys{QStringLiteral("log_print_main"), QStringLiteral("log_print_ruv_key"),
                                  QStringLiteral("log_print_web3_ruv"), QStringLiteral("log_print_web3_eth"),
                                  QStringLiteral("log_print_btc")};
    return keys;
}

DeveloperSection::DeveloperSection(QObject* parent) : DeveloperSection(DeveloperServices(), parent) {}

DeveloperSection::DeveloperSection(DeveloperServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

// When the engine offers no services, those given to the constructor stay in use.
void DeveloperSection::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::developer))
        m_services = std::move(*services);
}

// Null covers both a missing service and a configuration that is not open; readers then fall back
// to defaults and writers return early.
QSettings* DeveloperSection::preferences() const
{
    if (!m_services.preferences)
        return nullptr;
    try {
        return &m_services.preferences();
    } catch (const std::logic_error&) {
        return nullptr; // the configuration is not open yet
    }
}

bool DeveloperSection::readFlag(const QString& key) const
{
    QSettings* prefs = preferences();
    if (!prefs)
        return false;
    const QVariant value = prefs->value(key);
    // A settings file can return a stored boolean as the text "true", so both forms count as on. A
    // missing key gives an empty text and reads as off.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toString() == QLatin1String("true");
}

bool DeveloperSection::debugMode() const
{
    return readFlag(kDebugModeKey);
}

QString DeveloperSection::accessCode() const
{
    // The pattern's length must agree with codeLength(): pressDigit() compares the entry as soon
    // as it has that many digits, so a stored code of six digits could not be entered.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    QSettings* prefs = preferences();
    const QString stored = prefs ? prefs->value(kAccessCodeKey).toString() : QString();
    return fourDigits.match(stored).hasMatch() ? stored : kDefaultAccessCode;
}

QVariantList DeveloperSection::rows() const
{
    const Network current = m_services.network ? m_services.network() : Network::MAIN_NET;
    QVariantMap debug = row(QStringLiteral("debug_mode_switch"), QStringLiteral("switch"), debugMode());
    debug.insert(QStringLiteral("subtitleKey"), QStringLiteral("settings_dev_debug_mode_switch_description"));
    QVariantMap network = row(QStringLiteral("network_switch"), QStringLiteral("network"));
    network.insert(QStringLiteral("subtitleKey"), QStringLiteral("settings_dev_network_switch_description"));
    network.insert(QStringLiteral("value"), networkText(current));
    // The local network is offered here only, never anywhere a user looks; the
    // development network is never offered.
    QVariantList options;
    // Labels are translation keys, while the value is the text that selectNetwork() turns back
    // into a network.
    for (const auto& [value, labelKey] : kNetworkChoices)
        options.append(QVariantMap{{QStringLiteral("value"), networkText(value)},
                                   {QStringLiteral("labelKey"), QLatin1String(labelKey)}});
    network.insert(QStringLiteral("options"), options);

    QVariantList result{debug, network};
    for (const QString& key : logKeys())
        result.append(row(key, QStringLiteral("switch"), readFlag(key)));
    for (const Viewer& viewer : kViewers)
        result.append(viewerRow(QLatin1String(viewer.id), QLatin1String(viewer.title)));
    result.append(row(QStringLiteral("clear_database"), QStringLiteral("switch"), false));
    return result;
}

// Taps 1 to 9 are only counted; the tenth resets the count and opens the dialog with an empty
// entry. There is no time limit between taps, and none are counted while debug mode is on.
void DeveloperSection::versionTapped()
{
    if (debugMode())
        return;
    if (++m_versionTaps != kTapsToOpen)
        return;
    m_versionTaps = 0;
    m_entry.clear();
    emit entryChanged();
    emit codeDialogRequested();
}

void DeveloperSection::codeDialogOpened()
{
    // Taps from an earlier dialog must not count towards this one, because unlocked() compares the
    // total.
    m_customTaps = 0;
}

void DeveloperSection::customButtonTapped()
{
    ++m_customTaps;
}

void DeveloperSection::pressDigit(const QString& digit)
{
    if (digit.size() != 1 || !digit.at(0).isDigit() || m_entry.size() >= codeLength())
        return;
    m_entry.append(digit);
    emit entryChanged();
    if (m_entry.size() < codeLength())
        return;
    // The comparison comes before the entry is emptied, and the emptying before the outcome is
    // announced, so enteredLength goes from 3 to 4 to 0 and a rejected user can start again at
    // once.
    const bool right = m_entry == accessCode();
    m_entry.clear();
    emit entryChanged();
    if (right)
        unlocked();
    else
        emit codeRejected();
}

void DeveloperSection::eraseDigit()
{
    if (m_entry.isEmpty())
        return;
    m_entry.chop(1);
    emit entryChanged();
}

void DeveloperSection::cancelCodeDialog()
{
    m_entry.clear();
    emit entryChanged();
    emit codeDialogFinished();
}

// Exactly three hidden taps open the speed test and leave debug mode alone; two or four turn debug
// mode on. The route can stay open for long, so the QPointer tells whether this object still
// exists before the final signal.
QCoro::Task<> DeveloperSection::unlocked()
{
    QPointer<DeveloperSection> self(this);
    if (m_customTaps == kSpeedTestTaps) {
        emit codeDialogHidden();
        if (m_services.pushRoute)
            co_await m_services.pushRoute(QStringLiteral("/easteregg/tps"));
    } else {
        co_await switchDebugMode(true);
    }
    if (self)
        emit self->codeDialogFinished();
}

QCoro::Task<> DeveloperSection::switchDebugMode(bool on)
{
    QPointer<DeveloperSection> self(this);
    if (on == debugMode())
        co_return;
    QSettings* prefs = preferences();
    if (!prefs)
        co_return;
    // Taken before changed() is emitted, since a receiver may destroy this object and m_services
    // with it.
    const auto toast = m_services.toast;
    const auto translate = m_services.translate;
    try {
        prefs->setValue(kDebugModeKey, on);
        sync(*prefs);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("debug mode not stored : ") + QString::fromUtf8(error.what()));
        // A failed write ends here, with neither the signal nor the toast that would report
        // success.
        co_return;
    }
    if (self)
        emit self->changed();
    const QString key = on ? QStringLiteral("settings_dev_debug_mode_activate")
                           : QStringLiteral("settings_dev_debug_mode_deactivate");
    if (toast)
        toast(translate ? translate(key) : key);
}

void DeveloperSection::selectNetwork(const QString& text)
{
    // Text that names no network is ignored.
    if (const std::optional<Network> target = FindNetwork::findNetwork(text))
        switchNetwork(*target);
}

QCoro::Task<> DeveloperSection::switchNetwork(Network target)
{
    const Network current = m_services.network ? m_services.network() : Network::MAIN_NET;
    QSettings* prefs = preferences();
    // Checked here as well as in the list of options, because a caller can pass any Network value,
    // such as one that is not offered.
    const bool offered = std::any_of(std::begin(kNetworkChoices), std::end(kNetworkChoices),
                                     [target](const auto& choice) { return choice.first == target; });
    if (current == target || !offered || !prefs)
        co_return;
    // Copied: the screen goes away while this runs.
    const DeveloperServices services = m_services;
    // The order matters: resetMainConfigs opens the configuration for the stored network, so the
    // new value must be written first. The restart comes last, when nodes and configuration
    // already fit the new network. The prefs pointer is not used after the first co_await.
    try {
        prefs->setValue(kNetworkKey, networkText(target));
        sync(*prefs);
        if (services.removeAllNodes)
            co_await services.removeAllNodes();
        if (services.resetMainConfigs)
            co_await services.resetMainConfigs();
        if (services.restart)
            services.restart(QStringLiteral("/"));
    } catch (const std::exception& error) {
        // The stored network takes effect at the next start.
        logPrint(QStringLiteral("network switch stopped : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> DeveloperSection::setLogSwitch(QString key, bool on)
{
    QPointer<DeveloperSection> self(this);
    if (!logKeys().contains(key))
        co_return;
    // The gate turns before the store is touched, so the switch works for this run even when
    // nothing can be saved.
    if (m_services.setLogGate)
        m_services.setLogGate(key, on);
    QSettings* prefs = preferences();
    if (!prefs)
        co_return;
    try {
        // Off removes the key: it is never stored false.
        if (on)
            prefs->setValue(key, true);
        else
            prefs->remove(key);
        sync(*prefs);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("log switch not stored : ") + QString::fromUtf8(error.what()));
    }
    // Sent after a failed write too, so that the row shows what the store holds and not what was
    // tapped.
    if (self)
        emit self->changed();
}

// The tasks are started without being awaited; they catch standard exceptions from storing
// themselves, as no caller is there to receive them.
void DeveloperSection::setSwitch(const QString& id, bool value)
{
    if (id == QLatin1String("debug_mode_switch")) {
        switchDebugMode(value);
    } else if (id == QLatin1String("clear_database")) {
        // The switch never stays on; clearing asks first.
        emit changed();
        if (value)
            emit clearConfirmationRequested();
    } else if (id.startsWith(QLatin1String("log_print_"))) {
        setLogSwitch(id, value);
    }
}

void DeveloperSection::tapRow(const QString& id)
{
    for (const Viewer& viewer : kViewers) {
        if (id != QLatin1String(viewer.id))
            continue;
        // A missing localStoreOpen counts as not open, and the tap then does nothing. The other
        // three viewers are requested without a check.
        if (id == QLatin1String("local_db") && !(m_services.localStoreOpen && m_services.localStoreOpen()))
            return;
        emit viewerRequested(QLatin1String(viewer.source), QLatin1String(viewer.title));
        return;
    }
}

void DeveloperSection::confirmClear()
{
    clearDatabases();
}

QCoro::Task<> DeveloperSection::clearDatabases()
{
    QSettings* prefs = preferences();
    if (!prefs)
        co_return;
    // Copied: the screen goes away while this runs.
    const DeveloperServices services = m_services;
    try {
        // Read before clear() erases it and written back below, so a wallet wiped on the test
        // network stays there. A missing or unknown value becomes the main network.
        const Network kept =
            FindNetwork::findNetwork(prefs->value(kNetworkKey).toString()).value_or(Network::MAIN_NET);
        // Debug mode and a custom access code go as well, so the section is locked again and
        // expects the default code.
        prefs->clear();
        sync(*prefs);
        // The app lock's wrong-entry count and wait go with the PIN.
        prefs->remove(kLockFailuresKey);
        prefs->remove(kLockRetryAtKey);
        prefs->setValue(kNetworkKey, networkText(kept));
        sync(*prefs);
        // The device-unlock key in the system key chain belongs to the wallet
        // that is wiped.
        if (services.clearDeviceUnlock)
            co_await services.clearDeviceUnlock();
        // The steps run one after the other, and an exception in any of them skips the rest,
        // including the restart. The fresh node list and the launch state are thus in place before
        // the first route opens.
        if (services.deleteWalletRows)
            co_await services.deleteWalletRows();
        if (services.updateNodeList)
            co_await services.updateNodeList();
        if (services.setLaunchState)
            services.setLaunchState(false);
        if (services.restart)
            services.restart(QStringLiteral("/"));
    } catch (const std::exception& error) {
        // Steps already done stay done; the user stays on the settings.
        logPrint(QStringLiteral("clearing stopped : ") + QString::fromUtf8(error.what()));
    }
}

// Both databases are held by reference across the suspensions, so they must outlive the task.
// There is no common transaction here: if one table fails, those before it are already empty and
// those after it are untouched.
QCoro::Task<> deleteWalletRows(ServicesDb& services, PersonalizeDb& personalize)
{
    co_await services.deleteAll(services.keystore());
    co_await services.deleteAll(services.coinInfo());
    co_await services.deleteAll(services.exchangeRatio());
    co_await personalize.deleteAll(personalize.balance());
    co_await personalize.deleteAll(personalize.history());
    co_await personalize.deleteAll(personalize.session());
    co_await personalize.deleteAll(personalize.addressBook());
}
