#pragma once

#include <QString>

#include "data/coin_service_info.h"
#include "network/api_list.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

// Which chain a coin is on, and which recipient texts that chain can be paid to.
namespace send_flow {

enum class Chain { Ruvelant, Ethereum, Bitcoin, Unsupported };

// By the currency id's first two digits ("00", "01", "02"; no "0x" allowed).
Chain chainOf(const QString& currencyId);

// The recipient as it will be paid: surrounding blanks removed, and a Bitcoin
// Bech32 address written wholly in capitals (as QR codes carry them) in lower case.
QString normalizeRecipient(Chain chain, const QString& text);

// Whether the (normalised) recipient can be paid on the chain and network:
// platform "0x" + 20 hex digits; Ethereum "0x" + 40 hex digits, either all of one
// case or in its correct mixed-case checksum form; Bitcoin a Base58Check address
// whose version byte is the network's (key hash or script hash), or a witness
// version 0 Bech32 address of the network's prefix.
bool isValidRecipient(Chain chain, const QString& recipient, Network network);

// The sender's address for the coin's chain: RuvID, Ethereum address, or the
// Bitcoin address of the network (main-net address on MAIN_NET).
QString senderAddress(const CoinServiceInfo& coin, const ruv_keystore::Keystore& keystore, Network network);

} // namespace send_flow
