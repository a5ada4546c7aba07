#pragma once

#include <memory>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "screen/wallet/wallet_home_services.h"

namespace wallet_home {

// A keystore body with RuvID, Ethereum and Bitcoin blocks.
QString keystoreBody(const QString& pubHash, const QString& name);
// A coin's coin_info row at `priority`.
CoinInfoData coinRow(const QString& currencyId, const QString& symbol, const QString& networkSymbol,
                     qint64 priority, const QString& contract = {}, const QString& marketCapId = {},
                     const QString& name = {});
// A market item body with a price.
ExchangeRatioData ratioRow(const QString& marketCapId, double price);

// What the fake services were asked.
struct Calls {
    int refresh = 0;
    int deliverWatch = 0;
    int fetchNotices = 0;
    QStringList openedUrls;
    QStringList openedRoutes;
    QList<QJsonArray> shownPopups;
    QStringList storedLinks;
};

// Databases in a temporary folder and services whose outside parts are fakes
// that record their calls.
class WalletHomeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    WalletHomeServices services();

    void addKeystore(const QString& pubHash, const QString& name, qint64 priority);
    void addCoins(const QList<CoinInfoData>& rows);
    void setBalance(const QString& pubHash, const QString& currencyId, double balance);
    void setRatio(const QString& marketCapId, double price);
    // Spins the event loop until queued watch deliveries have arrived.
    static void settle(int ms = 30);

    QTemporaryDir dir;
    std::shared_ptr<ServicesDb> servicesDb;
    std::shared_ptr<PersonalizeDb> personalizeDb;
    std::shared_ptr<MemoryDb> memoryDb;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();

    // Answers of the fakes.
    Network networkValue = Network::MAIN_NET;
    bool debugMode = false;
    std::optional<QJsonArray> noticeReply = QJsonArray();
    bool noticesFail = false;
    std::optional<QString> pickedFile;
    QVariant routeResult;
    bool storeFails = false;
};

} // namespace wallet_home
