#pragma once

#include <QList>
#include <QUrl>
#include <optional>
#include <utility>

#include <QString>

#include <QCoro/QCoroTask>

#include "config/network_type.h"

// The user's Ethereum settings: the JSON-RPC node of each network and the key of
// the account API (the history of Ether and token transfers). Both are
// preferences, empty until the user sets them; a set value takes the place of the
// endpoint list's own ("infuraJsonRpc", and no key). Before a value is stored, a
// request checks it.
namespace ethereum_settings {

// The preference that holds the node of `network`: "ethereum_node_main_net",
// "ethereum_node_test_net", "ethereum_node_dev_net", "ethereum_node_local_net".
// A node serves one chain, so each network has its own.
QString nodePreferenceKey(Network network);
// The account API's key, the same on every network.
inline const QString kAccountApiKeyPreference = QStringLiteral("ethereum_account_api_key");

// The account API's request: the configured URL with its own query kept, and
// `params` set in order (a key the URL already has keeps its place).
QUrl accountApiUrl(const QString& base, const QList<std::pair<QString, QString>>& params);

// The stored node of `network` and the stored key; "" when unset.
QString storedNode(Network network);
QString storedAccountApiKey();

// Keeps the user's secrets out of every later log line: the key, and the part of
// a node's address after its host (".../v3/<key>") once it is long enough to hold
// one ("/" or "/rpc" is not).
void hideAccountApiKey(const QString& key);
void hideNodeSecret(const QString& node);

// What a check found: fine, or refused with the reason (the reply's or the
// transport's own words, shown after the screen's message).
struct Check {
    bool ok = false;
    QString reason;
};

// Asks the node at `url` for its chain ("eth_chainId"): fine when it answers with
// `chainId` (any chain when none is given). Only http and https addresses are
// tried.
QCoro::Task<Check> checkNode(QString url, std::optional<qint64> chainId);

// Asks the account API at `base` for the transfers of the zero address with `key`
// (the request the history makes): fine when it answers with a list, or says
// that there are none.
QCoro::Task<Check> checkAccountApiKey(QString base, QString key);

} // namespace ethereum_settings
