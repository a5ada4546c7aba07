#include "app/app_settings.h"

namespace AppSettings {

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
    return QStringLiteral("wallet.ruvelant.io");
}
QString deepLinkHost()
{
    return QStringLiteral("link.ruvelant.io");
}

} // namespace AppSettings
