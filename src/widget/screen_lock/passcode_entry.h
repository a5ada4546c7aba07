#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppLockController;
class PinStore;

// The six-digit passcode pad's entry, in one of three modes:
//   "unlock" - the app lock: a complete entry is checked by the lock controller;
//   "set"    - a new PIN typed twice; the second entry must match the first;
//   "remove" - the current PIN, then it is removed.
// A wrong entry is cleared and counted by the PIN store; while the store makes
// entries wait, the pad takes no digits and counts the seconds down.
// `finished(true)` ends a successful entry; `finished(false)` a cancel. One that
// QML makes works with its engine's app lock and that lock's PIN store.
class PasscodeEntry : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(int length READ length NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)

public:
    static constexpr int kDigits = 6;

    explicit PasscodeEntry(QObject* parent = nullptr);
    // Tests give their own controller and store.
    PasscodeEntry(AppLockController* controller, std::shared_ptr<PinStore> pins, QObject* parent = nullptr);
    ~PasscodeEntry() override;

    void classBegin() override;
    void componentComplete() override {}

    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    int length() const { return int(m_digits.size()); }
    bool confirming() const { return !m_first.isEmpty(); }
    QString titleKey() const;
    bool canCancel() const { return m_mode != QLatin1String("unlock") && m_digits.isEmpty(); }
    int waitSeconds() const { return m_waitSeconds; }
    QString errorKey() const { return m_errorKey; }

    Q_INVOKABLE void press(const QString& digit);
    Q_INVOKABLE void erase();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // A wrong entry was cleared (the pad shakes).
    void rejected();
    void finished(bool done);

private:
    void complete();
    void reject(const QString& errorKey, qint64 waitMs);
    void startWait(qint64 waitMs);
    // A wait the PIN store still counts goes on in this entry.
    void resumeWait();
    static void wipe(QString& text);

    QPointer<AppLockController> m_controller;
    std::shared_ptr<PinStore> m_pins;
    QString m_mode = QStringLiteral("unlock");
    QString m_digits;
    QString m_first;
    QString m_errorKey;
    int m_waitSeconds = 0;
    QTimer m_countdown;
};
