#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "screen/join/join_services.h"

// The key-creation page of the join screen: a name and a password typed twice,
// then the new key (KeyCreationFlow), its backup, a fresh configuration and the
// restart at "/".
//
// A key whose registration was accepted but whose citizen has not appeared is
// kept; the page then shows why and offers to wait again (also when it is opened
// at a later start), instead of the form.
class JoinCreateKeyModel : public QObject {
    Q_OBJECT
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
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    // Made by QML: the services come from the installed factory.
    explicit JoinCreateKeyModel(QObject* parent = nullptr);
    JoinCreateKeyModel(JoinServices services, QObject* parent = nullptr);
    ~JoinCreateKeyModel() override;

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
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void create();
    // Waits again for the citizen of the kept key.
    Q_INVOKABLE void retry();

    QCoro::Task<> createTask();
    QCoro::Task<> retryTask();

signals:
    void changed();

private:
    QCoro::Task<> finish(KeyCreationFlow::Result result);
    QCoro::Task<> postCreate(ruv_keystore::Keystore keystore);
    void setBusy(bool busy);
    void refreshPending();

    JoinServices m_services;
    std::unique_ptr<KeyCreationFlow> m_flow;
    QString m_name;
    QString m_password;
    QString m_confirmation;
    bool m_busy = false;
    std::optional<PendingRegistration> m_pending;
    QString m_errorText;
};
