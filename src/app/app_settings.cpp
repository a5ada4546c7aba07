#include "app/app_settings.h"

#include "config/network_type.h"
#include "network/api_list.h"
#include "network/app_preferences.h"

namespace AppSettings {
namespace {

Sites storedNetworkSites()
{
    const Network stored = networkFromPreference(app_preferences::readText(QStringLiteral("network")));
    // The local network has no sites of its own (and its asset may not be written
    // yet): it takes the test network's.
    return bundledRuvelantApi(stored == Network::LOCAL_NET ? Network::TEST_NET : stored).sites;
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
