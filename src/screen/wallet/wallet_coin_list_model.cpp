#include "screen/wallet/wallet_coin_list_model.h"

#include <cmath>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include "data/coingecko_exchange_ratio_info.h"
#include "database/personalize_db.h"
#include "network/data/balance_rules.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

namespace WalletFigures {

namespace {
// The locale's pieces that trimming needs, read once per locale.
struct Trim {
    QString point;
    QChar zero;
    QString negativeZero;
    QString zeroText;
    explicit Trim(const QLocale& locale)
        : point(locale.decimalPoint()), zero(locale.zeroDigit().at(0)), zeroText(locale.toString(0))
    {
        negativeZero = locale.negativeSign() + zeroText;
    }
};

QString formatWith(double value, const QLocale& locale, const Trim& trim)
{
    if (!std::isfinite(value))
        return trim.zeroText;
    QString text = locale.toString(value, 'f', 3);
    const qsizetype at = text.lastIndexOf(trim.point);
    if (at >= 0) {
        qsizetype end = text.size();
        while (end > at + trim.point.size() && text.at(end - 1) == trim.zero)
            --end;
        if (end == at + trim.point.size())
            end = at;
        text.truncate(end);
    }
    // A value that rounds to zero is shown without its sign.
    if (text == trim.negativeZero)
        return trim.zeroText;
    return text;
}
} // namespace

QString formatDecimal(double value, const QLocale& locale)
{
    return formatWith(value, locale, Trim(locale));
}

QString fiatText(double value, double testValue, const QString& currencyCode, const QLocale& locale)
{
    if (testValue == -1)
        return QStringLiteral("-");
    return formatDecimal(value, locale) + QLatin1Char(' ') + currencyCode;
}

// The same texts with the locale's pieces read once, for a whole rebuild.
class Formatter {
public:
    explicit Formatter(QString currencyCode) : m_trim(m_locale), m_suffix(QLatin1Char(' ') + currencyCode) {}
    QString decimal(double value) const { return formatWith(value, m_locale, m_trim); }
    QString fiat(double value, double testValue) const
    {
        return testValue == -1 ? QStringLiteral("-") : decimal(value) + m_suffix;
    }

private:
    QLocale m_locale;
    Trim m_trim;
    QString m_suffix;
};

QString symbolLabel(const CoinServiceInfo& coin)
{
    const QString symbol = coin.dappSymbol.value_or(QString());
    if (!balance_rules::hasContract(coin.contract))
        return symbol;
    static const QRegularExpression platform(QStringLiteral("^(0x)?00"));
    static const QRegularExpression ethereum(QStringLiteral("^(0x)?01"));
    if (platform.match(coin.currencyId).hasMatch())
        return symbol + QStringLiteral(" (QTK20/21)");
    if (ethereum.match(coin.currencyId).hasMatch())
        return symbol + QStringLiteral(" (ERC)");
    return symbol;
}

double priceOf(const ExchangeRatioData* ratio)
{
    const QByteArray body = ratio ? ratio->body.toUtf8() : QByteArrayLiteral("{}");
    const QJsonObject json =
        QJsonDocument::fromJson(body.isEmpty() ? QByteArrayLiteral("{}") : body).object();
    try {
        return CoingeckoExchangeRatioInfo::fromJson(json).current_price.toDouble();
    } catch (...) {
        // A market item of another shape has no usable price.
        return 0;
    }
}

QString iconUrl(const std::optional<QString>& symbolImg)
{
    if (!symbolImg || symbolImg->isEmpty())
        return {};
    const QUrl url(*symbolImg, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace WalletFigures

struct WalletCoinListModel::Decoded {
    QString name;
    QString ruvId;
    QString ethereum;
    QString bitcoinMain;
    QString bitcoinTest;
    bool valid = false;
};

namespace {

// A figure that cannot be read.
const QString kUnreadable = QStringLiteral("-");

enum class Chain { Platform, Ethereum, Bitcoin, Unknown };

Chain chainOf(const QString& currencyId)
{
    static const QRegularExpression platform(QStringLiteral("^(0x)?00"));
    static const QRegularExpression ethereum(QStringLiteral("^(0x)?01"));
    static const QRegularExpression bitcoin(QStringLiteral("^(0x)?02"));
    if (platform.match(currencyId).hasMatch())
        return Chain::Platform;
    if (ethereum.match(currencyId).hasMatch())
        return Chain::Ethereum;
    if (bitcoin.match(currencyId).hasMatch())
        return Chain::Bitcoin;
    return Chain::Unknown;
}

std::optional<ruv_keystore::Keystore> readKeystore(const QString& body)
{
    try {
        return ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(body.toUtf8()).object());
    } catch (...) {
        return std::nullopt;
    }
}

QString addressOf(const QString& ruvId, const QString& ethereum, const QString& bitcoin, Chain chain)
{
    switch (chain) {
    case Chain::Platform:
        return ruvId;
    case Chain::Ethereum:
        return ethereum;
    case Chain::Bitcoin:
        return bitcoin;
    case Chain::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}
} // namespace

WalletCoinListModel::WalletCoinListModel(QObject* parent) : QAbstractListModel(parent) {}
WalletCoinListModel::~WalletCoinListModel() = default;

QString WalletCoinListModel::addressFor(const QString& keystoreBody, const QString& currencyId, bool mainNet)
{
    const Chain chain = chainOf(currencyId);
    if (chain == Chain::Unknown)
        return QStringLiteral("unknown");
    const std::optional<ruv_keystore::Keystore> keystore = readKeystore(keystoreBody);
    if (!keystore)
        return {};
    return addressOf(keystore->getRuvId(), keystore->getEthereum(), keystore->getBitcoin(mainNet), chain);
}

const WalletCoinListModel::Decoded& WalletCoinListModel::decode(const KeystoreData& row)
{
    auto found = m_decoded.find(row.body);
    if (found != m_decoded.end())
        return **found;
    auto decoded = std::make_shared<Decoded>();
    if (const std::optional<ruv_keystore::Keystore> keystore = readKeystore(row.body)) {
        decoded->valid = true;
        decoded->name = keystore->name();
        decoded->ruvId = keystore->getRuvId();
        decoded->ethereum = keystore->getEthereum();
        decoded->bitcoinMain = keystore->getBitcoin(true);
        decoded->bitcoinTest = keystore->getBitcoin(false);
    }
    return **m_decoded.insert(row.body, decoded);
}

void WalletCoinListModel::rebuild(const Input& input)
{
    // Keystores that left the table are forgotten.
    QHash<QString, std::shared_ptr<Decoded>> kept;
    for (const KeystoreData& keystore : input.keystores) {
        if (auto found = m_decoded.constFind(keystore.body); found != m_decoded.constEnd())
            kept.insert(keystore.body, *found);
    }
    m_decoded = std::move(kept);

    QList<const Decoded*> decoded;
    decoded.reserve(input.keystores.size());
    for (const KeystoreData& keystore : input.keystores)
        decoded.append(&decode(keystore));

    const WalletFigures::Formatter format(input.currencyCode);
    QList<Row> rows;
    rows.reserve(input.coins.size());
    for (const CoinServiceInfo& coin : input.coins) {
        Row row;
        row.coin = coin;
        row.symbolLabel = WalletFigures::symbolLabel(coin);
        row.iconUrl = WalletFigures::iconUrl(coin.symbolImg);
        const ExchangeRatioData* ratio = nullptr;
        if (input.ratios) {
            auto found = input.ratios->constFind(coin.marketCapId);
            if (found != input.ratios->constEnd())
                ratio = &*found;
        }
        row.price = WalletFigures::priceOf(ratio);
        const Chain chain = chainOf(coin.currencyId);
        const QString symbolSuffix = QLatin1Char(' ') + coin.dappSymbol.value_or(QString());
        QString key = coin.currencyId + QLatin1Char('-');
        const qsizetype prefix = key.size();
        row.lines.reserve(input.keystores.size());
        for (qsizetype i = 0; i < input.keystores.size(); ++i) {
            const KeystoreData& keystore = input.keystores.at(i);
            const Decoded& info = *decoded.at(i);
            KeystoreLine line;
            line.pubHash = keystore.pubHash;
            line.name = info.name;
            if (input.balances) {
                key.truncate(prefix);
                key += keystore.pubHash;
                auto found = input.balances->constFind(key);
                if (found != input.balances->constEnd())
                    line.balance = found->balance.value_or(0);
            }
            row.totalBalance += line.balance;
            line.balanceText = input.balances ? format.decimal(line.balance) + symbolSuffix : kUnreadable;
            line.address = chain == Chain::Unknown
                               ? QStringLiteral("unknown")
                               : addressOf(info.ruvId, info.ethereum,
                                           input.mainNet ? info.bitcoinMain : info.bitcoinTest, chain);
            line.fiatText = input.balances ? format.fiat(line.balance * row.price, row.price) : kUnreadable;
            row.lines.append(std::move(line));
        }
        row.totalFiat = row.totalBalance * row.price;
        row.totalBalanceText = input.balances ? format.decimal(row.totalBalance) : kUnreadable;
        row.totalFiatText = input.balances ? format.fiat(row.totalFiat, row.totalFiat) : kUnreadable;
        row.expandedFiatText = input.balances ? format.fiat(row.totalFiat, row.price) : kUnreadable;
        rows.append(std::move(row));
    }

    bool sameCoins = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameCoins && i < rows.size(); ++i)
        sameCoins = rows.at(i).coin.currencyId == m_rows.at(i).coin.currencyId;

    m_keystores = input.keystores;
    if (sameCoins) {
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit countChanged();
    }
    emit rebuilt();
}

void WalletCoinListModel::setExpandedIndex(int index)
{
    if (index == m_expanded)
        return;
    const int previous = m_expanded;
    m_expanded = index;
    for (int row : {previous, index}) {
        if (row >= 0 && row < count())
            emit dataChanged(this->index(row), this->index(row), {ExpandedRole});
    }
    emit expandedIndexChanged();
}

const WalletCoinListModel::Row* WalletCoinListModel::rowAt(int index) const
{
    return index >= 0 && index < count() ? &m_rows.at(index) : nullptr;
}

int WalletCoinListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WalletCoinListModel::data(const QModelIndex& index, int role) const
{
    const Row* row = rowAt(index.row());
    if (!row || index.parent().isValid())
        return {};
    switch (role) {
    case CurrencyIdRole:
        return row->coin.currencyId;
    case NameRole:
        return row->coin.name.value_or(QString());
    case SymbolLabelRole:
        return row->symbolLabel;
    case DappSymbolRole:
        return row->coin.dappSymbol.value_or(QString());
    case IconUrlRole:
        return row->iconUrl;
    case TotalBalanceTextRole:
        return row->totalBalanceText;
    case TotalFiatTextRole:
        return row->totalFiatText;
    case ExpandedFiatTextRole:
        return row->expandedFiatText;
    case ExpandedRole:
        return index.row() == m_expanded;
    case KeystoresRole: {
        QVariantList lines;
        lines.reserve(row->lines.size());
        for (const KeystoreLine& line : row->lines)
            lines.append(QVariantMap{{QStringLiteral("pubHash"), line.pubHash},
                                     {QStringLiteral("name"), line.name},
                                     {QStringLiteral("balanceText"), line.balanceText},
                                     {QStringLiteral("address"), line.address},
                                     {QStringLiteral("fiatText"), line.fiatText}});
        return lines;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> WalletCoinListModel::roleNames() const
{
    return {{CurrencyIdRole, "currencyId"},
            {NameRole, "name"},
            {SymbolLabelRole, "symbolLabel"},
            {DappSymbolRole, "dappSymbol"},
            {IconUrlRole, "iconUrl"},
            {TotalBalanceTextRole, "totalBalanceText"},
            {TotalFiatTextRole, "totalFiatText"},
            {ExpandedFiatTextRole, "expandedFiatText"},
            {ExpandedRole, "expanded"},
            {KeystoresRole, "keystores"}};
}
