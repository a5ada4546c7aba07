/*
 * Describes the keystore, coin and exchange-ratio tables of one network's services database and
 * the queries that read them. Each schema is built from its record's field list, and the
 * constructor registers all three with Database. A coin's priority decides which coin list it
 * appears in.
 */
#include "database/services_db.h"

#include <QDir>

const TableSchema& KeystoreData::schema()
{
    // Built on the first call and kept until the program ends, so the pointer the constructor puts
    // in `tables` stays valid.
    static const TableSchema table =
        makeTableSchema<KeystoreData>(QStringLiteral("keystore"), {QStringLiteral("pub_hash")});
    return table;
}

const TableSchema& CoinInfoData::schema()
{
    static const TableSchema table =
        makeTableSchema<CoinInfoData>(QStringLiteral("coin_info"), {QStringLiteral("currency_id")});
    return table;
}

const TableSchema& ExchangeRatioData::schema()
{
    // The key spans two columns, which SQL can declare only as a table constraint; the key list
    // and the constraint text must name the same columns.
    static const TableSchema table = makeTableSchema<ExchangeRatioData>(
        QStringLiteral("exchange_ratio"),
        {QStringLiteral("from_currency_symbol"), QStringLiteral("to_currency_symbol")},
        {QStringLiteral("PRIMARY KEY(from_currency_symbol, to_currency_symbol)")});
    return table;
}

CoinInfoData CoinInfoData::fromCoinServiceInfo(const CoinServiceInfo& coin, std::optional<qint64> priority)
{
    // Both optionals are dereferenced below, so an absent one has to throw first. An empty string
    // still passes.
    if (!coin.dappSymbol)
        throw InvalidDataException(
            QStringLiteral("coin %1: symbol (dapp_symbol) is missing").arg(coin.currencyId));
    if (!coin.dappType)
        throw InvalidDataException(
            QStringLiteral("coin %1: networkSymbol (dapp_type) is missing").arg(coin.currencyId));
    return CoinInfoData{
        .currencyId = coin.currencyId,
        .symbol = *coin.dappSymbol,
        .networkSymbol = *coin.dappType,
        .contract = coin.contract,
        .priority = priority,
        .body = coin.toJson().toJsonText(),
    };
}

ServicesDb::ServicesDb(std::optional<Network> network, const QString& directory)
    : Database({
          .path =
              [network, directory] {
                  // Runs when the path is asked for, not at construction, so a default network is
                  // looked up at that moment. `::` is needed because the captured `network` hides
                  // the function.
                  const QString name = networkText(network.value_or(::network())) + QStringLiteral("_sdb.db");
                  return QDir(databaseDirectory(directory)).filePath(name);
              },
          .writeAheadLog = true,
          .schemaVersion = 1,
          .tables = {&KeystoreData::schema(), &CoinInfoData::schema(), &ExchangeRatioData::schema()},
          .emptyFileIsDamaged = true,
      })
{
}

Query<ExchangeRatioData> ServicesDb::findExchangeRatio(const QString& marketCapId) const
{
    return selectRows<ExchangeRatioData>(
        QStringLiteral("SELECT * FROM exchange_ratio WHERE market_cap_id = ? LIMIT 1"), {marketCapId});
}

Query<ExchangeRatioData> ServicesDb::allExchangeRatio() const
{
    return selectRows<ExchangeRatioData>(QStringLiteral("SELECT * FROM exchange_ratio"));
}

Query<CoinInfoData> ServicesDb::findCoinInfoByContract(const std::optional<QString>& contract) const
{
    // An absent contract is bound as NULL, and `=` is never true for NULL, so the query then
    // yields no row.
    return selectRows<CoinInfoData>(QStringLiteral("SELECT * FROM coin_info WHERE contract = ? LIMIT 1"),
                                    {contract ? QVariant(*contract) : QVariant()});
}

Query<CoinInfoData> ServicesDb::findCoinInfo(const QString& currencyId) const
{
    return selectRows<CoinInfoData>(QStringLiteral("SELECT * FROM coin_info WHERE currency_id = ? LIMIT 1"),
                                    {currencyId});
}

Query<CoinInfoData> ServicesDb::unselectedCoinInfoList() const
{
    return selectRows<CoinInfoData>(
        QStringLiteral("SELECT * FROM coin_info WHERE priority >= 1000 ORDER BY priority ASC"));
}

Query<CoinInfoData> ServicesDb::selectedCoinInfoList() const
{
    // Priority 999 is still selected and 1000 is not. A negative or NULL priority falls in neither
    // this list nor the unselected one, only in allCoinInfoList.
    return selectRows<CoinInfoData>(QStringLiteral(
        "SELECT * FROM coin_info WHERE priority >= 0 AND priority < 1000 ORDER BY priority ASC"));
}

Query<CoinInfoData> ServicesDb::allCoinInfoList() const
{
    // SQLite sorts NULL before every number, so coins without a priority come first.
    return selectRows<CoinInfoData>(QStringLiteral("SELECT * FROM coin_info ORDER BY priority ASC"));
}

Query<std::optional<qint64>> ServicesDb::latestKeystorePriority() const
{
    return customSelect<std::optional<qint64>>(
        QStringLiteral("SELECT MAX(priority) FROM keystore"), {}, {KeystoreData::schema().name},
        [](const SqlRow& row) -> std::optional<qint64> {
            // The key is the name SQLite gives the unaliased expression; it must change together
            // with the SQL text.
            const QVariant value = row.value(QStringLiteral("MAX(priority)"));
            // MAX over an empty table still returns one row, holding NULL. Without this check
            // toLongLong would turn it into 0, the same as a real priority of 0.
            if (value.isNull())
                return std::nullopt;
            return value.toLongLong();
        });
}

Query<KeystoreData> ServicesDb::findKeystore(const QString& pubHash) const
{
    return selectRows<KeystoreData>(QStringLiteral("SELECT * FROM keystore WHERE pub_hash = ? LIMIT 1"),
                                    {pubHash});
}

Query<KeystoreData> ServicesDb::allKeystoreList() const
{
    return selectRows<KeystoreData>(QStringLiteral("SELECT * FROM keystore ORDER BY priority ASC"));
}

bool ServicesDb::isServicesFile(const QString& path)
{
    // Looks at the name alone, case-sensitively, and must match the suffix the constructor
    // appends. A name ending in "_pdb.db" gives false.
    return path.endsWith(QStringLiteral("_sdb.db"));
}
