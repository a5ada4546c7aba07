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

// The new key of the join screen, from key pair to stored keystore:
//
// 1. a new key pair is registered under the typed name with the
//    certificate-authority service, which answers with the new RuvID;
// 2. the keystore is built and encrypted under the password, and kept as the
//    pending registration before anything else happens, so the key survives
//    whatever follows;
// 3. the platform's nodes are asked for the new citizen; when it appears, the
//    keystore takes its role and state and is stored as the wallet's last
//    keystore, and the pending registration is removed.
//
// When the citizen does not appear in time, the pending registration stays;
// resume() waits for it again (the same screen's retry, or a later start). The
// password never reaches a log line; the registration body carries none.
class KeyCreationFlow {
public:
    enum class Outcome {
        Created,             // stored in the keystore table
        RegistrationRefused, // the service answered, but gave no RuvID
        ServiceUnreachable,  // the registration did not get an answer that could be read
        CitizenMissing,      // registered and kept, but the citizen did not appear yet
        Failed,              // key derivation or storing failed
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        std::optional<ruv_keystore::Keystore> keystore; // the stored keystore (Created)
        qint64 rowId = 0;
        QString detail; // a plain-text detail for the user (the service's message, a failure)
    };

    explicit KeyCreationFlow(KeyCreationServices services) : m_services(std::move(services)) {}

    // The whole creation for a name and a password.
    QCoro::Task<Result> create(QString name, QString password);
    // Waits for the citizen of the pending registration again; Failed when there
    // is none.
    QCoro::Task<Result> resume();
    // The pending registration, if any (none when it cannot be read).
    std::optional<PendingRegistration> pending() const;

    // The RuvID of a registration reply's text: the first 16 characters are the
    // citizen id, the rest read as hex the account number (2 when they do not
    // read). None for a text shorter than 16 characters.
    static std::optional<ruv_keystore::RuvId> ruvIdOf(const QString& text);

private:
    QCoro::Task<Result> waitAndStore(PendingRegistration pending);
    QCoro::Task<std::optional<ruv_web3::Citizen>> pollCitizen(QString ruvId);

    KeyCreationServices m_services;
};
