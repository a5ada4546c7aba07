/*
 * Keeps the current network of each thread and converts networks to and from their stored text. A
 * stored preference goes through the exact text search, and whatever it does not find falls back
 * to MAIN_NET. A network set on one thread is not seen by another.
 */
#include "config/network_type.h"

namespace {
thread_local Network t_network = Network::MAIN_NET;
}

QString networkText(Network network)
{
    switch (network) {
    case Network::MAIN_NET:
        return QStringLiteral("Network.MAIN_NET");
    case Network::TEST_NET:
        return QStringLiteral("Network.TEST_NET");
    case Network::DEV_NET:
        return QStringLiteral("Network.DEV_NET");
    case Network::LOCAL_NET:
        return QStringLiteral("Network.LOCAL_NET");
    }
    return QStringLiteral("Network.MAIN_NET");
}

std::optional<Network> FindNetwork::findNetwork(const QString& text)
{
    // Compares with networkText() itself, so both directions share one spelling; "MAIN_NET"
    // without its prefix is not found.
    for (Network n : {Network::MAIN_NET, Network::TEST_NET, Network::DEV_NET, Network::LOCAL_NET}) {
        if (networkText(n) == text)
            return n;
    }
    return std::nullopt;
}

Network networkFromPreference(const std::optional<QString>& stored)
{
    if (!stored)
        return Network::MAIN_NET;
    return FindNetwork::findNetwork(*stored).value_or(Network::MAIN_NET);
}

Network network()
{
    return t_network;
}
void setNetwork(Network network)
{
    t_network = network;
}
