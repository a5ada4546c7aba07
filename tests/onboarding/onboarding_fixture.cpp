#include "onboarding_fixture.h"

#include "common/task_helpers.h"
#include "flows/onboarding/citizen_lookup.h"
#include "network/api_list.h"
#include "network/web3_provider.h"

namespace onboarding_test {

ruv_keystore::Crypto cheapCrypto()
{
    using namespace ruv_keystore;
    const Crypto fresh = Crypto::newInstance();
    return Crypto(fresh.getCipherParams(), {}, ScryptKdfParams(32, 16, 1, 8, fresh.getKdfParams().getSalt()),
                  {});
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
    Web3Provider::initialize(QStringLiteral("http://127.0.0.1:1"), {});
}

KeyCreationServices KeyCreationFixture::services() const
{
    KeyCreationServices s;
    s.servicesDb = db;
    s.registerCitizen = [](join::JoinRegisterRequest request) {
        return join::postJoinRegister(std::move(request));
    };
    s.lookupCitizen = [](QString ruvId) { return lookupCitizenOnAnyNode(std::move(ruvId)); };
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
