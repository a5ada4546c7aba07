#include "flows/onboarding/key_creation_flow.h"

#include <exception>

#include <QUuid>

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
    const auto orPlaceholder = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("0x") : text;
    };
    return Keystore(k.crypto(), k.pubHash(), k.address(), k.ruvId(), k.ethereum(), k.bitcoin(), k.id(),
                    k.name(), orPlaceholder(citizen.role), orPlaceholder(citizen.status), k.createdAt(),
                    k.version());
}

} // namespace

std::optional<ruv_keystore::RuvId> KeyCreationFlow::ruvIdOf(const QString& text)
{
    if (text.size() < 16)
        return std::nullopt;
    bool ok = false;
    const qint64 account = text.mid(16).toLongLong(&ok, 16);
    return ruv_keystore::RuvId(text.left(16), ok ? account : 2);
}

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
            throw;
        }
    }
    return std::nullopt;
}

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
    if (kept)
        co_return co_await resume();

    // The key pair, and its keystore encrypted under the password.
    const ruv_web3::ECKeyPair pair = ruv_web3::ECKeyPair::generatePair();
    const QString pubHash = ruv_web3::hexEncode(pair.pubKeyHash());
    QByteArray privateKey = pair.privateKeyBytes();
    QByteArray derived;
    std::optional<Keystore> keystore;
    try {
        const ruv_keystore::Crypto fresh = m_services.newCrypto();
        derived = co_await fresh.asyncDeriveKey(password);
        const QByteArray ciphertext = fresh.getCipherParams().encrypt(derived, privateKey);
        const ruv_keystore::Crypto crypto(fresh.getCipherParams(), ciphertext, fresh.getKdfParams(),
                                          ruv_keystore::Crypto::makeMac(derived, ciphertext));
        const ruv_keystore::Ethereum ethereum = ruv_keystore::Ethereum::fromPrivateKey(privateKey);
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
    if (const auto failed = keep(registering))
        co_return *failed;
    co_return co_await registerAndStore(registering);
}

QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::resume()
{
    std::optional<PendingRegistration> stored;
    try {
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
        co_return co_await registerAndStore(std::move(*stored));
    case PendingRegistration::Stage::Registered:
        break;
    case PendingRegistration::Stage::Stored:
        co_return Result{Outcome::Created, stored->keystore, 0, {}};
    }
    co_return co_await waitAndStore(std::move(*stored));
}

QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::registerAndStore(PendingRegistration pending)
{
    const Keystore& keystore = pending.keystore;
    std::optional<join::JoinRegisterResponse> reply;
    try {
        reply = co_await m_services.registerCitizen(join::JoinRegisterRequest(
            m_services.country(), QStringLiteral("0x") + keystore.pubHash(), keystore.name()));
    } catch (const std::exception& error) {
        // The request may have been registered all the same: the key stays kept.
        logPrint(QStringLiteral("[KeyCreation] registration failed : ") + what(error));
        co_return Result{Outcome::ServiceUnreachable, std::nullopt, 0, what(error)};
    }
    // A refusal registered nothing: the key goes.
    if (!reply) {
        m_services.pending->clear();
        co_return Result{Outcome::RegistrationRefused, std::nullopt, 0, {}};
    }
    const QString message = reply->message.value_or(QString());
    const QString ruvIdText = reply->result && reply->result->ruvId ? *reply->result->ruvId : QString();
    const std::optional<ruv_keystore::RuvId> ruvId = ruvIdOf(ruvIdText);
    if (!ruvId) {
        logPrint(QStringLiteral("[KeyCreation] registration without a RuvID : ") + message);
        m_services.pending->clear();
        co_return Result{Outcome::RegistrationRefused, std::nullopt, 0, message};
    }

    pending.stage = PendingRegistration::Stage::Registered;
    pending.ruvId = ruvIdText;
    pending.keystore = Keystore(keystore.crypto(), keystore.pubHash(), keystore.address(), ruvId,
                                keystore.ethereum(), keystore.bitcoin(), keystore.id(), keystore.name(),
                                keystore.role(), keystore.state(), keystore.createdAt(), keystore.version());
    // When this cannot be written, the record stays at Registering: a later run
    // registers the same key again.
    if (const auto failed = keep(pending))
        co_return *failed;
    co_return co_await waitAndStore(std::move(pending));
}

QCoro::Task<std::optional<ruv_web3::Citizen>> KeyCreationFlow::pollCitizen(QString ruvId)
{
    for (int tries = 0; tries < kCitizenTries;) {
        co_await m_services.clock->sleep(kCitizenWaitMs);
        std::optional<ruv_web3::Citizen> citizen;
        try {
            citizen = co_await m_services.lookupCitizen(QStringLiteral("0x") + ruvId);
        } catch (const std::exception& error) {
            logPrint(QStringLiteral("[KeyCreation] citizen lookup : ") + what(error));
        }
        ++tries;
        logPrint(QStringLiteral("Waiting create citizen try count : ") + QString::number(tries));
        if (citizen)
            co_return citizen;
    }
    co_return std::nullopt;
}

QCoro::Task<KeyCreationFlow::Result> KeyCreationFlow::waitAndStore(PendingRegistration pending)
{
    const std::optional<ruv_web3::Citizen> citizen = co_await pollCitizen(pending.ruvId);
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
            const std::optional<std::optional<qint64>> latest =
                co_await db.latestKeystorePriority().getSingleOrNull();
            priority = latest && *latest ? **latest + 1 : 0;
        }
        KeystoreData row;
        row.pubHash = keystore.pubHash();
        row.priority = priority;
        row.body = keystore.toJson().toJsonText();
        rowId = co_await db.insertOnConflictUpdate(db.keystore(), row);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] storing failed : ") + what(error));
        failed = Result{Outcome::Failed, std::nullopt, 0, what(error), disk_space::isDiskFull(error)};
    }
    if (failed)
        co_return *failed;
    if (rowId < 1)
        co_return Result{Outcome::Failed, std::nullopt, rowId, {}};
    logPrint(QStringLiteral("[KeyCreation] stored keystore ") + keystore.pubHash());
    // Kept until its backup is written. Should this not be written, the stored
    // key is found again by the next run (and keeps its place).
    keep(PendingRegistration{PendingRegistration::Stage::Stored, pending.ruvId, keystore});
    co_return Result{Outcome::Created, keystore, rowId, {}};
}

void KeyCreationFlow::backupWritten()
{
    if (m_services.pending)
        m_services.pending->clear();
}

std::optional<Keystore> KeyCreationFlow::backupDue()
{
    // Only read: an unreadable record is left for the join page, which names it.
    try {
        const std::optional<PendingRegistration> kept =
            m_services.pending ? m_services.pending->load() : std::nullopt;
        if (kept && kept->stage == PendingRegistration::Stage::Stored)
            return kept->keystore;
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[KeyCreation] pending registration : ") + what(error));
    }
    return std::nullopt;
}
