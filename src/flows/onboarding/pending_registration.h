#pragma once

#include <optional>

#include <QString>

#include "ruv_keystore_loader/src/keystore/keystore.h"

// A new key whose registration the certificate-authority service accepted but
// whose citizen record the nodes did not know yet. It is kept, encrypted under the
// user's password, outside the keystore table: it is not usable before its
// citizen appears, and the key creation completes it then (on the same screen or
// at a later start).
struct PendingRegistration {
    // The RuvID text exactly as the registration reply gave it (without "0x").
    QString ruvId;
    // The keystore as it will be stored, but with role and state "0x".
    ruv_keystore::Keystore keystore;
};

// Where the pending registration lives. One at most.
class PendingRegistrationStore {
public:
    virtual ~PendingRegistrationStore() = default;
    // Throws when a record is present but cannot be read.
    virtual std::optional<PendingRegistration> load() const = 0;
    // Replaces the record; throws when it cannot be written.
    virtual void save(const PendingRegistration& pending) = 0;
    virtual void clear() = 0;
};

// A JSON file ({"ruvId", "keystore"}) readable by the user alone, replaced
// atomically on every save.
class FilePendingRegistrationStore : public PendingRegistrationStore {
public:
    explicit FilePendingRegistrationStore(QString path) : m_path(std::move(path)) {}

    std::optional<PendingRegistration> load() const override;
    void save(const PendingRegistration& pending) override;
    void clear() override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
