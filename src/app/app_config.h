#pragma once

#include <memory>
#include <optional>

#include <QDateTime>

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "config/network_type.h"

class QSettings;
class MemoryDb;
class PersonalizeDb;
class ServicesDb;
class BalanceMap;

// The configuration of the window's engine: the preferences store, the selected
// network, the three databases of that network and the log gates. Every value is
// per engine; the headless engine never opens it.

// Opens the preferences, selects the network from the preference "network", makes
// new database objects for it and turns on the log gates that the preferences ask
// for. Fails (replacing nothing) when the preferences store cannot be read.
QCoro::Task<> initConfig();

// The preferences store that initConfig opened; throws std::logic_error before.
QSettings& getSharedPreferences();

// The current database objects: made anew by each initConfig (holders of an
// earlier one keep using it); throw std::logic_error before the first.
std::shared_ptr<MemoryDb> memoryDb();
std::shared_ptr<ServicesDb> serviceDb();
std::shared_ptr<PersonalizeDb> personalizeDb();

// The preference "debug_mode" (false when absent), read afresh on every call;
// throws before initConfig.
bool isDebugMode();

// The wallet main screen's full data refresh: the node list, then the coin list
// (with the exchange rates), then the balances of every keystore, each waited
// for; stops at the first failure and passes it on. Chains whose balances could
// not be read end it with BalancesNotRefreshed once the others are stored.
QCoro::Task<> refreshData();

// A boolean preference: true only for a stored true (or the text "true").
bool preferenceBool(const QSettings& settings, const QString& key);

// When the balances of the configured network were last refreshed in full by
// refreshData (none: not on record).
std::optional<QDateTime> balancesUpdatedAt();
// The same for one chain, by its base coin id ("000000000001", "010000000002",
// "020000000003"): the last refresh that read it whole (the whole's time when
// none is on record for it).
std::optional<QDateTime> balancesUpdatedAt(const QString& chainCoin);
// Throws BalancesNotRefreshed (network/data/balance_update.h) naming the coins
// whose balances `balances` could not read, with their chains' last good times.
void checkBalancesRefreshed(const BalanceMap& balances);

// LocalePlatform::formedLocaleName() (network/locale_platform.h) when `names`
// contains it exactly, else "en_KR".
QString currentLocale(const QStringList& names);
