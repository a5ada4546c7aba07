#pragma once

#include <QList>

#include <QCoro/QCoroTask>

struct KeystoreData;
struct CoinInfoData;
class PersonalizeDb;
namespace btc {
class BitcoinProvider;
}

// Brings the transaction histories of keystores for coins into the history table
// of the personalize database. Every pair of a coin and a keystore is read from
// its chain's source, one request at a time:
//   - the platform coin and QTK tokens from the platform explorer (apiHandle),
//     paged from the newest stored row of the pair;
//   - Ether ("txlist") and ERC-20 tokens ("tokentx") from the Etherscan-style
//     account API, newest first, 100 items a page; an item already stored with
//     status 1 is left alone. Pages follow while none of their items is stored
//     yet (at most kAccountApiMaxPages; one page for a pair with no stored row);
//   - Bitcoin from the provider's address history (the provider handed in, which
//     the caller keeps for the whole run); unconfirmed transactions wait.
// All new rows are written in one batch at the end (insert, or update the row of
// the same pub_hash, currency_id and tx_id).
//
// A record that cannot become a row, or a reply that holds no list, is logged
// (Ruvelant log gate) and passed over. A source that does not answer (the
// explorer, the account API with no reply or a 5xx, the Bitcoin provider) is
// logged, the run goes on with the others and stores their rows, and then fails
// with the first such error. A keystore or coin row whose body is not its record's JSON ends the run
// at once with that error and stores nothing; so does a failed batch.
QCoro::Task<> updateHistories(PersonalizeDb& db, btc::BitcoinProvider& bitcoin, QList<KeystoreData> keystores,
                              QList<CoinInfoData> coins);

inline constexpr int kAccountApiMaxPages = 10;
