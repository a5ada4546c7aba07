#include "app/app_config.h"
#include "app/configured_jobs.h"

#include "ruv_web3/core/http_client.h"

#include <memory>
#include <stdexcept>

#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include "app/damaged_files.h"
#include "app/engine_context.h"
#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "network/app_preferences.h"
#include "network/data/balance_update.h"
#include "network/data/coin_list_update.h"
#include "network/locale_platform.h"
#include "network/node_list.h"
#include "ruv_keystore_loader/src/utils/log_print.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/log_print.h"
#include "utils/private_files.h"

namespace {
thread_local std::unique_ptr<QSettings> t_sharedPreferences;
thread_local std::shared_ptr<MemoryDb> t_memoryDb;
thread_local std::shared_ptr<ServicesDb> t_servicesDb;
thread_local std::shared_ptr<PersonalizeDb> t_personalizeDb;

void requireConfig()
{
    if (!t_sharedPreferences)
        throw std::logic_error("The configuration is not open yet.");
}
} // namespace

bool preferenceBool(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.typeId() == QMetaType::QString && value.toString() == QStringLiteral("true");
}

QCoro::Task<> initConfig()
{
    // 1. The preferences store. The profile is the user's alone: what is made from
    // now on is, and what an older version left open is tightened. A file that
    // cannot be read is kept aside (the splash says so) and the defaults are used.
    private_files::createPrivately();
    private_files::tighten(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    app_preferences::installGuardedFormat();
    if (const auto kept = app_preferences::keepDamagedFileAside())
        printLine(QStringLiteral("damaged preferences moved aside : ") + *kept);
    auto preferences = std::make_unique<QSettings>();
    private_files::tighten(QFileInfo(preferences->fileName()).absolutePath());
    if (preferences->status() == QSettings::AccessError)
        throw std::runtime_error(
            ("The preferences cannot be read: " + preferences->fileName()).toStdString());
    if (!t_sharedPreferences)
        EngineContext::addReleaseStep([] {
            t_personalizeDb.reset();
            t_servicesDb.reset();
            t_memoryDb.reset();
            t_sharedPreferences.reset();
        });
    t_sharedPreferences = std::move(preferences);
    QSettings& prefs = *t_sharedPreferences;

    // 2. The network.
    const QVariant stored = prefs.value(QStringLiteral("network"));
    setNetwork(networkFromPreference(
        stored.typeId() == QMetaType::QString ? std::optional<QString>(stored.toString()) : std::nullopt));

    // 3. New database objects; each opens its connection at its first statement,
    // the two files under the name of the network just selected.
    t_memoryDb = std::make_shared<MemoryDb>();
    t_servicesDb = std::make_shared<ServicesDb>(network());
    t_personalizeDb = std::make_shared<PersonalizeDb>(network());
    // Damage met after the start is named to the user, wherever it is met.
    t_servicesDb->setDamageHandler(reportDamagedFile);
    t_personalizeDb->setDamageHandler(reportDamagedFile);

    // 4. The log gates: a true preference turns its gate on; nothing here turns one off.
    const struct {
        const char* key;
        void (*turnOn)();
    } gates[] = {
        {"log_print_main", [] { setLogPrintEnabled(true); }},
        {"log_print_ruv_key", [] { ruv_keystore::setNeedPrint(true); }},
        {"log_print_web3_ruv", [] { ruv_web3::setNeedPrint(true); }},
        {"log_print_web3_eth", [] { ruv_web3::eth::setNeedPrint(true); }},
        {"log_print_btc", [] { btc::setNeedPrint(true); }},
    };
    for (const auto& gate : gates) {
        if (preferenceBool(prefs, QString::fromLatin1(gate.key)))
            gate.turnOn();
    }

    // 5. The largest reply body a service may send (bytes; absent or not a
    // positive number: the default).
    ruv_web3::setMaxReplyBytes(prefs.value(QStringLiteral("max_reply_bytes")).toLongLong());
    co_return;
}

QSettings& getSharedPreferences()
{
    requireConfig();
    return *t_sharedPreferences;
}

std::shared_ptr<MemoryDb> memoryDb()
{
    requireConfig();
    return t_memoryDb;
}

std::shared_ptr<ServicesDb> serviceDb()
{
    requireConfig();
    return t_servicesDb;
}

std::shared_ptr<PersonalizeDb> personalizeDb()
{
    requireConfig();
    return t_personalizeDb;
}

bool isDebugMode()
{
    requireConfig();
    t_sharedPreferences->sync();
    return preferenceBool(*t_sharedPreferences, QStringLiteral("debug_mode"));
}

namespace {
QString balancesUpdatedKey()
{
    return QStringLiteral("balances_updated_at/") + networkText(network());
}
} // namespace

std::optional<QDateTime> balancesUpdatedAt()
{
    const QDateTime stored =
        QDateTime::fromString(getSharedPreferences().value(balancesUpdatedKey()).toString(), Qt::ISODate);
    return stored.isValid() ? std::optional<QDateTime>(stored) : std::nullopt;
}

std::optional<QDateTime> balancesUpdatedAt(const QString& chainCoin)
{
    const QDateTime stored = QDateTime::fromString(
        getSharedPreferences().value(balancesUpdatedKey() + QLatin1Char('/') + chainCoin).toString(),
        Qt::ISODate);
    return stored.isValid() ? std::optional<QDateTime>(stored) : balancesUpdatedAt();
}

void checkBalancesRefreshed(const BalanceMap& balances)
{
    QHash<QString, std::optional<QDateTime>> failed;
    for (const QString& currencyId : balances.failedCoins())
        failed.insert(currencyId, balancesUpdatedAt(chainCoinOf(currencyId)));
    if (!failed.isEmpty())
        throw BalancesNotRefreshed(std::move(failed));
}

QCoro::Task<> refreshData()
{
    const QList<NodeInfo> nodes = co_await updateNodeList();
    const QList<CoinServiceInfo> coins = co_await updateCoinList();
    const BalanceMap balances = co_await allUpdateBalance();
    logPrint(QStringLiteral("[refreshData] reload node list[%1]").arg(nodes.size()));
    logPrint(QStringLiteral("[refreshData] reload coin list[%1]").arg(coins.size()));
    logPrint(QStringLiteral("[refreshData] reload balance map[%1]").arg(balances.size()));
    // A chain that could not be read keeps the time of its last good refresh;
    // the others, and the whole when all were read, get this one.
    QSet<QString> failed;
    for (const QString& currencyId : balances.failedCoins())
        failed.insert(chainCoinOf(currencyId));
    QSettings& prefs = getSharedPreferences();
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const QString& chainCoin :
         {QStringLiteral("000000000001"), QStringLiteral("010000000002"), QStringLiteral("020000000003")}) {
        if (!failed.contains(chainCoin))
            prefs.setValue(balancesUpdatedKey() + QLatin1Char('/') + chainCoin, now);
    }
    checkBalancesRefreshed(balances);
    prefs.setValue(balancesUpdatedKey(), now);
    logPrint(QStringLiteral("[refreshData] done refresh data."));
}

QString currentLocale(const QStringList& names)
{
    const QString formed = LocalePlatform::formedLocaleName();
    return names.contains(formed) ? formed : QStringLiteral("en_KR");
}
