#pragma once

#include <QString>

// Fixed settings of the application: its id (which prefixes the channel names),
// the tag the headless engine identifies itself with, and the maker's two sites
// whose links the wallet takes (from the endpoint asset).
namespace AppSettings {

// Reverse-DNS id of the application.
QString applicationId();
// applicationId() + "/foreground_channel" and + "/background_channel".
QString foregroundChannelName();
QString backgroundChannelName();

// The headless engine's tag, sent with "echo"; the shell answers "getTag" with it
// followed by its platform name.
QString tag();

// Hosts of the maker's wallet site (share links) and deep-link site: the "sites"
// of the bundled endpoint asset of the stored network. They are read from the
// asset itself, so they are known before the configuration loads the endpoint
// list (the first argument is checked at start-up) and on every thread.
QString walletHost();
QString deepLinkHost();

} // namespace AppSettings
