#pragma once

#include <memory>

#include <QList>
#include <QTemporaryDir>

#include "common/fakes/onboarding_fakes.h"
#include "database/services_db.h"
#include "flows/onboarding/key_creation_flow.h"

namespace onboarding_test {

inline const QString kPassword = QStringLiteral("pa.*(word");

// A clock that does not wait: it records every pause and keeps one time.
class RecordingClock : public OnboardingClock {
public:
    qint64 now = 1765950000123;
    QList<int> sleeps;

    qint64 nowMs() const override { return now; }
    QCoro::Task<> sleep(int ms) override
    {
        sleeps.append(ms);
        co_return;
    }
};

// A key block with a cheap scrypt cost, so that tests stay fast.
ruv_keystore::Crypto cheapCrypto();

// A complete keystore of the key (every address block matching it), sealed under
// the password with the cheap cost.
ruv_keystore::Keystore makeKeystore(const QByteArray& key, const QString& password, const QString& name);

// A pending store whose n-th save goes through failing system calls.
class FailingNthSave : public PendingRegistrationStore {
public:
    FailingNthSave(const QString& path, int failAt, verified_file::FileCalls failing);
    std::optional<PendingRegistration> load() const override { return m_healthy.load(); }
    void save(const PendingRegistration& pending) override;
    void clear() override { m_healthy.clear(); }
    QString moveAside() override { return m_healthy.moveAside(); }
    QString setAsideRefused() override { return m_healthy.setAsideRefused(); }

private:
    FilePendingRegistrationStore m_healthy;
    FilePendingRegistrationStore m_failing;
    int m_failAt;
    int m_saves = 0;
};

// System calls of a failing disk: 0 a short write and then a full disk, 1 a full
// disk, 2 a flush (fsync) that fails.
verified_file::FileCalls failingCalls(int fault);

// The certificate authority and one platform node as fakes, the endpoint list and
// node registry pointing at them, a fresh keystore table and pending store.
class KeyCreationFixture {
public:
    KeyCreationFixture();
    ~KeyCreationFixture();

    KeyCreationServices services() const;
    QList<KeystoreData> storedRows() const;

    QTemporaryDir dir;
    fakes::FakeCertificateAuthority ca;
    fakes::FakeCitizenNode node;
    std::shared_ptr<ServicesDb> db;
    std::shared_ptr<RecordingClock> clock = std::make_shared<RecordingClock>();
    std::shared_ptr<FilePendingRegistrationStore> pending;
};

} // namespace onboarding_test
