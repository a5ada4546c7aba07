#pragma once

#include <stdexcept>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "data/coin_service_info.h"

class ServicesDb;

// The coin list refresh: asks the platform service which coins and tokens the
// wallet offers ("/coinlist"), stores them in the coin_info table with the user's
// order kept, removes the coins the service no longer lists, then refreshes the
// exchange rates of the listed coins.
//
// Priorities: the platform coin 0 and its ERC-20 form 1 always; a coin already
// stored keeps its priority; a new coin gets the next number from 1000 (hidden
// until the user picks it). The four fixed coins get their market-data ids.
//
// The stored coins are replaced only from a reply of status 200 with a coin list:
// another status, or a reply without a "service" list, fails the refresh
// (CoinListException, TypeError or FormatException) before anything is written. A
// reply whose list is empty writes and removes nothing: the stored coins and their
// order stay. Yields the coins of the reply, in reply order, market ids set.
QCoro::Task<QList<CoinServiceInfo>> updateCoinList(ServicesDb& db);

// The service answered the coin-list request with a status other than 200.
class CoinListException : public std::runtime_error {
public:
    explicit CoinListException(int status);
    int status() const { return m_status; }

private:
    int m_status;
};
