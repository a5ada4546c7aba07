#pragma once

#include <optional>

#include <QString>

// The chain network the wallet works against. LOCAL_NET is a developer's local
// network of stand-in services (tools/localnet); only the developer section and
// the run script select it.
enum class Network { MAIN_NET, TEST_NET, DEV_NET, LOCAL_NET };

// The chain id of both chains of the local network (platform and Ethereum).
inline constexpr qint64 kLocalNetChainId = 1337;

// "Network.MAIN_NET", "Network.TEST_NET", "Network.DEV_NET", "Network.LOCAL_NET".
QString networkText(Network network);

// Whether only the developer section may offer the network (LOCAL_NET); the
// settings' network switch lists the others.
inline bool isDeveloperNetwork(Network network)
{
    return network == Network::LOCAL_NET;
}

namespace FindNetwork {
// The member whose text form equals the text exactly, or none.
std::optional<Network> findNetwork(const QString& text);
} // namespace FindNetwork

// The network a stored "network" preference selects: MAIN_NET when absent or unknown.
Network networkFromPreference(const std::optional<QString>& stored);

// The current network of this engine (MAIN_NET until the configuration sets it).
Network network();
void setNetwork(Network network);
