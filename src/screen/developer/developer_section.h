#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "config/network_type.h"

class QSettings;

// What the developer section works with; installed by the application's wiring,
// given by tests as fakes and recorders.
struct DeveloperServices {
    // The preferences store (throws before the configuration is open).
    std::function<QSettings&()> preferences;
    std::function<Network()> network;
    // Turns one library's log gate on or off at once, by its preference key.
    std::function<void(const QString& key, bool on)> setLogGate;
    // Empties the node table of the memory database.
    std::function<QCoro::Task<>()> removeAllNodes;
    // Opens the configuration anew for the stored network.
    std::function<QCoro::Task<>()> resetMainConfigs;
    // Replaces the whole navigation stack with a route.
    std::function<void(const QString& route)> restart;
    // Opens a route on top; completes when it is closed.
    std::function<QCoro::Task<>(const QString& route)> pushRoute;
    // Deletes every row of the wallet tables of the current network's databases.
    std::function<QCoro::Task<>()> deleteWalletRows;
    // Fetches the node list again and re-initialises the chain clients.
    std::function<QCoro::Task<>()> updateNodeList;
    // The app lock's launch state.
    std::function<void(bool launched)> setLaunchState;
    // Removes the device-unlock entries from the system key chain.
    std::function<QCoro::Task<>()> clearDeviceUnlock;
    // A toast for 2 s.
    std::function<void(const QString& text)> toast;
    std::function<QString(const QString& key)> translate;
    // Whether this engine has opened the local store database.
    std::function<bool()> localStoreOpen;
};

// The settings' hidden developer section: the ten taps on the version row, the
// access-code dialog (whose hidden button, tapped exactly three times, opens the
// touch-speed test instead), and the twelve rows: debug mode, the network, the
// five log switches, the four database viewers and clearing the wallet data.
//
// Rows are maps {"id", "titleKey" or "title" (a literal), "subtitleKey",
// "control" ("switch", "arrow" or "network"), "checked"}; the network row also
// carries "options" ({"value", "labelKey"}) and "value".
class DeveloperSection : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool debugMode READ debugMode NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int codeLength READ codeLength CONSTANT)
    Q_PROPERTY(int enteredLength READ enteredLength NOTIFY entryChanged)

public:
    // The preference that holds the developer access code (4 decimal digits); a
    // missing or malformed value means the default.
    static inline const QString kAccessCodeKey = QStringLiteral("developer_access_code");
    static inline const QString kDefaultAccessCode = QStringLiteral("2580");
    static inline const QString kDebugModeKey = QStringLiteral("debug_mode");
    static inline const QString kNetworkKey = QStringLiteral("network");
    static constexpr int kTapsToOpen = 10;
    static constexpr int kSpeedTestTaps = 3;
    // The log switches: preference key, in row order.
    static const QStringList& logKeys();

    explicit DeveloperSection(QObject* parent = nullptr);
    DeveloperSection(DeveloperServices services, QObject* parent = nullptr);

    // A screen that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    bool debugMode() const;
    QVariantList rows() const;
    int codeLength() const { return 4; }
    int enteredLength() const { return int(m_entry.size()); }
    QString accessCode() const;
    int versionTapCount() const { return m_versionTaps; }
    int customButtonTapCount() const { return m_customTaps; }

    // A tap on the version row.
    Q_INVOKABLE void versionTapped();
    // The code dialog finished opening.
    Q_INVOKABLE void codeDialogOpened();
    // A tap on the dialog's hidden button.
    Q_INVOKABLE void customButtonTapped();
    Q_INVOKABLE void pressDigit(const QString& digit);
    Q_INVOKABLE void eraseDigit();
    Q_INVOKABLE void cancelCodeDialog();

    // A row's switch was turned (rows 1, 3 to 7 and 12).
    Q_INVOKABLE void setSwitch(const QString& id, bool value);
    // The network row: a network's text ("Network.TEST_NET").
    Q_INVOKABLE void selectNetwork(const QString& networkText);
    // A tap on a viewer row ("memory_db", "local_db", "service_db", "personal_db").
    Q_INVOKABLE void tapRow(const QString& id);
    // The user confirmed clearing (after clearConfirmationRequested).
    Q_INVOKABLE void confirmClear();

    // The tasks behind the invokables, for tests.
    QCoro::Task<> switchDebugMode(bool on);
    QCoro::Task<> switchNetwork(Network target);
    QCoro::Task<> setLogSwitch(QString key, bool on);
    QCoro::Task<> clearDatabases();
    QCoro::Task<> unlocked();

signals:
    void changed();
    void entryChanged();
    // Open the access-code dialog.
    void codeDialogRequested();
    // A wrong code: the entry was emptied.
    void codeRejected();
    // The dialog steps aside while the touch-speed test is open.
    void codeDialogHidden();
    // The dialog's work is done: close it.
    void codeDialogFinished();
    void viewerRequested(const QString& source, const QString& title);
    void clearConfirmationRequested();

private:
    QSettings* preferences() const;
    bool readFlag(const QString& key) const;

    DeveloperServices m_services;
    int m_versionTaps = 0;
    int m_customTaps = 0;
    QString m_entry;
};

class ServicesDb;
class PersonalizeDb;

// Deletes every row of the wallet tables, one table after the other: keystore,
// coin_info and exchange_ratio of the services database, then balance, history,
// session and address_book of the personalize database.
QCoro::Task<> deleteWalletRows(ServicesDb& services, PersonalizeDb& personalize);
