// Gives the wallet detail of the window's engine its databases, jobs and
// desktop hand-offs.
#include "app/wiring_wallet_detail.h"

#include <QStandardPaths>

#include "app/app_background_support.h"
#include "app/app_config.h"
#include "app/app_settings.h"
#include "app/configured_jobs.h"
#include "app/desktop_pages.h"
#include "app/window_objects.h"
#include "config/network_type.h"
#include "network/data/balance_update.h"
#include "network/data/history_sync.h"
#include "network/web3_provider.h"
#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"

namespace {

QCoro::Task<> balanceJob(QList<KeystoreData> keystores, QList<CoinInfoData> coins)
{
    // A chain that could not be read ends the job with its last good time.
    checkBalancesRefreshed(co_await updateBalance(std::move(keystores), std::move(coins)));
}

QCoro::Task<std::optional<ContractParties>> readContract(QString contract)
{
    const auto service = Web3Provider::anyRuvWeb3Service();
    const auto response = co_await service->qtk().getContract(contract);
    if (response.error || !response.result)
        co_return std::nullopt;
    co_return ContractParties{response.result->creator, response.result->owner};
}

QCoro::Task<> deliverWatch()
{
    try {
        co_await BackgroundSupport::startDeliverWatch();
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[WalletDetail] deliver watch : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> openUrl(QString url)
{
    co_return co_await desktop_pages::openWebPage(url);
}

QString mailProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

// The mail hand-off that the keystore export uses, here with a subject and text;
// when no mail program takes it, a dialog offers the text to copy.
bool composeEmail(QString subject, QString body)
{
    if (mailProgram().isEmpty())
        return false;
    desktop_pages::composeEmail(subject, body);
    return true;
}

} // namespace

WalletDetailServices walletDetailServices()
{
    WalletDetailServices services;
    services.servicesDb = serviceDb();
    services.personalizeDb = personalizeDb();
    services.overlay = &window_objects::overlay();
    services.isMainNet = [] { return network() == Network::MAIN_NET; };
    services.walletHost = [] { return AppSettings::walletHost(); };
    services.updateBalance = balanceJob;
    services.balancesUpdatedAt = [] {
        try {
            return balancesUpdatedAt();
        } catch (const std::exception&) {
            return std::optional<QDateTime>(); // before the configuration opened
        }
    };
    services.updateHistories = [](QList<KeystoreData> keystores, QList<CoinInfoData> coins) {
        return updateHistories(std::move(keystores), std::move(coins));
    };
    services.readContract = readContract;
    services.openUrl = openUrl;
    services.startDeliverWatch = [] { deliverWatch(); };
    services.hasMailProgram = [] { return !mailProgram().isEmpty(); };
    services.composeEmail = composeEmail;
    return services;
}
