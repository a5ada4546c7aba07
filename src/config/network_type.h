#pragma once

#include <optional>

#include <QString>

// The chain network the wallet works against.
enum class Network { MAIN_NET, TEST_NET, DEV_NET };

// "Network.MAIN_NET", "Network.TEST_NET", "Network.DEV_NET".
QString networkText(Network network);

namespace FindNetwork {
// The member whose text form equals the text exactly, or none.
std::optional<Network> findNetwork(const QString& text);
} // namespace FindNetwork

// The network a stored "network" preference selects: MAIN_NET when absent or unknown.
Network networkFromPreference(const std::optional<QString>& stored);

// The current network of this engine (MAIN_NET until the configuration sets it).
Network network();
void setNetwork(Network network);
