/*
 * Takes a new wallet key from generation to a stored keystore, with a pending record on disk that
 * tells how far it got. create() seals a fresh key pair under the password, keeps it at stage
 * Registering and goes on through registerAndStore(), takeRuvId() (stage Registered) and
 * waitAndStore() (stage Stored); resume() enters the same chain at the stage found on disk. A
 * create() that finds a readable record turns into a resume(), so the kept key is finished before
 * another is made. backupDue() then hands out the stored keystore and backupWritten() clears the
 * record.
 */
#include "flows/onboarding/key_creation_flow.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include <QCoro/QCoroFuture>

#include "database/disk_space.h"
#include "database/services_db.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "utils/log_print.h"

using ruv_keystore::Keystore;

namespace {

QString what(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// A keystore with the role and state of its citizen record.
Keystore withCitizen(const Keystore& k, const ruv_web3::Citizen& citizen)
{
    // An empty role or status becomes "0x", the same value create() writes before the citizen
    // record is known.
    const auto orPlaceholder = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("0x") : text;
    };
    return Keystore(k.crypto(), k.pubHash(), k.address(), k.ruvId(), k.ethereum(), k.bitcoin(), k.id(),
                    k.name(), orPlaceholder(citizen.role), orPlaceholder(citizen.status), k.createdAt(),
                    k.version());
}

// One lookup against the time left: its answer, or timedOut when the time runs
// out first (the lookup then ends unheard).
struct LookupWithin {
    std::optional<ruv_web3::Citizen> citizen;
    QString error; // why the lookup failed
    bool timedOut = false;
};

// Shared by the time limit and the running lookup, whichever settles it first. The loser still
// calls settle(), possibly long after the waiter has gone, so both hold it through a shared
// pointer.
struct LookupRace {
    QPromise<LookupWithin> promise;
    bool settled = false;

    void settle(LookupWithin answer)
    {
        // exchange() yields the old value: false for the first caller, who goes on to deliver, and
        // true for a later one, whose answer is dropped.
        if (std::exchange(settled, true))
            return;
        promise.addResult(std::move(answer));
        promise.finish();
    }
};

// Turns the lookup's outcome into an answer, a thrown failure included, because nobody awaits this
// coroutine and an exception leaving it would reach no caller.
QCoro::Task<> awaitLookup(std::shared_ptr<LookupRace> race,
                          QCoro::Task<std::optional<ruv_web3::Citizen>> lookup)
{
    LookupWithin answer;
    try {
        answer.citizen = co_await std::move(lookup);
    } catch (const std::exception& error) {
        answer.error = what(error);
    }
    race->settle(std::move(answer));
}

QCoro::Task<LookupWithin> lookupWithin(QCoro::Task<std::optional<ruv_web3::Citizen>> lookup, int ms)
{
    auto race = std::make_shared<LookupRace>();
    race->promise.start();
    const QFuture<LookupWithin> settled = race->promise.future();
    // Lives in this coroutine's frame, so it is gone once the answer has been taken and cannot
    // fire afterwards.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [race] { race->settle(LookupWithin{{}, {}, true}); });
    limit.start(ms);
    // Deliberately not awaited: a QCoro task starts running when called and carries on after its
    // handle is dropped. Awaiting it here would make the time limit useless.
    awaitLookup(race, std::move(lookup));
    co_return co_await settled;
}

} // namespace

// Splits a RuvID text into its first 16 characters and an account number read as hex from the
// rest. With "0a" after the 16 characters the account is 10; with nothing after them, or a rest
// that is no hex number, it is 2. A text under 16 characters gives none.
std::optional<ruv_keystore::RuvId> KeyCreationFlow::ruvIdOf(const QString& text)
{
    if (text.size() < 16)
        return std::nullopt;
    bool ok = false;
    const qint64 account = text.mid(16).toLongLong(&ok, 16);
    return ruv_keystore::RuvId(text.left(16), ok ? account : 2);
}

// Loads the kept record, or none when there is no store or no record. An unreadable one is moved
// aside first and then counts as none, which leaves the place free for a new key.
std::optional<PendingRegistration> KeyCreationFlow::pending()
{
    if (!m_services.pending)
        return std::nullopt;
    try {
        return m_services.pending->load();
    } catch (const UnreadablePendingRegistration& error) {
        // Kept whole for the user (and an import), never overwritten or deleted.
        logPrint(QStringLiteral("[KeyCreation] pending registration : ") + what(error));
        try {
            m_damagedPendingFile = m_services.pending->moveAside();
            logPrint(QStringLiteral("[KeyCreation] kept as ") + m_damagedPendingFile);
        } catch (const std::exception& moveError) {
            logPrint(QStringLiteral("[KeyCreation] cannot move it aside : ") + what(moveError));
            // Passes on the failure of the move, the exception handled innermost, so that create()
            // stops before a save could replace the unreadable record.
            throw;
        }
    }
    return std::nullopt;
}

// Yields none on success and a ready Failed result otherwise, so callers return whatever comes
// back. A full disk is flagged separately in that result.
std::optional<KeyCreationFlow::Result> KeyCreationFlow::keep(const PendingRegistration& pending)
{
    try {
        m_services.pending->save(pending);
        return std::nullopt;
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] cannot keep the new key : ") + what(error));
        return Result{Outcome::Failed, std::nullopt, 0, what(error), disk_space::isDiskFull(error)};
    }
}

QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::create(QString name, QString password)
{
    if (!m_services.pending || !m_services.servicesDb) {
        logPrint(QStringLiteral("[KeyCreation] the wallet's storage is not open"));
        co_return Result{Outcome::Failed, std::nullopt, 0, {}};
    }
    std::optional<PendingRegistration> kept;
    try {
        kept = pending();
    } catch (const std::exception& error) {
        co_return Result{Outcome::Failed, std::nullopt, 0, what(error)};
    }
    // The name and password given now go unused here: the kept key already has its own, and it may
    // already be registered.
    if (kept)
        co_return co_await resume();

    // The key pair, and its keystore encrypted under the password.
    const ruv_web3::ECKeyPair pair = ruv_web3::ECKeyPair::generatePair();
    const QString pubHash = ruv_web3::hexEncode(pair.pubKeyHash());
    // Declared outside the try, like the derived key, so that both are wiped below whether the
    // sealing succeeds or throws.
    QByteArray privateKey = pair.privateKeyBytes();
    QByteArray derived;
    std::optional<Keystore> keystore;
    try {
        const ruv_keystore::Crypto fresh = m_services.newCrypto();
        derived = co_await fresh.asyncDeriveKey(password);
        const QByteArray ciphertext = fresh.getCipherParams().encrypt(derived, privateKey);
        // The same cipher and derivation parameters as the fresh set, now with the ciphertext and
        // a MAC over derived key and ciphertext, by which a wrong password can be told on opening.
        const ruv_keystore::Crypto crypto(fresh.getCipherParams(), ciphertext, fresh.getKdfParams(),
                                          ruv_keystore::Crypto::makeMac(derived, ciphertext));
        const ruv_keystore::Ethereum ethereum = ruv_keystore::Ethereum::fromPrivateKey(privateKey);
        // The RuvID stays empty because registration assigns it; takeRuvId() rebuilds the keystore
        // with it. Role and state hold "0x" until withCitizen() fills them.
        keystore.emplace(crypto, pubHash, ethereum.address(), std::nullopt, ethereum,
                         ruv_keystore::Bitcoin::fromPrivateKey(privateKey),
                         QUuid::createUuid().toString(QUuid::WithoutBraces), name, QStringLiteral("0x"),
                         QStringLiteral("0x"), m_services.clock->nowMs(), 4);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] key sealing failed : ") + what(error));
    }
    ruv_keystore::wipeBytes(privateKey);
    ruv_keystore::wipeBytes(derived);
    if (!keystore)
        co_return Result{Outcome::Failed, std::nullopt, 0, {}};

    // On the disk, verified, before the registration request leaves.
    const PendingRegistration registering{PendingRegistration::Stage::Registering, {}, *keystore};
    // If the key cannot be kept, no request is sent; otherwise a RuvID could be registered for a
    // key that is lost when the program ends.
    if (const auto failed = keep(registering))
        co_return *failed;
    // No look-up first: this key was made a moment ago and has not been sent to the authority yet.
    co_return co_await registerAndStore(registering, false);
}

// Picks up the kept record where its stage says the last run stopped. With nothing kept it answers
// Failed, with an empty detail.
QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::resume()
{
    std::optional<PendingRegistration> stored;
    try {
        // Thrown inside the try so that closed storage is logged and reported by the same handler
        // as a failed load.
        if (!m_services.pending || !m_services.servicesDb)
            throw std::runtime_error("The wallet's storage is not open.");
        stored = pending();
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] pending registration : ") + what(error));
        co_return Result{Outcome::Failed, std::nullopt, 0, what(error)};
    }
    if (!stored)
        co_return Result{Outcome::Failed, std::nullopt, 0, {}};
    switch (stored->stage) {
    case PendingRegistration::Stage::Registering:
        // The last run may have sent its request without learning the answer, so the authority is
        // asked about the key before a new request goes out.
        co_return co_await registerAndStore(std::move(*stored), true);
    case PendingRegistration::Stage::Registered:
        break;
    // The keystore is in the database already and just its backup is open, so the result carries
    // row id 0 and nothing is written.
    case PendingRegistration::Stage::Stored:
        co_return Result{Outcome::Created, stored->keystore, 0, {}};
    }
    co_return co_await waitAndStore(std::move(*stored));
}

// Has three answers: none when the authority could not be asked or the call failed, with the
// reason in detail; an empty text when it knows no registration for the key; otherwise the RuvID
// text. Callers must keep the first two apart.
QCoro::Task<std::optional<QString>> KeyCreationFlow::registeredRuvId(const PendingRegistration& pending,
                                                                     QString& detail)
{
    if (!m_services.findRegistration) {
        detail = QStringLiteral("The certificate authority cannot be asked.");
        co_return std::nullopt;
    }
    try {
        const std::optional<QString> found =
            co_await m_services.findRegistration(QStringLiteral("0x") + pending.keystore.pubHash());
        logPrint(QStringLiteral("[KeyCreation] registered under the key : ") +
                 (found ? *found : QStringLiteral("none")));
        co_return found.value_or(QString());
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] registration lookup : ") + what(error));
        detail = what(error);
    }
    co_return std::nullopt;
}

// Ends a run whose registration was turned down. If the record cannot be moved, the outcome is the
// same but the kept file name stays empty, and the record remains where it was.
KeyCreationFlow::Result KeyCreationFlow::refused(const QString& detail)
{
    // Never deleted: moved aside whole, where the join page offers its import.
    QString keptFile;
    try {
        keptFile = m_services.pending->setAsideRefused();
        logPrint(QStringLiteral("[KeyCreation] the refused key was kept as ") + keptFile);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] the refused key stays kept : ") + what(error));
    }
    return Result{Outcome::RegistrationRefused, std::nullopt, 0, detail, false, keptFile};
}

// Gets a RuvID for the kept key, by look-up or by a new request, and hands over to takeRuvId().
// The record on disk must be at Registering before this runs, since a stop during the request is
// recovered from it.
QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::registerAndStore(PendingRegistration pending,
                                                                       bool lookFirst)
{
    if (lookFirst) {
        QString detail;
        const std::optional<QString> registered = co_await registeredRuvId(pending, detail);
        // Without a clear answer no request is sent, as the key might be registered already. The
        // record stays, so a later resume() asks again.
        if (!registered)
            co_return Result{Outcome::RegistrationNotKnown, std::nullopt, 0, detail};
        if (!registered->isEmpty())
            co_return co_await takeRuvId(std::move(pending), *registered);
    }

    // Refers into pending, so it must not be read once pending has been moved on to takeRuvId().
    const Keystore& keystore = pending.keystore;
    join::JoinRegisterOutcome answer;
    try {
        answer = co_await m_services.registerCitizen(join::JoinRegisterRequest(
            m_services.country(), QStringLiteral("0x") + keystore.pubHash(), keystore.name()));
    } catch (const std::exception& error) {
        // A failed call does not prove a refusal, since the request may have arrived before the
        // connection broke. Treating it as Refused would set aside a key that may be registered.
        answer = {join::RegisterAnswer::NotKnown, {}, what(error)};
    }
    // A success whose RuvID cannot be read is downgraded too, which sends it to the look-up by key
    // below.
    if (answer.answer == join::RegisterAnswer::Registered && !ruvIdOf(answer.ruvId))
        answer = {join::RegisterAnswer::NotKnown, {}, QStringLiteral("no RuvID in the answer")};
    switch (answer.answer) {
    case join::RegisterAnswer::Registered:
        co_return co_await takeRuvId(std::move(pending), answer.ruvId);
    case join::RegisterAnswer::Refused:
        logPrint(QStringLiteral("[KeyCreation] registration refused : ") + answer.detail);
        co_return refused(answer.detail);
    case join::RegisterAnswer::NotKnown:
        break;
    }

    // It may have been registered all the same: the key stays kept until the
    // authority says under which RuvID, if any.
    logPrint(QStringLiteral("[KeyCreation] registration not known : ") + answer.detail);
    QString detail;
    const std::optional<QString> registered = co_await registeredRuvId(pending, detail);
    if (registered && !registered->isEmpty())
        co_return co_await takeRuvId(std::move(pending), *registered);
    // Reached when the look-up failed and also when it found nothing. The detail reported is that
    // of the request, not of the look-up.
    co_return Result{Outcome::RegistrationNotKnown, std::nullopt, 0, answer.detail};
}

// Records the RuvID in the kept keystore and moves the stage to Registered, so that a later run
// goes straight to waiting for the citizen record.
QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::takeRuvId(PendingRegistration pending,
                                                                QString ruvIdText)
{
    // Checked here as well because a RuvID from the look-up, unlike one from a registration
    // answer, has not been read yet.
    const std::optional<ruv_keystore::RuvId> ruvId = ruvIdOf(ruvIdText);
    if (!ruvId)
        co_return Result{Outcome::RegistrationNotKnown, std::nullopt, 0,
                         QStringLiteral("The RuvID does not read: ") + ruvIdText};
    const Keystore keystore = pending.keystore;
    pending.stage = PendingRegistration::Stage::Registered;
    pending.ruvId = ruvIdText;
    pending.keystore = Keystore(keystore.crypto(), keystore.pubHash(), keystore.address(), ruvId,
                                keystore.ethereum(), keystore.bitcoin(), keystore.id(), keystore.name(),
                                keystore.role(), keystore.state(), keystore.createdAt(), keystore.version());
    // When this cannot be written, the record stays at Registering: a later run
    // finds the RuvID by the key again.
    if (const auto failed = keep(pending))
        co_return *failed;
    co_return co_await waitAndStore(std::move(pending));
}

// Asks for the citizen record until it arrives, the tries are used up or the time is over. It
// waits before each look-up, the first included. A failed or empty look-up costs one try and the
// loop goes on; one that outlasts the limit ends it.
QCoro::Task<std::optional<ruv_web3::Citizen>> KeyCreationFlow::pollCitizen(QString ruvId)
{
    // One limit for the whole loop, waits included. Negative settings are raised to 0, which has
    // expired at once, because QDeadlineTimer takes -1 as no limit at all.
    const QDeadlineTimer limit(std::max(0, m_services.citizenLookupLimitMs));
    for (int tries = 0; tries < kCitizenTries;) {
        co_await m_services.clock->sleep(kCitizenWaitMs);
        if (limit.hasExpired())
            break;
        // Each look-up gets just the time left: with a limit of 10000 ms and 4000 ms gone, it may
        // take 6000 ms.
        const LookupWithin answer = co_await lookupWithin(
            m_services.lookupCitizen(QStringLiteral("0x") + ruvId), int(limit.remainingTime()));
        ++tries;
        if (answer.timedOut) {
            logPrint(QStringLiteral("[KeyCreation] citizen lookup : no answer within ") +
                     QString::number(m_services.citizenLookupLimitMs) + QStringLiteral(" ms"));
            break;
        }
        if (!answer.error.isEmpty())
            logPrint(QStringLiteral("[KeyCreation] citizen lookup : ") + answer.error);
        logPrint(QStringLiteral("Waiting create citizen try count : ") + QString::number(tries));
        if (answer.citizen)
            co_return answer.citizen;
    }
    co_return std::nullopt;
}

// Waits for the citizen record, then writes the completed keystore to the services database. Until
// that write succeeds the pending record stays at Registered, so a failure here can be repeated
// through resume() without registering again.
QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::waitAndStore(PendingRegistration pending)
{
    const std::optional<ruv_web3::Citizen> citizen = co_await pollCitizen(pending.ruvId);
    // No citizen yet is not the end of the key: the next resume() comes back to this wait with the
    // same RuvID.
    if (!citizen)
        co_return Result{Outcome::CitizenMissing, std::nullopt, 0, {}};

    const Keystore keystore = withCitizen(pending.keystore, *citizen);
    qint64 rowId = 0;
    std::optional<Result> failed;
    try {
        ServicesDb& db = *m_services.servicesDb;
        // Stored already by an earlier run: it keeps its place.
        const std::optional<KeystoreData> present =
            co_await db.findKeystore(keystore.pubHash()).getSingleOrNull();
        qint64 priority = 0;
        if (present && present->priority) {
            priority = *present->priority;
        } else {
            // The outer optional is the row, the inner one its value, and either may be missing. A
            // latest priority of 4 gives the new keystore 5; with no value it gets 0.
            const std::optional<std::optional<qint64>> latest =
                co_await db.latestKeystorePriority().getSingleOrNull();
            priority = latest && *latest ? **latest + 1 : 0;
        }
        KeystoreData row;
        row.pubHash = keystore.pubHash();
        row.priority = priority;
        row.body = keystore.toJson().toJsonText();
        // An upsert, so a run repeated after the row was written updates that row instead of
        // failing on it.
        rowId = co_await db.insertOnConflictUpdate(db.keystore(), row);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] storing failed : ") + what(error));
        failed = Result{Outcome::Failed, std::nullopt, 0, what(error), disk_space::isDiskFull(error)};
    }
    if (failed)
        co_return *failed;
    // A row id below 1 counts as not stored, so the stage must not advance to Stored.
    if (rowId < 1)
        co_return Result{Outcome::Failed, std::nullopt, rowId, {}};
    logPrint(QStringLiteral("[KeyCreation] stored keystore ") + keystore.pubHash());
    // Kept until its backup is written. Should this not be written, the stored
    // key is found again by the next run (and keeps its place).
    keep(PendingRegistration{PendingRegistration::Stage::Stored, pending.ruvId, keystore});
    co_return Result{Outcome::Created, keystore, rowId, {}};
}

// Drops the pending record. Call it once the backup exists, because backupDue() answers from this
// record and has nothing to offer afterwards.
void KeyCreationFlow::backupWritten()
{
    if (m_services.pending)
        m_services.pending->clear();
}

// Yields the keystore whose backup is still to be written, or none. Records at an earlier stage
// are passed over, since their keystore is not finished.
std::optional<Keystore> KeyCreationFlow::backupDue()
{
    // Only read: an unreadable record is left for the join page, which names it.
    try {
        const std::optional<PendingRegistration> kept =
            m_services.pending ? m_services.pending->load() : std::nullopt;
        if (kept && kept->stage == PendingRegistration::Stage::Stored) {
            // Written before the run could say so: not a second time.
            if (m_services.backupExists && m_services.backupExists(kept->keystore)) {
                logPrint(QStringLiteral("[KeyCreation] the backup of ") + kept->keystore.pubHash() +
                         QStringLiteral(" was written already"));
                backupWritten();
                return std::nullopt;
            }
            return kept->keystore;
        }
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] pending registration : ") + what(error));
    }
    return std::nullopt;
}
