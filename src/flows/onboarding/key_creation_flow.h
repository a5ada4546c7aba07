#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "flows/onboarding/onboarding_clock.h"
#include "flows/onboarding/pending_registration.h"
#include "network/join/join_register_request.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/core/response/data_object/citizen.h"

class ServicesDb;

// What the key creation works with. The application wires the real services;
// tests give fakes.
struct KeyCreationServices {
    std::shared_ptr<ServicesDb> servicesDb;
    // The certificate-authority service: posts the registration; none for a reply
    // whose status is not 200; throws when the service cannot be reached or the
    // reply does not fit.
    std::function<QCoro::Task<std::optional<join::JoinRegisterResponse>>(join::JoinRegisterRequest)>
        registerCitizen;
    // The citizen record of "0x" + RuvID on one of the platform's nodes; none when
    // the node does not know it (yet); throws when no node can be asked.
    std::function<QCoro::Task<std::optional<ruv_web3::Citizen>>(QString)> lookupCitizen;
    std::shared_ptr<OnboardingClock> clock;
    std::shared_ptr<PendingRegistrationStore> pending;
    // A fresh key block (the default scrypt cost in the application).
    std::function<ruv_keystore::Crypto()> newCrypto = [] { return ruv_keystore::Crypto::newInstance(); };
    // The registration's "country": the platform locale as "ko_KR".
    std::function<QString()> country;
};

// The citizen lookup after a registration: at most kCitizenTries lookups, each
// kCitizenWaitMs after the previous answer.
inline constexpr int kCitizenTries = 11;
inline constexpr int kCitizenWaitMs = 500;

// The new key of the join screen, from key pair to stored keystore. The key is
// on the disk before anyone knows it exists:
//
// 1. a new key pair is made and its keystore built, encrypted under the
//    password, and kept as the pending registration (written and verified)
//    before the registration request leaves;
// 2. the key pair is registered under the typed name with the
//    certificate-authority service; its answer (the new RuvID) is written into
//    the pending registration;
// 3. the platform's nodes are asked for the new citizen; when it appears, the
//    keystore takes its role and state and is stored as the wallet's last
//    keystore, and the pending registration says that its backup is due;
// 4. the caller writes the backup and then calls backupWritten(), which removes
//    the pending registration.
//
// A run that stops anywhere leaves the pending registration at its stage;
// resume() goes on from there (the same screen's retry, or a later start): it
// registers again a key whose registration got no answer, waits again for the
// citizen, or hands back a stored key whose backup is due. A pending
// registration that cannot be read is moved aside (damagedPendingFile), never
// overwritten or deleted. The password never reaches a log line; the
// registration body carries none.
class KeyCreationFlow {
public:
    enum class Outcome {
        Created,             // stored in the keystore table
        RegistrationRefused, // the service answered, but gave no RuvID
        ServiceUnreachable,  // no answer that could be read; the key is kept
        CitizenMissing,      // registered and kept, but the citizen did not appear yet
        Failed,              // key derivation or storing failed
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        std::optional<ruv_keystore::Keystore> keystore; // the stored keystore (Created)
        qint64 rowId = 0;
        QString detail;        // a plain-text detail for the user (the service's message, a failure)
        bool diskFull = false; // Failed because the disk is full
    };

    explicit KeyCreationFlow(KeyCreationServices services) : m_services(std::move(services)) {}

    // The whole creation for a name and a password. With a pending registration
    // kept already, no second key is made: that one is resumed.
    QCoro::Task<Result> create(QString name, QString password);
    // Goes on with the pending registration from its stage; Failed when there is
    // none.
    QCoro::Task<Result> resume();
    // The pending registration, if any. One that cannot be read is moved aside
    // first (see damagedPendingFile) and counts as none.
    std::optional<PendingRegistration> pending();
    // Where an unreadable pending registration was kept ("" when none was).
    const QString& damagedPendingFile() const { return m_damagedPendingFile; }
    // The automatic backup of the stored new key is written: nothing is pending.
    void backupWritten();
    // A stored new key whose backup did not get written (a later start redoes it).
    // Reads only: an unreadable record is left where it is.
    std::optional<ruv_keystore::Keystore> backupDue();

    // The RuvID of a registration reply's text: the first 16 characters are the
    // citizen id, the rest read as hex the account number (2 when they do not
    // read). None for a text shorter than 16 characters.
    static std::optional<ruv_keystore::RuvId> ruvIdOf(const QString& text);

private:
    QCoro::Task<Result> registerAndStore(PendingRegistration pending);
    QCoro::Task<Result> waitAndStore(PendingRegistration pending);
    QCoro::Task<std::optional<ruv_web3::Citizen>> pollCitizen(QString ruvId);
    // Writes the pending registration; a failure becomes the run's Failed result.
    std::optional<Result> keep(const PendingRegistration& pending);

    KeyCreationServices m_services;
    QString m_damagedPendingFile;
};
