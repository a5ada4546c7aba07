// The key creation against a fake certificate authority and a fake platform
// node: the registration body, the citizen wait, the stored keystore, and the
// new key kept (and completed later) when the citizen is late.
#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include "common/fakes/fault_proxy.h"
#include "common/small_tmpfs.h"
#include "common/task_helpers.h"
#include "network/api_list.h"
#include "network/web3_provider.h"
#include "onboarding_fixture.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace {

using namespace onboarding_test;
using Outcome = KeyCreationFlow::Outcome;
using ruv_keystore::Keystore;

Keystore keystoreOf(const KeystoreData& row)
{
    return Keystore::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object());
}

// Opens the keystore with the password and checks that everything it claims
// comes from the key it holds.
void expectSealedKey(const Keystore& keystore, const QString& password)
{
    const QByteArray key = runTask(keystore.crypto().asyncRestoreKey(password));
    ASSERT_EQ(key.size(), 32);
    const ruv_web3::ECKeyPair pair(key);
    EXPECT_EQ(keystore.pubHash(), ruv_web3::hexEncode(pair.pubKeyHash()));
    const QString ethereum = ruv_keystore::Ethereum::fromPrivateKey(key).address();
    EXPECT_EQ(keystore.address(), ethereum);
    ASSERT_TRUE(keystore.ethereum());
    EXPECT_EQ(keystore.ethereum()->address(), ethereum);
    ASSERT_TRUE(keystore.bitcoin());
    EXPECT_EQ(keystore.bitcoin()->getMainNet(), ruv_keystore::Bitcoin::fromPrivateKey(key).getMainNet());
    EXPECT_FALSE(runTask(keystore.crypto().asyncVerify(password + QStringLiteral("x"))));
}

class KeyCreationTest : public ::testing::Test, public KeyCreationFixture {};

TEST_F(KeyCreationTest, RegistersWaitsForTheCitizenAndStoresTheKeystore)
{
    node.foundFromCall = 3;
    KeyCreationFlow flow(services());
    const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("My key"), kPassword));
    ASSERT_EQ(result.outcome, Outcome::Created);
    ASSERT_TRUE(result.keystore);
    EXPECT_GE(result.rowId, 1);

    // The registration: members in order, the placeholders, the key's hash.
    const Keystore& keystore = *result.keystore;
    ASSERT_EQ(ca.registrations().size(), 1);
    EXPECT_EQ(
        ca.registrations().first(),
        QByteArray(R"({"id":"0000","email":"anonymous@pexlo.invalid","userNm":"My key","mobileNum":"0000",)"
                   R"("publicKeyHash":"0x)") +
            keystore.pubHash().toUtf8() + R"(","verificationType":"CELL_PHONE","country":"ko_KR"})");
    EXPECT_EQ(ca.requests().first().header("Content-Type"), QByteArray("application/json"));

    // Three lookups of "0x" + the RuvID as received, each after 500 ms.
    EXPECT_EQ(clock->sleeps, (QList<int>{500, 500, 500}));
    ASSERT_EQ(node.lookups(), 3);
    EXPECT_EQ(node.lookupParams().last(),
              (QJsonArray{QStringLiteral("0x00000000000a1b2c0003"), QStringLiteral("latest")}));

    // The stored row: first keystore, priority 0, the keystore as yielded.
    const QList<KeystoreData> rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().pubHash, keystore.pubHash());
    EXPECT_EQ(rows.first().priority, 0);
    const Keystore stored = keystoreOf(rows.first());
    EXPECT_EQ(stored, keystore);
    expectSealedKey(stored, kPassword);
    ASSERT_TRUE(stored.ruvId());
    EXPECT_EQ(stored.ruvId()->citizenId(), QStringLiteral("00000000000a1b2c"));
    EXPECT_EQ(stored.ruvId()->accountNum(), 3);
    EXPECT_EQ(stored.getRuvId(), QStringLiteral("0x00000000000a1b2c0003"));
    EXPECT_EQ(stored.name(), QStringLiteral("My key"));
    EXPECT_EQ(stored.role(), QStringLiteral("0x01"));
    EXPECT_EQ(stored.state(), QStringLiteral("0x02"));
    EXPECT_EQ(stored.createdAt(), clock->now);
    EXPECT_EQ(stored.version(), 4);
    EXPECT_EQ(QUuid(stored.id()).version(), QUuid::Random);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(stored.pubHash()).hasMatch());

    // Kept until its backup is written; then nothing is left pending.
    ASSERT_TRUE(flow.pending());
    EXPECT_EQ(flow.pending()->stage, PendingRegistration::Stage::Stored);
    EXPECT_EQ(flow.backupDue(), keystore);
    flow.backupWritten();
    EXPECT_FALSE(flow.pending());
    EXPECT_FALSE(flow.backupDue());
    EXPECT_FALSE(QFile::exists(pending->path()));
}

TEST_F(KeyCreationTest, CitizenFoundOnlyAtTheLastLookupStillGivesTheKeystore)
{
    node.foundFromCall = kCitizenTries;
    node.status.reset(); // a record without a status: "0x"
    KeyCreationFlow flow(services());
    const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("k"), kPassword));
    ASSERT_EQ(result.outcome, Outcome::Created);
    EXPECT_EQ(node.lookups(), kCitizenTries);
    EXPECT_EQ(clock->sleeps, QList<int>(kCitizenTries, kCitizenWaitMs));
    EXPECT_EQ(result.keystore->state(), QStringLiteral("0x"));
}

TEST_F(KeyCreationTest, ACitizenThatNeverAppearsKeepsTheKeyUntilALaterWaitFindsIt)
{
    node.mode = fakes::FakeCitizenNode::Mode::Never;
    {
        KeyCreationFlow flow(services());
        const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("late"), kPassword));
        EXPECT_EQ(result.outcome, Outcome::CitizenMissing);
        EXPECT_FALSE(result.keystore);
        EXPECT_EQ(node.lookups(), kCitizenTries);
    }
    // Not usable: the wallet has no keystore, but the key is kept, sealed.
    EXPECT_TRUE(storedRows().isEmpty());
    const std::optional<PendingRegistration> kept = pending->load();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ruvId, QStringLiteral("00000000000a1b2c0003"));
    EXPECT_EQ(kept->keystore.name(), QStringLiteral("late"));
    expectSealedKey(kept->keystore, kPassword);
    QFile file(pending->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(kPassword.toUtf8()));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // A later start: a new flow finds the kept key and completes it.
    node.mode = fakes::FakeCitizenNode::Mode::FoundFromCall;
    node.foundFromCall = node.lookups() + 2;
    KeyCreationFlow later(services());
    ASSERT_TRUE(later.pending());
    const KeyCreationFlow::Result resumed = runTask(later.resume());
    ASSERT_EQ(resumed.outcome, Outcome::Created);
    EXPECT_EQ(resumed.keystore->pubHash(), kept->keystore.pubHash());
    EXPECT_EQ(resumed.keystore->role(), QStringLiteral("0x01"));
    EXPECT_EQ(resumed.keystore->crypto(), kept->keystore.crypto());
    const QList<KeystoreData> rows = storedRows();
    ASSERT_EQ(rows.size(), 1);
    expectSealedKey(keystoreOf(rows.first()), kPassword);
    EXPECT_EQ(later.pending()->stage, PendingRegistration::Stage::Stored);
    EXPECT_EQ(ca.registrations().size(), 1); // registered once
}

TEST_F(KeyCreationTest, FailingLookupsCountAsAttempts)
{
    for (const auto mode : {fakes::FakeCitizenNode::Mode::RpcError, fakes::FakeCitizenNode::Mode::Http500}) {
        pending->clear();
        clock->sleeps.clear();
        node.mode = mode;
        const int before = node.lookups();
        KeyCreationFlow flow(services());
        EXPECT_EQ(runTask(flow.create(QStringLiteral("k"), kPassword)).outcome, Outcome::CitizenMissing);
        EXPECT_EQ(node.lookups() - before, kCitizenTries);
        EXPECT_EQ(clock->sleeps.size(), kCitizenTries);
    }
    // No node known at all: the same, without any request.
    Web3Provider::initialize(QStringLiteral("http://127.0.0.1:1"), {});
    pending->clear();
    clock->sleeps.clear();
    KeyCreationFlow flow(services());
    EXPECT_EQ(runTask(flow.create(QStringLiteral("k"), kPassword)).outcome, Outcome::CitizenMissing);
    EXPECT_EQ(clock->sleeps.size(), kCitizenTries);
    EXPECT_TRUE(storedRows().isEmpty());
}

// The authority registers the key, but its answer does not say so: a 500, a
// closed connection, a 409 to a second copy, a body that does not read. The key
// is kept, its RuvID found by asking the authority, the request sent once, and
// the key registered exactly once.
TEST_F(KeyCreationTest, AnAnswerThatIsLostAfterTheRegistrationFindsTheRuvIdByTheKey)
{
    using Answer = fakes::FakeCertificateAuthority::Answer;
    struct Case {
        const char* name;
        Answer answer;
        fakes::FaultProxy::Fault fault;
    };
    for (const Case& c : {Case{"500", Answer::Http500, fakes::FaultProxy::Fault::None},
                          Case{"closed", Answer::RuvId, fakes::FaultProxy::Fault::CloseAfter},
                          Case{"409", Answer::Conflict, fakes::FaultProxy::Fault::None},
                          Case{"garbage", Answer::Garbage, fakes::FaultProxy::Fault::None}}) {
        SCOPED_TRACE(c.name);
        fakes::FakeCertificateAuthority authority;
        authority.answer = c.answer;
        fakes::FaultProxy proxy(authority.baseUrl());
        proxy.setFault(c.fault, [](const fakes::Request& request) { return request.method == "POST"; });
        loadApiListFromJson(
            authority.endpointAsset().replace(authority.baseUrl().toUtf8(), proxy.baseUrl().toUtf8()),
            Network::TEST_NET);
        pending->clear();
        runTask(db->deleteAll(KeystoreData::schema()));

        KeyCreationFlow flow(services());
        const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("k"), kPassword));
        ASSERT_EQ(result.outcome, Outcome::Created) << result.detail.toStdString();
        EXPECT_EQ(result.keystore->getRuvId(), QStringLiteral("0x") + authority.ruvId);
        EXPECT_EQ(authority.registrations().size(), 1);
        EXPECT_EQ(proxy.count([](const fakes::Request& request) { return request.method == "POST"; }), 1);
        EXPECT_EQ(authority.lookups(), 1);
        EXPECT_EQ(authority.registered().value(QStringLiteral("0x") + result.keystore->pubHash()),
                  authority.ruvId);
        ASSERT_EQ(storedRows().size(), 1);
        expectSealedKey(keystoreOf(storedRows().first()), kPassword);
        EXPECT_EQ(flow.pending()->stage, PendingRegistration::Stage::Stored);
    }
}

// Until the authority can say whether it registered the key, the key stays kept;
// every retry asks first, and registers only a key the authority does not know.
TEST_F(KeyCreationTest, AnUnsettledRegistrationKeepsTheKeyAndARetryNeverRegistersTwice)
{
    struct Case {
        const char* name;
        bool registersFirst; // the authority registered the first request
        int lookupStatus;    // how the lookup after the first answer goes
    };
    for (const Case& c : {Case{"registered, lookup down", true, 503}, Case{"not registered", false, 200},
                          Case{"not registered, lookup down", false, 503}}) {
        SCOPED_TRACE(c.name);
        fakes::FakeCertificateAuthority authority;
        loadApiListFromJson(authority.endpointAsset(), Network::TEST_NET);
        pending->clear();
        runTask(db->deleteAll(KeystoreData::schema()));
        authority.answer = fakes::FakeCertificateAuthority::Answer::Http500;
        authority.status = c.registersFirst ? 200 : 500;
        authority.lookupStatus = c.lookupStatus;
        const int citizenLookups = node.lookups();

        KeyCreationFlow flow(services());
        const KeyCreationFlow::Result first = runTask(flow.create(QStringLiteral("k"), kPassword));
        EXPECT_EQ(first.outcome, Outcome::RegistrationNotKnown);
        EXPECT_FALSE(first.detail.isEmpty());
        ASSERT_TRUE(flow.pending());
        EXPECT_EQ(flow.pending()->stage, PendingRegistration::Stage::Registering);
        expectSealedKey(flow.pending()->keystore, kPassword);
        const QString pubHash = flow.pending()->keystore.pubHash();
        EXPECT_EQ(node.lookups(), citizenLookups) << "no citizen is awaited without a RuvID";

        // While the lookup is down, a retry sends nothing.
        const qsizetype posted = authority.registrations().size();
        if (c.lookupStatus != 200) {
            EXPECT_EQ(runTask(flow.resume()).outcome, Outcome::RegistrationNotKnown);
            EXPECT_EQ(authority.registrations().size(), posted);
            ASSERT_TRUE(flow.pending());
        }
        authority.status = 200;
        authority.answer = fakes::FakeCertificateAuthority::Answer::RuvId;
        authority.lookupStatus = 200;
        const KeyCreationFlow::Result retried = runTask(flow.resume());
        ASSERT_EQ(retried.outcome, Outcome::Created) << retried.detail.toStdString();
        EXPECT_EQ(retried.keystore->pubHash(), pubHash);
        EXPECT_EQ(authority.registered().size(), 1);
        EXPECT_EQ(authority.registrations().size(), c.registersFirst ? 1 : 2);
        EXPECT_EQ(storedRows().size(), 1);
    }
}

// A definite refusal of the key moves it aside whole, named, where it can be
// imported; answers that say nothing definite keep it where it was.
TEST_F(KeyCreationTest, ARefusedKeyIsMovedAsideAndOtherAnswersKeepIt)
{
    struct Case {
        int status;
        std::optional<QString> message;
        Outcome outcome;
    };
    for (const Case& c :
         {Case{400, std::nullopt, Outcome::RegistrationRefused},
          Case{403, std::nullopt, Outcome::RegistrationRefused},
          Case{201, std::nullopt, Outcome::RegistrationNotKnown},
          Case{408, std::nullopt, Outcome::RegistrationNotKnown},
          Case{429, std::nullopt, Outcome::RegistrationNotKnown},
          Case{502, std::nullopt, Outcome::RegistrationNotKnown},
          Case{200, QStringLiteral("<b>quota</b> exceeded"), Outcome::RegistrationNotKnown}}) {
        SCOPED_TRACE(c.status);
        pending->clear();
        ca.status = c.status;
        ca.refuseWithMessage = c.message;
        KeyCreationFlow flow(services());
        const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("k"), kPassword));
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.message)
            EXPECT_TRUE(result.detail.contains(*c.message)) << result.detail.toStdString();
        if (c.outcome == Outcome::RegistrationNotKnown) {
            ASSERT_TRUE(flow.pending());
            EXPECT_EQ(flow.pending()->stage, PendingRegistration::Stage::Registering);
            EXPECT_TRUE(result.keptFile.isEmpty());
            continue;
        }
        EXPECT_FALSE(flow.pending());
        EXPECT_TRUE(result.keptFile.startsWith(pending->path() + QStringLiteral(".refused-")))
            << result.keptFile.toStdString();
        FilePendingRegistrationStore aside(result.keptFile);
        ASSERT_TRUE(aside.load());
        expectSealedKey(aside.load()->keystore, kPassword);
    }
    EXPECT_EQ(node.lookups(), 0);
    EXPECT_TRUE(storedRows().isEmpty());
}

// A node that never answers does not hold the user past the lookup's limit: the
// key stays kept, registered, for "Wait again".
TEST_F(KeyCreationTest, ACitizenLookupThatNeverAnswersEndsAtItsLimit)
{
    node.mode = fakes::FakeCitizenNode::Mode::Silent;
    KeyCreationServices s = services();
    s.citizenLookupLimitMs = 200;
    KeyCreationFlow flow(s);
    EXPECT_EQ(runTask(flow.create(QStringLiteral("k"), kPassword)).outcome, Outcome::CitizenMissing);
    ASSERT_TRUE(flow.pending());
    EXPECT_EQ(flow.pending()->stage, PendingRegistration::Stage::Registered);
    EXPECT_EQ(node.lookups(), 1);
}

// A backup written before its record could be cleared (a stop in between) is not
// written a second time.
TEST_F(KeyCreationTest, ABackupWrittenAlreadyIsNotDueAgain)
{
    KeyCreationServices s = services();
    std::optional<Keystore> backedUp;
    s.backupExists = [&backedUp](const Keystore& keystore) { return backedUp == keystore; };
    KeyCreationFlow flow(s);
    const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("k"), kPassword));
    ASSERT_EQ(result.outcome, Outcome::Created);
    EXPECT_EQ(flow.backupDue(), result.keystore);
    backedUp = result.keystore;
    EXPECT_FALSE(flow.backupDue());
    EXPECT_FALSE(flow.pending());
    EXPECT_EQ(storedRows().size(), 1);
}

TEST_F(KeyCreationTest, TheNewKeystoreComesAfterTheStoredOnes)
{
    runTask(db->insertOnConflictUpdate(
        db->keystore(), KeystoreData{.pubHash = QStringLiteral("aa"), .priority = 3, .body = "{}"}));
    KeyCreationFlow flow(services());
    const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("second"), kPassword));
    ASSERT_EQ(result.outcome, Outcome::Created);
    const std::optional<KeystoreData> row =
        runTask(db->findKeystore(result.keystore->pubHash()).getSingleOrNull());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->priority, 4);
}

// The disk fails at each write of the kept key: before the registration leaves,
// after its answer, after the keystore is stored. The key is never lost, the
// user is told (a full disk as such), and a later start finishes what was begun.
TEST_F(KeyCreationTest, AFailingDiskNeverLosesTheKey)
{
    for (int fault = 0; fault < 3; ++fault) {
        for (int failAt = 1; failAt <= 3; ++failAt) {
            SCOPED_TRACE("fault " + std::to_string(fault) + ", save " + std::to_string(failAt));
            QTemporaryDir home;
            const QString path = home.filePath(QStringLiteral("pending.json"));
            KeyCreationServices s = services();
            s.servicesDb = std::make_shared<ServicesDb>(Network::TEST_NET, home.path());
            s.pending = std::make_shared<FailingNthSave>(path, failAt, failingCalls(fault));
            const auto rows = [&s] { return runTask(s.servicesDb->allKeystoreList().get()); };
            const qsizetype registered = ca.registrations().size();

            KeyCreationFlow flow(s);
            const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("k"), kPassword));
            FilePendingRegistrationStore kept(path);
            switch (failAt) {
            case 1: // nothing left the machine: nothing to lose, and the user is told
                EXPECT_EQ(result.outcome, Outcome::Failed);
                EXPECT_EQ(result.diskFull, fault != 2);
                EXPECT_EQ(ca.registrations().size(), registered) << "no registration without a kept key";
                EXPECT_FALSE(kept.load());
                EXPECT_TRUE(rows().isEmpty());
                continue;
            case 2: // registered, but its RuvID could not be written: the key stays kept
                EXPECT_EQ(result.outcome, Outcome::Failed);
                EXPECT_EQ(result.diskFull, fault != 2);
                ASSERT_TRUE(kept.load());
                EXPECT_EQ(kept.load()->stage, PendingRegistration::Stage::Registering);
                expectSealedKey(kept.load()->keystore, kPassword);
                EXPECT_TRUE(rows().isEmpty());
                break;
            default: // stored; the mark that its backup is due could not be written
                EXPECT_EQ(result.outcome, Outcome::Created);
                ASSERT_TRUE(kept.load());
                EXPECT_EQ(kept.load()->stage, PendingRegistration::Stage::Registered);
                EXPECT_EQ(rows().size(), 1);
                break;
            }
            // A later start, on a healthy disk, finishes it with the kept key.
            const QString pubHash = kept.load()->keystore.pubHash();
            s.pending = std::make_shared<FilePendingRegistrationStore>(path);
            KeyCreationFlow later(s);
            const KeyCreationFlow::Result finished = runTask(later.resume());
            ASSERT_EQ(finished.outcome, Outcome::Created);
            EXPECT_EQ(finished.keystore->pubHash(), pubHash);
            ASSERT_EQ(rows().size(), 1);
            EXPECT_EQ(rows().first().pubHash, pubHash);
            EXPECT_EQ(rows().first().priority, 0);
            expectSealedKey(keystoreOf(rows().first()), kPassword);
            EXPECT_EQ(later.backupDue(), finished.keystore);
        }
    }
}

// The data folder on a real small disk that fills up while the registration
// request is on its way (needs root for the tmpfs).
TEST_F(KeyCreationTest, ADiskThatFillsDuringTheRegistrationKeepsTheKey)
{
    SmallTmpfs disk(2 * 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    KeyCreationServices s = services();
    s.servicesDb = std::make_shared<ServicesDb>(Network::TEST_NET, disk.path());
    s.pending = std::make_shared<FilePendingRegistrationStore>(disk.filePath(QStringLiteral("pending.json")));
    const auto registerCitizen = s.registerCitizen;
    s.registerCitizen = [registerCitizen, &disk,
                         first = std::make_shared<bool>(true)](join::JoinRegisterRequest request) {
        if (std::exchange(*first, false))
            disk.fill();
        return registerCitizen(std::move(request));
    };

    KeyCreationFlow flow(s);
    const KeyCreationFlow::Result result = runTask(flow.create(QStringLiteral("full"), kPassword));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.diskFull) << result.detail.toStdString();
    const std::optional<PendingRegistration> kept = flow.pending();
    ASSERT_TRUE(kept);
    expectSealedKey(kept->keystore, kPassword);

    disk.free();
    KeyCreationFlow later(s);
    const KeyCreationFlow::Result finished = runTask(later.resume());
    ASSERT_EQ(finished.outcome, Outcome::Created) << finished.detail.toStdString();
    EXPECT_EQ(finished.keystore->pubHash(), kept->keystore.pubHash());
}

// A kept key that cannot be read is moved aside, never overwritten or deleted,
// and a new key can be made.
TEST_F(KeyCreationTest, AnUnreadableKeptKeyIsMovedAsideWhole)
{
    for (const QByteArray& damaged : {QByteArray(R"({"ruvId":"00000000000a1b2c0003","keystore":{"cry)"),
                                      QByteArray(), QByteArray(R"({"ruvId":1})")}) {
        SCOPED_TRACE(damaged.toStdString());
        {
            QFile file(pending->path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        KeyCreationFlow flow(services());
        EXPECT_FALSE(flow.pending());
        const QString aside = flow.damagedPendingFile();
        EXPECT_TRUE(aside.startsWith(pending->path() + QStringLiteral(".damaged-"))) << aside.toStdString();
        QFile keptFile(aside);
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), damaged);
        EXPECT_FALSE(QFile::exists(pending->path()));
        EXPECT_EQ(runTask(flow.create(QStringLiteral("new"), kPassword)).outcome, Outcome::Created);
        EXPECT_TRUE(QFile::exists(aside)) << "kept through the next creation";
        flow.backupWritten();
        runTask(db->deleteAll(KeystoreData::schema()));
    }
}

TEST(RuvIdOf, SplitsCitizenIdAndAccountNumber)
{
    struct Case {
        QString text;
        std::optional<std::pair<QString, qint64>> expected;
    };
    const QList<Case> cases{
        {QStringLiteral("00000000000a1b2c00ff"), std::pair{QStringLiteral("00000000000a1b2c"), qint64(255)}},
        {QStringLiteral("00000000000a1b2c"), std::pair{QStringLiteral("00000000000a1b2c"), qint64(2)}},
        {QStringLiteral("00000000000a1b2czz"), std::pair{QStringLiteral("00000000000a1b2c"), qint64(2)}},
        {QStringLiteral("00000000000a1b2"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<ruv_keystore::RuvId> id = KeyCreationFlow::ruvIdOf(c.text);
        ASSERT_EQ(id.has_value(), c.expected.has_value());
        if (id) {
            EXPECT_EQ(id->citizenId(), c.expected->first);
            EXPECT_EQ(id->accountNum(), c.expected->second);
        }
    }
}

} // namespace
