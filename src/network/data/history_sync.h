#pragma once

#include <QList>

#include <QCoro/QCoroTask>

struct KeystoreData;
struct CoinInfoData;
class PersonalizeDb;

// Brings the transaction histories of keystores for coins into the history table
// of the personalize database. Every pair of a coin and a keystore is read from
// its chain's source, one request at a time:
//   - the platform coin and QTK tokens from the platform explorer (apiHandle),
//     paged from the newest stored row of the pair;
//   - Ether ("txlist") and ERC-20 tokens ("tokentx") from the Etherscan-style
//     account API, newest first, 100 items a page; an item already stored with
//     status 1 is left alone. Pages follow while none of their items is stored
//     yet (at most kAccountApiMaxPages; one page for a pair with no stored row);
//   - Bitcoin from the provider's address history; unconfirmed transactions wait.
// All new rows are written in one batch at the end (insert, or update the row of
// the same pub_hash, currency_id and tx_id).
//
// A failure of one keystore's source, or a record that cannot become a row, is
// logged (Ruvelant log gate) and passed over. A Bitcoin read that fails is logged,
// the run goes on with the others and stores their rows, and then fails with that
// error. A keystore or coin row whose body is not its record's JSON ends the run
// at once with that error and stores nothing; so does a failed batch.
QCoro::Task<> updateHistories(PersonalizeDb& db, QList<KeystoreData> keystores, QList<CoinInfoData> coins);

inline constexpr int kAccountApiMaxPages = 10;
