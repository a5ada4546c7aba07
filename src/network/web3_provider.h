#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include <QString>

#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/protocol/web3.h"

// The registry of chain clients: one open Ruvelant client per platform node (each
// on the gateway's proxy of its node) and one open Ethereum client. It is rebuilt
// by every node-list refresh; clients handed out before a rebuild are closed by it
// but stay valid objects (their later calls go out through one-shot clients).
class Web3Provider {
public:
    Web3Provider() = delete;

    struct Node {
        QString proxyUrl;
        QString ruvId;
    };

    // Closes every client of the registry, then opens one Ruvelant client per
    // node, in order, and one Ethereum client on ethRpcUrl.
    static void initialize(const QString& ethRpcUrl, const std::vector<Node>& nodes);

    // Closes the Ethereum client and opens one on ethRpcUrl (the user's node
    // changed); the Ruvelant clients stay.
    static void setEthRpcUrl(const QString& ethRpcUrl);

    // A Ruvelant client picked at random; throws NotInitializedException when
    // there is none.
    static std::shared_ptr<ruv_web3::Web3Service> anyRuvWeb3Service();
    // The Ethereum client; throws NotInitializedException before initialize().
    static std::shared_ptr<ruv_web3::eth::Web3Service> ethWeb3Service();

    // The Ruvelant clients in node order.
    static const std::vector<std::shared_ptr<ruv_web3::Web3Service>>& ruvWeb3List();
};

class NotInitializedException : public std::runtime_error {
public:
    NotInitializedException() : std::runtime_error("not initialized.") {}
};
