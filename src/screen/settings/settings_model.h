#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "config/network_type.h"

class PinStore;

enum class SettingsPlatform { Linux, MacOS, Windows, Android, IOS };

// What the settings screen works with; installed by the application's wiring,
// given by tests as fakes.
struct SettingsServices {
    SettingsPlatform platform = SettingsPlatform::Linux;
    std::function<bool()> isDebugMode;
    std::function<Network()> network;
    // The wallet web host (with scheme, no trailing "/") of a network.
    std::function<QString(Network)> walletWebHost;
    QString makerWebHost; // the white papers
    QString userGuideUrl; // the user guide PDF
    QString appVersion;
    QString appOS;
    std::function<QString()> localeName; // e.g. "ko_KR"
    // Opens a web page (system browser or in-app browser).
    std::function<void(const QString& url)> webPageLaunch;
    // The notices page of the network in use, when it names its own (the local
    // network); else the wallet site's.
    std::function<QString()> noticesPage;
    // Asks the shell for a pending deep link; not awaited.
    std::function<void()> startDeliverWatch;
    // The window's always-on-top state (throwing on failure).
    std::function<QCoro::Task<bool>()> getAlwaysOnTop;
    std::function<QCoro::Task<bool>(bool)> setAlwaysOnTop;
    std::function<QCoro::Task<bool>()> toggleAlwaysOnTop;
    // Plain boolean preferences of the desktop section.
    std::function<bool(const QString& key)> readFlag;
    // False when the preference could not be written (it keeps its earlier value).
    std::function<bool(const QString& key, bool value)> writeFlag;
    // Tells the user of a failure (a toast).
    std::function<void(const QString& text)> showError;
    // The keystore file flows (they show their own messages).
    std::function<QCoro::Task<>()> exportKeystores;
    std::function<QCoro::Task<>()> importKeystores;
    std::shared_ptr<PinStore> pins;
    // The user's Ethereum settings on the network in use: the node's address
    // ("" when unset) and whether an account-API key is set.
    std::function<QString()> ethereumNode;
    std::function<bool()> ethereumAccountApiKeySet;
    // Checks a new value by a request and, when it passes, stores it and puts it
    // to use; an empty value removes the setting. Yields "" when stored, else why
    // not, in the user's words.
    std::function<QCoro::Task<QString>(QString value)> saveEthereumNode;
    std::function<QCoro::Task<QString>(QString value)> saveEthereumAccountApiKey;
    // Registered licences: {"package", "text"} maps.
    std::function<QVariantList()> licenses;
};

// The settings screen: its sections and rows (in the order and visibility the
// platform asks for), the app-lock switch, the desktop switches and the row
// actions. Rows are maps {"id", "titleKey", "subtitle", "control"} where control
// is "arrow", "switch" or "none".
class SettingsModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(bool screenLockOn READ screenLockOn NOTIFY changed)
    Q_PROPERTY(bool alwaysOnTop READ alwaysOnTop NOTIFY changed)
    Q_PROPERTY(bool servicePagesInside READ servicePagesInside NOTIFY changed)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString licenceVersion READ licenceVersion CONSTANT)
    // An Ethereum setting is being checked; why the last one was not stored.
    Q_PROPERTY(bool ethereumChecking READ ethereumChecking NOTIFY changed)
    Q_PROPERTY(QString ethereumError READ ethereumError NOTIFY changed)

public:
    static inline const QString kServicePagesInsideKey = QStringLiteral("open_service_pages_inside");

    explicit SettingsModel(QObject* parent = nullptr);
    SettingsModel(SettingsServices services, QObject* parent = nullptr);

    // A screen that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    QVariantList sections() const;
    bool screenLockOn() const { return !m_screenLockHash.isEmpty(); }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    bool servicePagesInside() const;
    QString appVersion() const { return m_services.appVersion; }
    QString licenceVersion() const;

    // The desktop section is shown (see sections()).
    bool showsDesktopSection() const;

    // The screen was built: asks for a pending deep link, reads the app-lock value
    // and queries the window's always-on-top state.
    Q_INVOKABLE void start();
    // A tap on a row (outside its switch).
    Q_INVOKABLE void tapRow(const QString& id);
    // A row's switch was turned to `value`.
    Q_INVOKABLE void setSwitch(const QString& id, bool value);
    // Re-reads the stored app-lock value (after the passcode dialog closed).
    Q_INVOKABLE void readScreenLockHash();
    Q_INVOKABLE QVariantList licenses() const;
    // The Ethereum setting `id` ("ethereum_node", "ethereum_api_key") given
    // `value`: checked, then stored (ethereumSettingSaved) or refused
    // (ethereumError).
    Q_INVOKABLE void saveEthereumSetting(const QString& id, const QString& value);
    QCoro::Task<> saveEthereumSettingTask(QString id, QString value);
    bool ethereumChecking() const { return m_ethereumChecking; }
    QString ethereumError() const { return m_ethereumError; }
    // Forgets the last refusal (the edit dialog opened again).
    Q_INVOKABLE void clearEthereumError();
    // The node as the settings row shows it: scheme and host only (its path may
    // hold an access key).
    static QString shownNode(const QString& node);

    // The white paper path for a locale name ("ko_KR" -> "/whitepaper/KOREAN").
    static QString whitePaperPath(const QString& localeName);
    QString noticesUrl() const;
    QString faqUrl() const;

    // The last always-on-top query or change, for tests.
    QCoro::Task<> refreshAlwaysOnTop();

signals:
    void changed();
    // The app-lock switch asks for the passcode dialog: "set" or "remove".
    void passcodeRequested(const QString& mode);
    void pdfRequested(const QString& url, const QString& titleKey);
    void licensesRequested();
    // A row asks for the edit dialog of an Ethereum setting.
    void ethereumEditRequested(const QString& id);
    void ethereumSettingSaved(const QString& id);

private:
    QCoro::Task<> runAlwaysOnTop(std::function<QCoro::Task<bool>()> operation);

    SettingsServices m_services;
    QString m_screenLockHash;
    bool m_alwaysOnTop = false;
    bool m_ethereumChecking = false;
    QString m_ethereumError;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
