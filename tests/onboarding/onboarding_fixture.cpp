/*
 * Builds the world the onboarding tests run in: cheaply sealed keystores, file calls that fail on
 * demand, and a service set wired to a fake authority and node. The fixture points the
 * program-wide endpoint list and node list at its fakes, and the services then reach them through
 * the ordinary network functions. Database and pending file share one temporary folder, so a
 * second flow built from the same fixture finds what the first one left.
 */
#include "onboarding_fixture.h"

#include <cerrno>

#include <unistd.h>

#include "common/task_helpers.h"
#include "flows/onboarding/citizen_lookup.h"
#include "network/api_list.h"
#include "network/web3_provider.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace onboarding_test {

namespace {
// The import re-seals each key under the wallet password with a fresh block; these
// tests are about the screens and flows, not the cost, so fresh blocks are cheap in
// the whole program. The default cost has its own test in tests/keystore.
const ruv_keystore::ScryptKdfParams::TestCost kCheapNewBlocks(1024);
} // namespace

ruv_keystore::Crypto cheapCrypto()
{
    using namespace ruv_keystore;
    const Crypto fresh = Crypto::newInstance();
    // Only the cipher parameters and salt come from the fresh block; ciphertext and MAC stay
    // empty, so this block can derive a key but holds none yet.
    return Crypto(fresh.getCipherParams(), {}, ScryptKdfParams(32, 16, 1, 8, fresh.getKdfParams().getSalt()),
                  {});
}

ruv_keystore::Keystore makeKeystore(const QByteArray& key, const QString& password, const QString& name)
{
    using namespace ruv_keystore;
    const Crypto small = cheapCrypto();
    const QByteArray derived = runTask(small.asyncDeriveKey(password));
    const QByteArray ciphertext = small.getCipherParams().encrypt(derived, key);
    // The sealed block must repeat the cipher and KDF parameters used above, or the password would
    // no longer open it.
    const Crypto crypto(small.getCipherParams(), ciphertext, small.getKdfParams(),
                        Crypto::makeMac(derived, ciphertext));
    const Ethereum ethereum = Ethereum::fromPrivateKey(key);
    return Keystore(crypto, ruv_web3::hexEncode(ruv_web3::ECKeyPair(key).pubKeyHash()), ethereum.address(),
                    RuvId(QStringLiteral("00000000000a1b2c"), 1), ethereum, Bitcoin::fromPrivateKey(key),
                    QStringLiteral("7d4f3c1e-0000-4000-8000-000000000001"), name, QStringLiteral("0x01"),
                    QStringLiteral("0x02"), 1765950000000, 4);
}

FailingNthSave::FailingNthSave(const QString& path, int failAt, verified_file::FileCalls failing)
    : m_healthy(path), m_failing(path, std::move(failing)), m_failAt(failAt)
{
}

void FailingNthSave::save(const PendingRegistration& pending)
{
    (++m_saves == m_failAt ? m_failing : m_healthy).save(pending);
}

verified_file::FileCalls failingCalls(int fault)
{
    verified_file::FileCalls calls = verified_file::FileCalls::system();
    switch (fault) {
    case 0:
        // The flag is shared because copies of the callable must agree on which write came first.
        // A 900-byte first write puts down 300 bytes, and every later one reports a full disk.
        calls.write = [first = std::make_shared<bool>(true)](int fd, const void* data,
                                                             size_t size) -> ssize_t {
            if (std::exchange(*first, false))
                return ::write(fd, data, size / 3);
            errno = ENOSPC;
            return -1;
        };
        break;
    case 1:
        calls.write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        break;
    default:
        // Here the writes succeed and only the flush fails, with an I/O error rather than a full
        // disk.
        calls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
        break;
    }
    return calls;
}

KeyCreationFixture::KeyCreationFixture()
    : db(std::make_shared<ServicesDb>(Network::TEST_NET, dir.path())),
      pending(std::make_shared<FilePendingRegistrationStore>(dir.filePath(QStringLiteral("pending.json"))))
{
    loadApiListFromJson(ca.endpointAsset(), Network::TEST_NET);
    Web3Provider::initialize(QStringLiteral("http://127.0.0.1:1"),
                             {{node.baseUrl(), QStringLiteral("0x00000000000000010001")}});
}

KeyCreationFixture::~KeyCreationFixture()
{
    // The node list outlives the fixture, so it is emptied before the fake node goes away.
    Web3Provider::initialize(QStringLiteral("http://127.0.0.1:1"), {});
}

KeyCreationServices KeyCreationFixture::services() const
{
    KeyCreationServices s;
    s.servicesDb = db;
    s.registerCitizen = [](join::JoinRegisterRequest request) {
        return join::registerKey(std::move(request));
    };
    s.findRegistration = [](QString publicKeyHash) {
        return join::findRegisteredRuvId(std::move(publicKeyHash));
    };
    s.lookupCitizen = [](QString ruvId) -> QCoro::Task<std::optional<ruv_web3::Citizen>> {
        // The provider is asked at each lookup, so a node list changed after this call still takes
        // effect.
        co_return co_await lookupCitizen(Web3Provider::anyRuvWeb3Service(), std::move(ruvId));
    };
    s.clock = clock;
    s.pending = pending;
    s.newCrypto = cheapCrypto;
    s.country = [] { return QStringLiteral("ko_KR"); };
    return s;
}

QList<KeystoreData> KeyCreationFixture::storedRows() const
{
    return runTask(db->allKeystoreList().get());
}

} // namespace onboarding_test
