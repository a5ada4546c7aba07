/*
 * Checks how initConfig() turns stored preferences into the thread's running configuration: the
 * network, the three databases, the log gates and the debug flag. The tests write preferences
 * through a separate QSettings, run initConfig() to completion with runTask, then read the result
 * through free functions such as network() and serviceDb(). That state outlives a single test, so
 * the fixture puts it back both before and after each one. Getters throw std::logic_error until a
 * configuration is open, and an opening that fails leaves the previous one in force.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "app/app_config.h"
#include "app/engine_context.h"
#include "common/task_helpers.h"
#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "network/locale_platform.h"
#include "ruv_keystore_loader/src/utils/log_print.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/log_print.h"

namespace {

class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Clearing the preferences is not enough: the log gates and the network are set through free
    // functions and keep their values after the stored keys are gone. Since initConfig() can
    // switch a gate on but not off, a gate left on by one test would make the next one pass or
    // fail wrongly, so they are closed here by hand.
    static void reset()
    {
        EngineContext::releaseThreadState();
        QSettings prefs;
        prefs.clear();
        prefs.sync();
        setLogPrintEnabled(false);
        ruv_keystore::setNeedPrint(false);
        ruv_web3::setNeedPrint(false);
        ruv_web3::eth::setNeedPrint(false);
        btc::setNeedPrint(false);
        setNetwork(Network::MAIN_NET);
    }
    // Writes through its own QSettings object and syncs, so that the value is in the backing store
    // before the caller opens or reads the configuration.
    static void store(const QString& key, const QVariant& value)
    {
        QSettings prefs;
        prefs.setValue(key, value);
        prefs.sync();
    }
};

TEST_F(AppConfigTest, GettersFailBeforeTheConfigurationIsOpen)
{
    EXPECT_THROW(getSharedPreferences(), std::logic_error);
    EXPECT_THROW(isDebugMode(), std::logic_error);
}

TEST_F(AppConfigTest, SelectsTheNetworkFromThePreference)
{
    const struct {
        std::optional<QString> stored;
        Network expected;
    } cases[] = {
        {std::nullopt, Network::MAIN_NET},       {"Network.TEST_NET", Network::TEST_NET},
        {"Network.DEV_NET", Network::DEV_NET},   {"TEST_NET", Network::MAIN_NET},
        {"network.test_net", Network::MAIN_NET}, {"Network.LOCAL_NET", Network::LOCAL_NET},
        {"LOCAL_NET", Network::MAIN_NET},
    };
    // The cases show that the match is exact and case-sensitive and includes the "Network."
    // prefix: "TEST_NET" and "network.test_net" both fall back to MAIN_NET, as an absent key does.
    for (const auto& c : cases) {
        reset();
        if (c.stored)
            store("network", *c.stored);
        // Starts from a network other than the expected one, so a pass proves that initConfig()
        // assigned it. For the stored "TEST_NET", the network is TEST_NET beforehand and must end
        // as MAIN_NET.
        setNetwork(Network::TEST_NET == c.expected ? Network::MAIN_NET : Network::TEST_NET);
        runTask(initConfig());
        EXPECT_EQ(network(), c.expected) << c.stored.value_or("(absent)").toStdString();
        if (c.stored) // the stored text is not rewritten
            EXPECT_EQ(getSharedPreferences().value("network").toString(), *c.stored);
    }
}

TEST_F(AppConfigTest, EachOpeningMakesNewDatabasesForTheNetwork)
{
    EXPECT_THROW(serviceDb(), std::logic_error);
    store("network", "Network.TEST_NET");
    runTask(initConfig());
    // These handles are held across the second opening. The old objects therefore stay alive, and
    // the pointer comparisons below cannot be fooled by a new object reusing a freed address.
    const auto services = serviceDb();
    const auto personalize = personalizeDb();
    const auto memory = memoryDb();

    store("network", "Network.MAIN_NET");
    runTask(initConfig());
    EXPECT_NE(serviceDb(), services);
    EXPECT_NE(personalizeDb(), personalize);
    EXPECT_NE(memoryDb(), memory);

    // A holder of the earlier object keeps using it, on its own network's file.
    runTask(services->allExchangeRatio().get());
    // A statement has to run on both service databases before the file checks, because a database
    // file appears only once it is used. No statement touches the personalize database, so its
    // file stays absent.
    runTask(serviceDb()->allExchangeRatio().get());
    const QDir support(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_TRUE(support.exists("Network.TEST_NET_sdb.db"));
    EXPECT_TRUE(support.exists("Network.MAIN_NET_sdb.db"));
    EXPECT_FALSE(support.exists("Network.MAIN_NET_pdb.db")); // opened at its first statement
}

TEST_F(AppConfigTest, PreferencesTurnLogGatesOnButNeverOff)
{
    store("log_print_main", true);
    store("log_print_web3_eth", true);
    store("log_print_btc", false);
    runTask(initConfig());
    EXPECT_TRUE(logPrintEnabled());
    EXPECT_TRUE(ruv_web3::eth::needPrint());
    EXPECT_FALSE(ruv_web3::needPrint());
    EXPECT_FALSE(ruv_keystore::needPrint());
    EXPECT_FALSE(btc::needPrint());

    // A second opening in the same run: the main gate stays open although its preference is now
    // false, while the newly stored key opens one more gate.
    store("log_print_main", false);
    store("log_print_ruv_key", true);
    runTask(initConfig());
    EXPECT_TRUE(logPrintEnabled());
    EXPECT_TRUE(ruv_keystore::needPrint());
}

TEST_F(AppConfigTest, DebugModeIsReadAfreshEachTime)
{
    runTask(initConfig());
    EXPECT_FALSE(isDebugMode());
    store("debug_mode", true);
    EXPECT_TRUE(isDebugMode());
    store("debug_mode", false);
    EXPECT_FALSE(isDebugMode());
}

TEST_F(AppConfigTest, UnreadablePreferencesFailAndReplaceNothing)
{
    store("network", "Network.TEST_NET");
    runTask(initConfig());
    // The address is kept to show that the failed opening did not swap the preferences object for
    // another.
    const QSettings* opened = &getSharedPreferences();
    const QString file = QSettings().fileName();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    EXPECT_THROW(runTask(initConfig()), std::runtime_error);
    EXPECT_EQ(network(), Network::TEST_NET);
    EXPECT_EQ(&getSharedPreferences(), opened);
    // Removes the folder so that the fixture's reset, and the tests after it, can write the
    // preferences file again.
    QDir(file).removeRecursively();
}

TEST(CurrentLocale, FallsBackToEnglishKorea)
{
    // The requested names are compared with case: the lower-cased form of a name accepted one line
    // earlier no longer matches and yields "en_KR", as an empty list does.
    const QString formed = LocalePlatform::formedLocaleName();
    EXPECT_EQ(currentLocale({"xx_YY", formed}), formed);
    EXPECT_EQ(currentLocale({"xx_YY", formed.toLower()}), "en_KR");
    EXPECT_EQ(currentLocale({}), "en_KR");
}

} // namespace
