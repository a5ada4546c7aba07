#include "app/app_settings.h"

#include "config/network_type.h"
#include "network/api_list.h"
#include "network/app_preferences.h"

namespace AppSettings {
namespace {

Sites storedNetworkSites()
{
    const Network stored = networkFromPreference(app_preferences::readText(QStringLiteral("network")));
    return bundledRuvelantApi(stored).sites;
}

} // namespace

QString applicationId()
{
    return QStringLiteral("com.pexlo.wallet");
}
QString foregroundChannelName()
{
    return applicationId() + QStringLiteral("/foreground_channel");
}
QString backgroundChannelName()
{
    return applicationId() + QStringLiteral("/background_channel");
}

QString tag()
{
    return QStringLiteral("PexloBackground");
}

QString walletHost()
{
    return storedNetworkSites().walletSite;
}
QString deepLinkHost()
{
    return storedNetworkSites().deepLinkSite;
}

} // namespace AppSettings
