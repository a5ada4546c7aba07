/*
 * Holds the open chain clients in thread-local storage, so each thread has its own registry and
 * finds it empty until it fills it itself. Callers receive shared pointers, which keep a client
 * object alive after the registry has dropped it.
 */
#include "network/web3_provider.h"

#include <QRandomGenerator>

namespace {
// Per engine, like every process-wide value.
thread_local std::vector<std::shared_ptr<ruv_web3::Web3Service>> t_ruvWeb3List;
thread_local std::shared_ptr<ruv_web3::eth::Web3Service> t_ethWeb3;
} // namespace

void Web3Provider::initialize(const QString& ethRpcUrl, const std::vector<Node>& nodes)
{
    // Closed explicitly because clearing the list only releases the registry's reference; a client
    // still held elsewhere would not be destroyed by it.
    for (const auto& service : t_ruvWeb3List)
        service->close();
    t_ruvWeb3List.clear();
    if (t_ethWeb3)
        t_ethWeb3->close();
    t_ethWeb3.reset();

    for (const Node& node : nodes) {
        auto service = std::make_shared<ruv_web3::Web3Service>(node.proxyUrl, node.ruvId);
        service->open();
        t_ruvWeb3List.push_back(std::move(service));
    }
    t_ethWeb3 = std::make_shared<ruv_web3::eth::Web3Service>(ethRpcUrl);
    t_ethWeb3->open();
}

void Web3Provider::setEthRpcUrl(const QString& ethRpcUrl)
{
    if (t_ethWeb3)
        t_ethWeb3->close();
    t_ethWeb3 = std::make_shared<ruv_web3::eth::Web3Service>(ethRpcUrl);
    t_ethWeb3->open();
}

std::shared_ptr<ruv_web3::Web3Service> Web3Provider::anyRuvWeb3Service()
{
    if (t_ruvWeb3List.empty())
        throw NotInitializedException();
    // A fresh, non-cryptographic generator for every pick.
    QRandomGenerator generator(QRandomGenerator::system()->generate());
    // The check above keeps the bound above zero; three clients give an index from 0 to 2.
    return t_ruvWeb3List[generator.bounded(static_cast<quint32>(t_ruvWeb3List.size()))];
}

std::shared_ptr<ruv_web3::eth::Web3Service> Web3Provider::ethWeb3Service()
{
    if (!t_ethWeb3)
        throw NotInitializedException();
    return t_ethWeb3;
}

// Refers to the live list, which initialize() empties and refills: don't keep iterators across a
// rebuild.
const std::vector<std::shared_ptr<ruv_web3::Web3Service>>& Web3Provider::ruvWeb3List()
{
    return t_ruvWeb3List;
}
