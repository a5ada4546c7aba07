#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_keystore_loader/src/keystore/keystore.h"

namespace ruv_web3 {
class Web3Service;
namespace eth {
class Web3Service;
}
} // namespace ruv_web3
namespace btc {
class BitcoinProvider;
}

// What one keystore holds of one coin, read from the coin's chain: the amounts in
// whole coins and the JSON text of the reply they came from. A reader throws when
// its chain gives no usable answer (a failed call, a JSON-RPC error or a missing
// result as "code : message", an unreadable result).
namespace balance_readers {

struct PairBalance {
    double balance = 0;
    double unconfirmedBalance = 0;
    double lockBalance = 0;
    double chargeBalance = 0;
    QString body;
};

// The platform coin (no contract: ruv_getDeposit) or a QTK token
// (qtk_getContractAccount of "0x" + contract), at the keystore's RuvID.
QCoro::Task<PairBalance> readRuvelantBalance(const ruv_web3::Web3Service& node, QString contract,
                                             ruv_keystore::Keystore keystore);

// Ether (no contract: eth_getBalance) or an ERC-20 token: decimals(), then the
// receipt account, and balanceOf() when the receipt account cannot be had.
QCoro::Task<PairBalance> readEthereumBalance(const ruv_web3::eth::Web3Service& node, QString contract,
                                             ruv_keystore::Keystore keystore);

// Bitcoin through the provider, at the main-net address on the main
// network and the test-net address otherwise. None when the provider did not
// answer 200.
QCoro::Task<std::optional<PairBalance>> readBitcoinBalance(btc::BitcoinProvider& provider,
                                                           ruv_keystore::Keystore keystore);

} // namespace balance_readers
