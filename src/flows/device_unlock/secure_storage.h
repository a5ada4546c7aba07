#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

// The system's secure storage (key chain) as the flows use it: named text
// entries of the application. Failures are exceptions whose text names the
// entry and the storage's error, never the value.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    // The stored text, or nothing when the entry does not exist.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an entry that does not exist is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The Secret Service of the session (QtKeychain), entries filed under `service`.
// QtKeychain's plaintext fallback is never used: without a Secret Service every
// operation fails.
class KeychainSecureStorage : public SecureStorage {
public:
    static inline const QString kDefaultService = QStringLiteral("Pexlo");

    explicit KeychainSecureStorage(QString service = kDefaultService) : m_service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
