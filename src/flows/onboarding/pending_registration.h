#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "utils/verified_file.h"

// A new key on its way into the wallet, kept encrypted under the user's password
// outside the keystore table from before anyone else knows of it until its backup
// is written. The key creation completes it (on the same screen or at a later
// start) from whatever stage it reached.
struct PendingRegistration {
    enum class Stage {
        Registering, // kept; the certificate authority may or may not have registered it
        Registered,  // the authority answered with its RuvID; the citizen is awaited
        Stored,      // in the keystore table; its automatic backup is still due
    };
    Stage stage = Stage::Registered;
    // The RuvID text exactly as the registration reply gave it (without "0x");
    // empty while Registering.
    QString ruvId;
    // The keystore as it will be stored: without RuvID while Registering, with
    // role and state "0x" until its citizen is known.
    ruv_keystore::Keystore keystore;
};

// A record that is there but cannot be read: it is kept (moveAside), never
// overwritten or deleted.
class UnreadablePendingRegistration : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the pending registration lives. One at most.
class PendingRegistrationStore {
public:
    virtual ~PendingRegistrationStore() = default;
    // Throws UnreadablePendingRegistration for a record that is not one, and
    // another failure when the record cannot be read at all.
    virtual std::optional<PendingRegistration> load() const = 0;
    // Replaces the record, verified on the disk; throws when it cannot be written
    // (the old record then stays as it was).
    virtual void save(const PendingRegistration& pending) = 0;
    virtual void clear() = 0;
    // Puts an unreadable record out of the way, never deleting it; yields where it
    // went.
    virtual QString moveAside() = 0;
    // Puts the record of a key the certificate authority refused out of the way,
    // whole (it can be imported from there); yields where it went. Throws when it
    // cannot be moved (the record then stays).
    virtual QString setAsideRefused() = 0;
};

// A JSON file ({"ruvId", "keystore", "stage"}) readable by the user alone,
// written through verified_file::writeVerified. A file without "stage" (an older
// one) is Registered.
class FilePendingRegistrationStore : public PendingRegistrationStore {
public:
    // `calls`: the system calls of the write (tests make them fail).
    explicit FilePendingRegistrationStore(QString path,
                                          verified_file::FileCalls calls = verified_file::FileCalls::system())
        : m_path(std::move(path)), m_calls(std::move(calls))
    {
    }

    std::optional<PendingRegistration> load() const override;
    void save(const PendingRegistration& pending) override;
    void clear() override;
    // "<file>.damaged-<UTC time>".
    QString moveAside() override;
    // "<file>.refused-<UTC time>".
    QString setAsideRefused() override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
    verified_file::FileCalls m_calls;
};
