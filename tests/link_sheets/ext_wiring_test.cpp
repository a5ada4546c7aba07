// The window's flows make their engines themselves: the session-token key comes
// from the secure storage, made once even when two requests arrive together, and
// a storage that fails stops the flow before anything is asked or sent.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

#include "app/wiring_ext.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "widget/localization/app_localization.h"

namespace {

// Secure storage whose reads take a while, as a key chain's do.
struct SlowSecrets : extinterface::SecretStore {
    QMap<QString, QString> entries;
    int reads = 0;
    int writes = 0;
    bool failing = false;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        if (failing)
            throw std::runtime_error("secure storage read \"key\" failed: no Secret Service");
        std::optional<QString> value;
        if (entries.contains(key))
            value = entries.value(key);
        co_return value;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        entries.insert(key, value);
        co_return;
    }
};

struct Wallet {
    QTemporaryDir dir;
    std::shared_ptr<ServicesDb> servicesDb = std::make_shared<ServicesDb>(Network::TEST_NET, dir.path());
    std::shared_ptr<PersonalizeDb> personalizeDb =
        std::make_shared<PersonalizeDb>(Network::TEST_NET, dir.path());
    SlowSecrets secrets;

    link_flow::LinkFlows flows()
    {
        ext_wiring::EngineParts parts;
        parts.servicesDb = [this] { return servicesDb; };
        parts.personalizeDb = [this] { return personalizeDb; };
        parts.network = [] { return Network::TEST_NET; };
        parts.secrets = &secrets;
        return ext_wiring::windowFlows(std::move(parts));
    }
};

QString errorOf(QCoro::Task<bool> task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// A request without a session id: the engine refuses it before any prompt.
const extinterface::TypeData kNoSession = extinterface::TypeData::fromJson(QJsonObject{});

TEST(ExtWiring, TwoRequestsTogetherMakeOneSessionKey)
{
    Wallet wallet;
    link_flow::LinkFlows flows = wallet.flows();
    auto first = flows.mutualAuthentication(kNoSession);
    auto second = flows.mutualAuthentication(kNoSession);
    const QString refused = AppLocalization::tr(QStringLiteral("external_interface_session_id_empty"));
    EXPECT_EQ(errorOf(std::move(first)), refused);
    EXPECT_EQ(errorOf(std::move(second)), refused);
    EXPECT_EQ(wallet.secrets.writes, 1);
    EXPECT_EQ(wallet.secrets.entries.value(extinterface::kSessionTokenKeyEntry).size(), 64);
    // Later flows keep the key they have.
    EXPECT_EQ(errorOf(flows.mutualAuthentication(kNoSession)), refused);
    EXPECT_EQ(wallet.secrets.reads, 1);
}

TEST(ExtWiring, AFailingSecureStorageStopsTheFlowAndMakesNoKey)
{
    Wallet wallet;
    wallet.secrets.failing = true;
    link_flow::LinkFlows flows = wallet.flows();
    EXPECT_TRUE(errorOf(flows.mutualAuthentication(kNoSession)).contains("no Secret Service"));
    EXPECT_EQ(wallet.secrets.writes, 0);
    // Tried again at the next request.
    wallet.secrets.failing = false;
    EXPECT_EQ(errorOf(flows.mutualAuthentication(kNoSession)),
              AppLocalization::tr(QStringLiteral("external_interface_session_id_empty")));
    EXPECT_EQ(wallet.secrets.writes, 1);
}

} // namespace
