#pragma once

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include "network/ruvscan_v2/ruvscan_request.h"

// The platform explorer API client. apiHandle reads the explorer newest first
// until it meets the request's latestHash and completes with the bridge result
// ({"count", "working_time", "request_count", "txs"}, read with
// RuvScanApiBridgeResponse): the new platform transactions, in the explorer's order.
//
// "RUV" lists the account's own transactions; "QTK" lists the account's transfers
// of one token contract and fetches the platform transaction of each. With a
// latestHash, pages follow one another until it is met, at most
// kRuvScanMaxPages; without one, one page is read. A page answered with another
// status than 200 ends the paging with what was read so far; a transaction reply
// of another status, an entry that cannot be read, and a transfer hash that is
// not hex are left out (and logged).
//
// Fails with ParameterException or NotSupportException for a request that does
// not fit its type (before any request is made), with
// ruv_web3::HttpTransportException when an exchange fails, and with
// ruv_web3::TypeError when a page is not a JSON object of the explorer's
// layout. Failures of the token flow are logged first.
QCoro::Task<QJsonObject> apiHandle(ClientRequest request, bool testnet);

// Whether the explorer knows the platform transaction `hash` ("/main/txs/<hash>"):
// true on 200, false on 404. Any other status throws std::runtime_error; a failed
// exchange throws ruv_web3::HttpTransportException.
QCoro::Task<bool> hasMainTransaction(QString hash, bool testnet);

// The most pages one call reads.
inline constexpr int kRuvScanMaxPages = 10;
