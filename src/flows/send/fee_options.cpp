/*
 * Turns a chain's price source into the fee options a send sheet offers, along with the gas limit
 * or byte size those prices apply to. takeRecommendFee is the entry: it claims a generation
 * number, awaits load, turns exceptions into a status and stores the result in m_current if no
 * newer load or cancel() came in between. load branches on the coin's chain: a fixed price for the
 * platform, the gas feed or the node's price for Ethereum, recommended rates and a sized trial
 * transfer for Bitcoin. Prices travel as exact integers; the doubles beside them are derived for
 * display.
 */
#include "flows/send/fee_options.h"

#include <algorithm>
#include <cmath>

#include <QJsonDocument>

#include "data/number_ext.h"
#include "flows/send/bitcoin_sender.h"
#include "flows/send/recipient_rules.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/bitcoin/blockcypher_mapping.h"
#include "network/http.h"
#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"

using ruv_web3::BigInt;
using namespace AnsiColor;

namespace {

using DecimalExt::pow10;

// The division runs in double, so long values lose their last digits; the exact integer has to be
// kept beside the result. A price of 10^11 gives 100 with 9 decimals and 0.0000001 with 18.
double scaled(const BigInt& value, int decimals)
{
    return value.convert_to<double>() / std::pow(10.0, decimals);
}

// The feed's value as text (numbers and texts alike), then as a number; 0 when it
// does not read.
QString valueText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // Seventeen significant digits are enough to read a double back to the same value; fewer could
    // merge neighbouring numbers.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isString())
        return value.toString().trimmed();
    // A missing key, a null, a boolean or a nested value ends here as empty text, which the
    // readers below turn into 0.
    return QString();
}

double numberOf(const QJsonObject& json, const char* key)
{
    bool ok = false;
    const double number = valueText(json, key).toDouble(&ok);
    // Qt reads texts such as "inf" and "nan" as numbers and reports success, so the finite check
    // is needed besides ok.
    return ok && std::isfinite(number) ? number : 0;
}

// Tenths of a gwei, read exactly, in wei (10^8 wei each); cut to whole wei.
BigInt tenthGweiToWei(const QJsonObject& json, const char* key)
{
    const auto exact = parseExactDecimal(valueText(json, key));
    // Unreadable and negative prices both become 0, so the result is a non-negative integer.
    if (!exact || *exact < 0)
        return 0;
    // Rational arithmetic keeps the product exact until the integer division drops the fraction:
    // 12.5 tenths of a gwei become 1250000000 wei, and 0.123456789 becomes 12345678.9, cut to
    // 12345678.
    const BigRational wei = *exact * BigRational(pow10(8));
    return BigInt(numerator(wei) / denominator(wei));
}

// The option that load preselects carries this key: index 0 where a single option is offered,
// index 1 in the Ethereum feed list and the Bitcoin list.
const QString kNormal = QStringLiteral("wallet_send_fee_normal");

} // namespace

// Members are initialised in the order they are declared, and _price is declared last, so both
// scaled calls read price before it is moved away. Declaring _price earlier would make them read a
// moved-from value.
FeeEstimateInfo::FeeEstimateInfo(qint64 estTime, QString feeLabel, BigInt price, int unitDecimals,
                                 int coinDecimals)
    : _feeLabel(std::move(feeLabel)), _feeUnitValue(scaled(price, unitDecimals)),
      _feeValue(scaled(price, coinDecimals)), _estTime(estTime), _price(std::move(price))
{
}

// The exact price is not written, so an option cannot be rebuilt for signing from this text. An
// absent label is written as "".
ruv_web3::OrderedJson FeeEstimateInfo::toJson() const
{
    return ruv_web3::OrderedJson::object({{QStringLiteral("fee_label"), feeLabel()},
                                          {QStringLiteral("fee_unit_value"), _feeUnitValue},
                                          {QStringLiteral("fee_value"), _feeValue},
                                          {QStringLiteral("est_time"), _estTime}});
}

// Absent or unreadable keys become 0 one by one; a partial reply does not fail as a whole.
EthGasStation EthGasStation::fromJson(const QJsonObject& json)
{
    EthGasStation station;
    station._fast = numberOf(json, "fast");
    station._fastest = numberOf(json, "fastest");
    station._safeLow = numberOf(json, "safeLow");
    station._average = numberOf(json, "average");
    station._blockTime = numberOf(json, "block_time");
    bool ok = false;
    // Read as an integer instead of through numberOf, so a text with a fraction gives 0 and not a
    // rounded block number.
    const qint64 blockNum = valueText(json, "blockNum").toLongLong(&ok);
    station._blockNum = ok ? blockNum : 0;
    station._speed = numberOf(json, "speed");
    station._safeLowWait = numberOf(json, "safeLowWait");
    station._avgWait = numberOf(json, "avgWait");
    station._fastWait = numberOf(json, "fastWait");
    station._fastestWait = numberOf(json, "fastestWait");
    // The four prices are read a second time from the feed's text, not computed from the doubles
    // above, which keeps binary rounding of those doubles out of the wei values.
    station._fastWei = tenthGweiToWei(json, "fast");
    station._fastestWei = tenthGweiToWei(json, "fastest");
    station._safeLowWei = tenthGweiToWei(json, "safeLow");
    station._averageWei = tenthGweiToWei(json, "average");
    return station;
}

// Uses the key names that fromJson reads. The wei prices are left out.
ruv_web3::OrderedJson EthGasStation::toJson() const
{
    return ruv_web3::OrderedJson::object({
        {QStringLiteral("fast"), _fast},
        {QStringLiteral("fastest"), _fastest},
        {QStringLiteral("safeLow"), _safeLow},
        {QStringLiteral("average"), _average},
        {QStringLiteral("block_time"), _blockTime},
        {QStringLiteral("blockNum"), _blockNum},
        {QStringLiteral("speed"), _speed},
        {QStringLiteral("safeLowWait"), _safeLowWait},
        {QStringLiteral("avgWait"), _avgWait},
        {QStringLiteral("fastWait"), _fastWait},
        {QStringLiteral("fastestWait"), _fastestWait},
    });
}

namespace send_flow {

FeeService::FeeService(SendChainServices services) : m_services(std::move(services)) {}

QString FeeService::gasStationUrl()
{
    QString host = ethereumApi().ethPrice.ethPrice;
    // Trailing slashes go so that the path below joins with exactly one; a host ending in two
    // slashes loses both.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/json/ethgasAPI.json");
}

// Raising the generation makes a suspended load fail its comparison when it resumes, and clearing
// the active number lets a new load start at once. Example: load 3 runs, cancel() moves the
// generation to 4, the next load takes 5; load 3 then returns Stale and leaves the claim of 5
// alone. m_current keeps its last value.
void FeeService::cancel()
{
    ++m_generation;
    m_activeGeneration = 0;
}

QCoro::Task<FeeLoadResult> FeeService::takeRecommendFee(FeeRequest request)
{
    // No suspension lies between this check and the claim below, so two calls on one thread cannot
    // both pass. Busy leaves the generation as it is, and the running load stays valid.
    if (m_activeGeneration != 0)
        co_return FeeLoadResult{FeeLoadResult::Status::Busy, {}, -1, std::nullopt, {}, std::nullopt};
    const quint64 generation = ++m_generation;
    m_activeGeneration = generation;
    FeeLoadResult result;
    try {
        result = co_await load(std::move(request));
    } catch (const btc::APINotResponding& error) {
        // load throws this when sizeBitcoin yields nothing. The handler stands before the general
        // one so that the case keeps its own status.
        result = FeeLoadResult{
            FeeLoadResult::Status::OutputsUnreadable, {}, -1, std::nullopt, error.toString(), std::nullopt};
    } catch (const std::exception& error) {
        result = FeeLoadResult{FeeLoadResult::Status::Failed,   {},          -1, std::nullopt,
                               QString::fromUtf8(error.what()), std::nullopt};
    }
    // A load gives back only its own claim: after cancel() a newer load may hold it, and clearing
    // it here would let a third one start beside that.
    if (m_activeGeneration == generation)
        m_activeGeneration = 0;
    // A late answer of an older load never replaces what a newer one brought.
    if (generation != m_generation)
        co_return FeeLoadResult{FeeLoadResult::Status::Stale, {}, -1, std::nullopt, {}, std::nullopt};
    // Failures are stored too, so current() can hold an empty list with index -1 where an earlier
    // load had options.
    m_current = result;
    logPrint(QStringLiteral("_feeEstimateInfoList : %1").arg(result.options.size()));
    co_return result;
}

// Exceptions pass through to takeRecommendFee, which gives them a status. The generation is not
// looked at here, so an overtaken load still runs to its end.
QCoro::Task<FeeLoadResult> FeeService::load(FeeRequest request)
{
    FeeLoadResult result;
    // The reference holds across suspensions because request is a by-value parameter and lives in
    // the coroutine's frame.
    const CoinServiceInfo& coin = request.coin;
    switch (chainOf(coin.currencyId)) {
    case Chain::Ruvelant: {
        if (coin.currencyId == QLatin1String("000000000001")) {
            result.transferGas = RawTransactionUtil::RUV_TRANSFER_GAS;
        } else {
            // The gas of the longest possible transfer payload of the token's family.
            const auto service = m_services.anyRuvService();
            const auto reply = co_await service->qtk().getContract(QStringLiteral("0x") + coin.contract);
            const QString largestAddress = QStringLiteral("0x") + QString(20, QLatin1Char('f'));
            // 2^256 - 1, the top of the unsigned 256-bit range, so the gas shown does not depend
            // on the amount typed so far.
            const BigInt largestAmount = (BigInt(1) << 256) - 1;
            // A type other than "qtk21" is sized as qtk20 here, whereas calcRuvGas throws for a
            // type that is neither.
            std::unique_ptr<ruv_web3::QtkStruct> payload;
            if (reply.getContract().type == QLatin1String("qtk21"))
                payload = ruv_web3::Qtk21Struct::init(
                    21, std::make_unique<ruv_web3::Qtk21Transfer>(largestAddress, largestAmount));
            else
                payload = ruv_web3::Qtk20Struct::init(
                    20, std::make_unique<ruv_web3::Qtk20Transfer>(largestAddress, largestAmount));
            result.transferGas = ruv_web3::calcQtkNeedGas(*payload);
        }
        // 100 GHUG per gas unit: 100 × 10^9 in the smallest unit.
        result.options.append(FeeEstimateInfo(2, kNormal, BigInt(100) * pow10(9), 9, 18));
        result.selectedIndex = 0;
        break;
    }
    case Chain::Ethereum: {
        const auto service = m_services.ethService();
        if (coin.contract.isEmpty()) {
            result.transferGas = RawTransactionUtil::ETH_TRANSFER_GAS;
        } else {
            const QString own = request.keystore.getEthereum();
            // A transfer of 0 to the sender's own address can be estimated before a recipient or
            // an amount is typed. calcEthGas estimates again with the values of the actual send.
            const QByteArray data =
                ruv_web3::eth::ErcFunctionCoder::encode(ruv_web3::eth::ErcFunction::transfer(own, 0));
            const auto estimate =
                co_await service->eth().estimateGas(QStringLiteral("0x") + coin.contract, data, own);
            // Without a usable estimate transferGas stays empty, and the prices are still loaded.
            if (estimate.hasUsableResult())
                result.transferGas = estimate.getGas();
            // Failing to read the decimals does not end the load; the result then carries none.
            try {
                result.decimals = co_await RawTransactionUtil(m_services).ercDecimals(coin, own);
            } catch (const std::exception& error) {
                logPrint(QStringLiteral("token decimals : ") + QString::fromUtf8(error.what()));
            }
        }
        // C++ allows no co_await inside a catch handler, so a failed fetch leaves this empty and
        // the node is asked after the handler. A status other than 200 takes the same way.
        std::optional<ruv_web3::HttpResponse> feed;
        try {
            feed = co_await http::get(gasStationUrl());
        } catch (const std::exception& error) {
            logPrint(QStringLiteral("gas station : ") + QString::fromUtf8(error.what()));
        }
        if (feed && feed->statusCode == 200) {
            const EthGasStation station =
                EthGasStation::fromJson(QJsonDocument::fromJson(feed->bodyBytes).object());
            // Half a minute gives 30; a fraction of a second is cut.
            const auto seconds = [](double minutes) { return static_cast<qint64>(minutes * 60); };
            result.options.append(FeeEstimateInfo(seconds(station.safeLowWait()),
                                                  QStringLiteral("wallet_send_fee_low"), station.safeLowWei(),
                                                  9, 18));
            result.options.append(
                FeeEstimateInfo(seconds(station.avgWait()), kNormal, station.averageWei(), 9, 18));
            result.options.append(FeeEstimateInfo(seconds(station.fastWait()),
                                                  QStringLiteral("wallet_send_fee_high"), station.fastWei(),
                                                  9, 18));
            result.options.append(FeeEstimateInfo(seconds(station.fastestWait()),
                                                  QStringLiteral("wallet_send_fee_highest"),
                                                  station.fastestWei(), 9, 18));
            // Points at the kNormal entry, the second one appended, so reordering the list means
            // changing this index.
            result.selectedIndex = 1;
        } else {
            // Not guarded here: if this request throws as well, the whole load ends as Failed.
            const auto price = co_await service->eth().gasPrice();
            // A node without a price offers no option rather than a free one.
            if (price.hasUsableResult() && price.getGasPrice() > 0) {
                // The node names a price but no waiting time, so a fixed 300 seconds goes with it.
                result.options.append(FeeEstimateInfo(300, kNormal, price.getGasPrice(), 9, 18));
                result.selectedIndex = 0;
            }
        }
        break;
    }
    case Chain::Bitcoin: {
        // The fallback fees serve when no reader is set; a reader that throws ends the load
        // instead.
        const btc::BTCFeesRecommended fees = m_services.readBitcoinFees
                                                 ? co_await m_services.readBitcoinFees()
                                                 : btc::BlockcypherMapping::fallbackFees();
        // No option below the rate nodes relay at.
        const auto floored = [](qint64 rate) { return std::max(rate, kMinimumRelayRate); };
        // Flooring can make options equal: when the three rates lie below the minimum, they all
        // become that minimum.
        const qint64 low = floored(fees.lowFee());
        const qint64 hour = floored(fees.hourFee());
        const qint64 fastest = floored(fees.fastestFee());
        // The size is taken once, at the hour rate, and shared by the three options, since the
        // result has room for one transferGas.
        const auto size = co_await sizeBitcoin(request, hour);
        if (!size)
            throw btc::APINotResponding();
        result.transferGas = *size;
        logPrint(consoleMagenta(
            QStringLiteral("calcAmount : %1, recommendFees : %2, calcBytes : %3")
                .arg(QString::fromStdString(bitcoinAmount(request.amountText, request.locale).str()))
                .arg(hour)
                .arg(QString::fromStdString(size->str()))));
        // With unit decimals 0 and coin decimals 8, a rate of 20 is shown as 20 per byte and
        // 0.0000002 coins per byte. The times are seconds: 43200 is twelve hours.
        result.options.append(FeeEstimateInfo(43200, QStringLiteral("wallet_send_fee_low"), low, 0, 8));
        result.options.append(FeeEstimateInfo(3600, kNormal, hour, 0, 8));
        result.options.append(FeeEstimateInfo(1800, QStringLiteral("wallet_send_fee_high"), fastest, 0, 8));
        result.selectedIndex = 1;
        break;
    }
    // Ends as Loaded with no options, index -1 and no gas.
    case Chain::Unsupported:
        break;
    }
    co_return result;
}

// With a decimal point, "0.015" gives 1500000. Catching the parse error lets a half-typed amount
// be sized as 0 instead of failing the load.
BigInt FeeService::bitcoinAmount(const QString& amountText, const QLocale& locale)
{
    try {
        const BigInt satoshi = ValueConverter::decimalStringToBigInt(amountText, 8, locale);
        return satoshi < 0 ? BigInt(0) : satoshi;
    } catch (const std::exception&) {
        return 0;
    }
}

QCoro::Task<std::optional<BigInt>> FeeService::sizeBitcoin(FeeRequest request, qint64 feeRate)
{
    const bool isMainNet = m_services.network == Network::MAIN_NET;
    const BigInt amount = bitcoinAmount(request.amountText, request.locale);
    // The bound makes the narrowing below exact and leaves headroom in signed 64-bit sums that add
    // a fee to the amount.
    if (amount > BigInt(std::numeric_limits<qint64>::max() / 2))
        co_return std::nullopt;
    const qint64 satoshi = amount.convert_to<qint64>();
    const QString own = request.selectedKeystore.getBitcoin(isMainNet);
    // Unset means the read failed. An empty list is an answer of its own, a wallet without
    // outputs, and is still planned.
    std::optional<QList<btc::BTCTxUnspent>> outputs;
    try {
        outputs = co_await m_services.readUnspents(own);
    } catch (const std::exception& error) {
        logPrint(consoleMagenta(QString::fromUtf8(error.what())));
    }
    if (!outputs)
        co_return std::nullopt;
    // A recipient that cannot be paid yet is sized as a key-hash address.
    const QString recipient = normalizeRecipient(Chain::Bitcoin, request.recipientText);
    const QString sized =
        isValidRecipient(Chain::Bitcoin, recipient, m_services.network) ? recipient : QString();
    // Only the byte count leaves the plan; the outputs it picked for this trial are not part of
    // the fee result.
    co_return BigInt(BitcoinSender::plan(*outputs, satoshi, feeRate, sized, own).bytes);
}

} // namespace send_flow
