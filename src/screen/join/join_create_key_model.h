#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "screen/join/join_services.h"

// The key-creation page of the join screen: a name and a password typed twice,
// then the new key (KeyCreationFlow), its backup, a fresh configuration and the
// restart at "/".
//
// A new key is kept from before its registration leaves until its backup is
// written; a key that did not get that far shows why and offers to go on (also
// when the page is opened at a later start), instead of the form. A kept key that
// cannot be read, or that the certificate authority refused, is moved aside; the
// page says where and offers to import it.
class JoinCreateKeyModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
    Q_PROPERTY(bool nameValid READ nameValid NOTIFY changed)
    Q_PROPERTY(bool passwordValid READ passwordValid NOTIFY changed)
    Q_PROPERTY(bool confirmationValid READ confirmationValid NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    Q_PROPERTY(QString pendingName READ pendingName NOTIFY changed)
    // The kept key's registration got no answer (it is registered again on retry).
    Q_PROPERTY(bool pendingRegistering READ pendingRegistering NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // An unreadable kept key was moved aside to this file ("" when none was).
    Q_PROPERTY(QString damagedPendingFile READ damagedPendingFile NOTIFY changed)
    // The certificate authority refused the new key; it was moved aside to this
    // file ("" when none was).
    Q_PROPERTY(QString refusedKeyFile READ refusedKeyFile NOTIFY changed)

public:
    // Made by QML: the services come from the installed factory.
    explicit JoinCreateKeyModel(QObject* parent = nullptr);
    JoinCreateKeyModel(JoinServices services, QObject* parent = nullptr);
    ~JoinCreateKeyModel() override;

    // A screen that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    QString name() const { return m_name; }
    QString password() const { return m_password; }
    QString confirmation() const { return m_confirmation; }
    void setName(const QString& value);
    void setPassword(const QString& value);
    void setConfirmation(const QString& value);

    // The fields' rules: a name of one character or more, a password of four or
    // more, and a confirmation equal to the password.
    bool nameValid() const;
    bool passwordValid() const;
    bool confirmationValid() const;
    bool canCreate() const;
    // The same rules as patterns for the shared password field (PasswordFieldEx).
    Q_INVOKABLE QString namePattern() const;
    Q_INVOKABLE QString passwordPattern() const;
    Q_INVOKABLE QString confirmationPattern(const QString& password) const;
    bool busy() const { return m_busy; }
    bool hasPending() const { return m_pending.has_value(); }
    QString pendingName() const { return m_pending ? m_pending->keystore.name() : QString(); }
    bool pendingRegistering() const
    {
        return m_pending && m_pending->stage == PendingRegistration::Stage::Registering;
    }
    QString errorText() const { return m_errorText; }
    QString damagedPendingFile() const { return m_damagedPendingFile; }
    QString refusedKeyFile() const { return m_refusedKeyFile; }

    Q_INVOKABLE void create();
    // Goes on with the kept key: when its registration is not known, asks the
    // authority under which RuvID the key is registered (and registers it only
    // when nothing is), or waits again for its citizen.
    Q_INVOKABLE void retry();
    // Imports the file an unreadable or refused kept key was moved aside to.
    Q_INVOKABLE void importKeptFile();

    QCoro::Task<> createTask();
    QCoro::Task<> retryTask();
    QCoro::Task<> importKeptFileTask();

signals:
    void changed();

private:
    QCoro::Task<> finish(KeyCreationFlow::Result result);
    QCoro::Task<> postCreate(ruv_keystore::Keystore keystore);
    void setBusy(bool busy);
    void refreshPending();
    // Takes the services the screen works with (and the flow over them).
    void adopt(JoinServices services);
    QCoro::Task<> restart();

    JoinServices m_services;
    std::unique_ptr<KeyCreationFlow> m_flow;
    QString m_name;
    QString m_password;
    QString m_confirmation;
    bool m_busy = false;
    std::optional<PendingRegistration> m_pending;
    QString m_errorText;
    QString m_damagedPendingFile;
    QString m_refusedKeyFile;
};
