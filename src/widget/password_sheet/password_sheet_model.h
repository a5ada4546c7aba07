#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "flows/device_unlock/device_unlock_store.h"
#include "flows/send/password_validator.h"

class OverlayService;

// The device's own authentication (biometrics or device credentials). Only
// phones have one; on this desktop there is none and the sheet never offers it.
class DeviceAuthenticator {
public:
    virtual ~DeviceAuthenticator() = default;
    // Whether the device has a screen lock that can authenticate the user.
    virtual QCoro::Task<bool> hasScreenLock() = 0;
    // Shows the device's prompt with the reason text; true when the user passed.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

// What the password sheet works with. `store` may be absent (no secure storage
// could be set up): the sheet then only becomes ready by its timer.
struct PasswordSheetServices {
    std::shared_ptr<DeviceUnlockStore> store;
    // Absent on desktops.
    std::shared_ptr<DeviceAuthenticator> authenticator;
    // The app lock's pause and resume around the device prompt.
    std::function<QCoro::Task<>()> pauseAppLock;
    std::function<QCoro::Task<>()> resumeAppLock;
    // The window's overlays, for the check of a new device-unlock password.
    OverlayService* overlay = nullptr;
};

// View model of the password sheet (PasswordBottomWidget.qml). It decides which
// content shows (checking, one field, two fields, a new device-unlock password)
// and when "enter" is enabled. The typed texts stay in the sheet's fields; they
// pass through here only as arguments and are never kept.
//
// On opening, the sheet is "checking" until the secure-storage probe has
// finished or 2 s have passed, whichever comes first. Device unlock is offered
// only where an authenticator exists and the caller allows it.
class PasswordSheetModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool deviceAuth READ deviceAuth WRITE setDeviceAuth NOTIFY changed)
    Q_PROPERTY(bool verify READ verify WRITE setVerify NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString titleIcon READ titleIcon NOTIFY changed)

public:
    enum Content { Checking, DirectInput, InputWithVerify, NewAuthentication };
    Q_ENUM(Content)

    static constexpr int kReadyTimeoutMs = 2000;
    static constexpr int kMinimumLength = 4;
    // The field pattern of every password field of the sheet.
    static inline const QString kPasswordPattern = PasswordValidator::PASSWORD_SHEET_PATTERN;

    explicit PasswordSheetModel(QObject* parent = nullptr);
    PasswordSheetModel(PasswordSheetServices services, QObject* parent = nullptr);
    ~PasswordSheetModel() override;

    // The sheet that QML makes takes its services from its engine's
    // WidgetServices (widget/widget_services.h).
    void classBegin() override;
    void componentComplete() override {}

    bool deviceAuth() const { return m_deviceAuth; }
    void setDeviceAuth(bool on);
    bool verify() const { return m_verify; }
    void setVerify(bool on);
    Content content() const;
    bool ready() const { return m_ready; }
    QString titleIcon() const;

    // Starts the timer and the device check; QML calls it once the sheet shows.
    Q_INVOKABLE void start();

    // "enter" of the one-field forms: at least 4 characters.
    Q_INVOKABLE bool canEnter(const QString& text) const { return text.size() >= kMinimumLength; }
    // The two-field form: both longer than 3 characters and equal.
    Q_INVOKABLE bool verifyPassword(const QString& first, const QString& second) const;
    // The confirmation field's pattern: the first text taken literally.
    Q_INVOKABLE QString confirmationPattern(const QString& first) const;
    Q_INVOKABLE QString passwordPattern() const { return kPasswordPattern; }

    // "enter" of the new-authentication form: verifies and stores the password;
    // emits `accepted` with it when stored, `rejected` otherwise (the field is
    // then emptied).
    Q_INVOKABLE void storeNewAuthentication(const QString& password);

signals:
    void changed();
    // The sheet closes with this password (read from the device-unlock store).
    void accepted(const QString& password);
    // The new device-unlock password was not stored: the field is emptied.
    void rejected();

private:
    friend QCoro::Task<> runDeviceCheck(QPointer<PasswordSheetModel> self);
    friend QCoro::Task<> runLocalAuth(QPointer<PasswordSheetModel> self);
    friend QCoro::Task<> runDecrypt(QPointer<PasswordSheetModel> self);
    friend QCoro::Task<> runStore(QPointer<PasswordSheetModel> self, QString password);
    void markReady();
    void afterChange();

    PasswordSheetServices m_services;
    QTimer m_readyTimer;
    bool m_started = false;
    bool m_deviceAuth = false;
    bool m_verify = false;
    bool m_ready = false;
    bool m_deviceSupported = false;
    bool m_authenticated = false;
    bool m_authFailed = false;
    bool m_authInProgress = false;
    bool m_decryptStarted = false;
    std::optional<QString> m_storedKey;
};
