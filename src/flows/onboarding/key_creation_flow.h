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
    // The certificate-authority service: posts the registration once and tells
    // what its answer says (join::registerKey).
    std::function<QCoro::Task<join::JoinRegisterOutcome>(join::JoinRegisterRequest)> registerCitizen;
    // The RuvID text under which the certificate authority registered a public-key
    // hash ("0x" and hex); none when it registered nothing under it; throws when it
    // cannot tell (join::findRegisteredRuvId).
    std::function<QCoro::Task<std::optional<QString>>(QString)> findRegistration;
    // The citizen record of "0x" + RuvID on one of the platform's nodes; none when
    // the node does not know it (yet); throws when no node can be asked.
    std::function<QCoro::Task<std::optional<ruv_web3::Citizen>>(QString)> lookupCitizen;
    std::shared_ptr<OnboardingClock> clock;
    std::shared_ptr<PendingRegistrationStore> pending;
    // A fresh key block (the default scrypt cost in the application).
    std::function<ruv_keystore::Crypto()> newCrypto = [] { return ruv_keystore::Crypto::newInstance(); };
    // The registration's "country": the platform locale as "ko_KR".
    std::function<QString()> country;
    // Whether a backup file holding exactly this keystore was written already.
    std::function<bool(const ruv_keystore::Keystore&)> backupExists;
    // The citizen lookup's overall limit, waits included (see kCitizenLookupLimitMs).
    int citizenLookupLimitMs = 60000;
};

// The citizen lookup after a registration: at most kCitizenTries lookups, each
// kCitizenWaitMs after the previous answer, and all of them within
// KeyCreationServices::citizenLookupLimitMs (a minute): a node that does not
// answer does not hold the user longer.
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
// The registration is sent once. Its answer is one of three: registered (the
// RuvID), refused (the authority's definite refusal of the new key: the kept key
// is moved aside, named, for an import; never deleted), or not known (no answer,
// a 5xx, a refused duplicate, a reply that does not read). Not known is settled
// by asking the authority under which RuvID it registered the key's public-key
// hash; until that is known the key stays kept at its stage.
//
// A run that stops anywhere leaves the pending registration at its stage;
// resume() goes on from there (the same screen's retry, or a later start): a key
// whose registration is not known is first looked up, and registered only when
// the authority has nothing under its key (one key never gets two RuvIDs); it
// waits again for the citizen, or hands back a stored key whose backup is due. A
// pending registration that cannot be read is moved aside (damagedPendingFile),
// never overwritten or deleted. The password never reaches a log line; the
// registration body carries none.
class KeyCreationFlow {
public:
    enum class Outcome {
        Created,              // stored in the keystore table
        RegistrationRefused,  // the authority refused the key: moved aside (keptFile)
        RegistrationNotKnown, // whether the authority registered it is not known; the key is kept
        CitizenMissing,       // registered and kept, but the citizen did not appear yet
        Failed,               // key derivation or storing failed
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        std::optional<ruv_keystore::Keystore> keystore; // the stored keystore (Created)
        qint64 rowId = 0;
        QString detail;        // a plain-text detail for the user (the service's message, a failure)
        bool diskFull = false; // Failed because the disk is full
        QString keptFile = {}; // RegistrationRefused: where the refused key was kept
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
    // A backup of it that was written already (the run stopped before it could
    // say so) ends the record instead: one backup per key. An unreadable record is
    // left where it is.
    std::optional<ruv_keystore::Keystore> backupDue();

    // The RuvID of a registration reply's text: the first 16 characters are the
    // citizen id, the rest read as hex the account number (2 when they do not
    // read). None for a text shorter than 16 characters.
    static std::optional<ruv_keystore::RuvId> ruvIdOf(const QString& text);

private:
    // `lookFirst`: an earlier registration of the key may have reached the
    // authority, so it is looked up before any new one is sent.
    QCoro::Task<Result> registerAndStore(PendingRegistration pending, bool lookFirst);
    // Under which RuvID the authority registered the key: the RuvID, or none with
    // `detail` set when it cannot tell, or an empty text when nothing is registered.
    QCoro::Task<std::optional<QString>> registeredRuvId(const PendingRegistration& pending, QString& detail);
    QCoro::Task<Result> takeRuvId(PendingRegistration pending, QString ruvIdText);
    Result refused(const QString& detail);
    QCoro::Task<Result> waitAndStore(PendingRegistration pending);
    QCoro::Task<std::optional<ruv_web3::Citizen>> pollCitizen(QString ruvId);
    // Writes the pending registration; a failure becomes the run's Failed result.
    std::optional<Result> keep(const PendingRegistration& pending);

    KeyCreationServices m_services;
    QString m_damagedPendingFile;
};
