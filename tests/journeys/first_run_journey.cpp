// Journey 1: the first run. A fresh profile on the local network: splash, intro,
// join, the agreements, a new key; the coin editor adds the other chains' coins,
// and the wallet list shows what the faucets gave on all three chains, with their
// fiat values at the market service's prices.
#include "journey_fixture.h"

#include <QJsonArray>
#include <QTest>

namespace journeys {

TEST_F(Journey, FirstRun)
{
    startLocalnet();
    startPexlo();
    ASSERT_TRUE(routeIs(QStringLiteral("/intro"), 20000)) << describeWindow().toStdString();
    shoot(QStringLiteral("intro"));
    createKey(QStringLiteral("Journey key"));
    ASSERT_FALSE(HasFatalFailure());

    // A new key lists the platform coin; the faucet gave it 100 RUV (0.25 USD each).
    ASSERT_TRUE(waitFor([&] { return coinRowText(kRuv, QStringLiteral("walletCoinTotal_")) == "100"; }))
        << describeWindow().toStdString();
    EXPECT_EQ(coinRowText(kRuv, QStringLiteral("walletCoinFiat_")), QStringLiteral("25 USD"));
    shoot(QStringLiteral("wallet_new_key"));

    // The other chains' coins are added in the coin editor.
    addAllCoins();
    ASSERT_FALSE(HasFatalFailure());

    const QString token = localnet->info().value(QStringLiteral("tokenCurrencyId")).toString();
    const QString qtk = localnet->info().value(QStringLiteral("qtkCurrencyId")).toString();
    struct Row {
        QString currencyId, balance, fiat;
    };
    const QList<Row> expected{
        {kRuv, "100", "25 USD"},         // 0.25 USD each
        {kEther, "10", "20,000 USD"},    // 2,000 USD each
        {kBitcoin, "0.5", "20,000 USD"}, // 40,000 USD each
        {token, "1,000", "1,000 USD"},   // the ERC-20 token, 1 USD each
        {qtk, "500", "250 USD"},         // the QTK-20 token, 0.5 USD each
    };
    for (const Row& row : expected) {
        EXPECT_TRUE(waitFor([&] {
            return coinRowText(row.currencyId, QStringLiteral("walletCoinTotal_")) == row.balance &&
                   coinRowText(row.currencyId, QStringLiteral("walletCoinFiat_")) == row.fiat;
        })) << row.currencyId.toStdString()
            << " shows " << coinRowText(row.currencyId, "walletCoinTotal_").toStdString() << " / "
            << coinRowText(row.currencyId, "walletCoinFiat_").toStdString();
    }
    shoot(QStringLiteral("wallet_all_chains"));

    // The chain itself holds what the list shows for the key's Ethereum address.
    const WalletAddresses addresses = walletAddresses();
    EXPECT_EQ(localnet
                  ->rpc(localnet->url("ethereum", "infuraJsonRpc"), QStringLiteral("eth_getBalance"),
                        {addresses.ethereum, QStringLiteral("latest")})
                  .toString(),
              QStringLiteral("0x8ac7230489e80000")); // 10 ETH
}

} // namespace journeys
