#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QString>

#include <QCoro/QCoroTask>

#include "data/coin_service_info.h"
#include "flows/send/raw_transaction_util.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/utils/big_int.h"

// The fee options of a chain: the fixed platform price, the Ethereum gas feed (or
// the node's eth_gasPrice), and the Bitcoin fee recommendations.

// One fee option. The floating-point fields are for display only; what is signed
// comes from `price`, which is exact.
class FeeEstimateInfo {
public:
    FeeEstimateInfo() = default;
    // `price`: the price per gas unit in the chain's smallest unit (10^-18 RUV, wei),
    // or the Bitcoin rate in satoshi per byte. The display fields are derived from it:
    // feeUnitValue = price / 10^unitDecimals (GHUG and gwei: 9, sat/byte: 0) and
    // feeValue = price / 10^coinDecimals (whole coins per gas unit; Bitcoin: 8).
    FeeEstimateInfo(qint64 estTime, QString feeLabel, ruv_web3::BigInt price, int unitDecimals,
                    int coinDecimals);

    // The catalog key of the option's name ("wallet_send_fee_normal", ...); "" when absent.
    QString feeLabel() const { return _feeLabel.value_or(QString()); }
    double feeUnitValue() const { return _feeUnitValue; }
    double feeValue() const { return _feeValue; }
    qint64 estTime() const { return _estTime; }
    const ruv_web3::BigInt& price() const { return _price; }

    // {"fee_label", "fee_unit_value", "fee_value", "est_time"} in this order.
    ruv_web3::OrderedJson toJson() const;
    bool operator==(const FeeEstimateInfo&) const = default;

private:
    std::optional<QString> _feeLabel;
    double _feeUnitValue = 0;
    double _feeValue = 0;
    qint64 _estTime = 0;
    ruv_web3::BigInt _price = 0;
};

// The reply of the gas-station feed: prices in tenths of a gwei, waits in minutes.
// The price getters give the exact decimal the feed sent (text or number).
class EthGasStation {
public:
    static EthGasStation fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;

    double fast() const { return _fast; }
    double fastest() const { return _fastest; }
    double safeLow() const { return _safeLow; }
    double average() const { return _average; }
    double safeLowWait() const { return _safeLowWait; }
    double avgWait() const { return _avgWait; }
    double fastWait() const { return _fastWait; }
    double fastestWait() const { return _fastestWait; }

    // The four prices in wei per gas unit, read exactly from the feed's text.
    ruv_web3::BigInt fastWei() const { return _fastWei; }
    ruv_web3::BigInt fastestWei() const { return _fastestWei; }
    ruv_web3::BigInt safeLowWei() const { return _safeLowWei; }
    ruv_web3::BigInt averageWei() const { return _averageWei; }

private:
    double _fast = 0, _fastest = 0, _safeLow = 0, _average = 0, _blockTime = 0;
    qint64 _blockNum = 0;
    double _speed = 0, _safeLowWait = 0, _avgWait = 0, _fastWait = 0, _fastestWait = 0;
    ruv_web3::BigInt _fastWei = 0, _fastestWei = 0, _safeLowWei = 0, _averageWei = 0;
};

namespace send_flow {

// What a fee load needs from the sheet.
struct FeeRequest {
    CoinServiceInfo coin;
    // The keystore the sheet was opened with (ERC-20 estimates) and the selected
    // one (Bitcoin outputs).
    ruv_keystore::Keystore keystore;
    ruv_keystore::Keystore selectedKeystore;
    // Bitcoin sizing: what the sheet holds at the moment of the load. An amount text
    // that does not read counts as 0, an empty recipient as a throw-away address.
    QString amountText;
    QString recipientText;
    // The locale the amount was typed in (its grouping and decimal separators).
    QLocale locale = QLocale();
};

struct FeeLoadResult {
    enum class Status {
        Loaded, // options (maybe none) of the newest load
        Busy,   // a load runs already; nothing was started
        Stale,  // a newer load (or cancel()) came first; nothing applied
        // Bitcoin: the outputs of the keystore could not be read (the sheet shows
        // "wallet_send_api_not_responding" and closes with nothing).
        OutputsUnreadable,
        // A fee source failed without a reply; `error` says why (the sheet shows
        // "wallet_send_service_unavailable").
        Failed,
    };
    Status status = Status::Loaded;
    QList<FeeEstimateInfo> options;
    int selectedIndex = -1; // the "wallet_send_fee_normal" option; -1 when none
    // Gas limit of the transfer (platform, Ethereum) or size in bytes (Bitcoin).
    std::optional<ruv_web3::BigInt> transferGas;
    QString error;
    // An ERC-20 token's decimals() when its contract answered: the scale the sheet
    // and the send use for its amounts.
    std::optional<int> decimals;
};

// Loads fee options for one send sheet. Each load carries a generation number: the
// options of a load that a newer load or cancel() overtook are never applied, and a
// second load while one runs is refused (Busy) instead of doubling the list.
class FeeService {
public:
    explicit FeeService(SendChainServices services);

    // `_takeRecommendFee`: the options of the coin's chain. Never throws: failures
    // come back as a status.
    QCoro::Task<FeeLoadResult> takeRecommendFee(FeeRequest request);
    // Makes the running load stale (the sheet closed or changed its keystore).
    void cancel();

    bool isLoading() const { return m_activeGeneration != 0; }
    quint64 generation() const { return m_generation; }
    // The options of the newest applied load.
    const FeeLoadResult& current() const { return m_current; }

    // The gas-station feed URL: the Ethereum endpoint asset's "ethPrice" host
    // followed by "/json/ethgasAPI.json".
    static QString gasStationUrl();

    // The sheet's amount text in bitcoins, read as the send reads it (the locale's
    // grouping allowed), in satoshi; 0 when it does not read or is negative.
    static ruv_web3::BigInt bitcoinAmount(const QString& amountText, const QLocale& locale = QLocale());

private:
    QCoro::Task<FeeLoadResult> load(FeeRequest request);
    // The size in bytes of the Bitcoin transfer the request describes (with a change
    // output only when the change is not dust), or none when the outputs cannot be read.
    QCoro::Task<std::optional<ruv_web3::BigInt>> sizeBitcoin(FeeRequest request, qint64 feeRate);
    SendChainServices m_services;
    quint64 m_generation = 0;
    quint64 m_activeGeneration = 0; // the load that runs now; 0 for none
    FeeLoadResult m_current;
};

} // namespace send_flow
