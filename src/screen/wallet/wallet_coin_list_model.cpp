/*
 * Turns a snapshot of coins, keystores, balances and exchange ratios into the display texts of a
 * coin list, where each coin row owns a nested model with one line per keystore. A rebuild decodes
 * the keystores through a cache, computes fresh rows with one shared formatter, then merges them
 * into the existing rows by currency id, so that a nested model outlives the refresh of its row.
 * Views read the result through a role table, which also tells the merge which roles changed. The
 * expanded row is kept apart from this data as a plain position, so it does not follow a coin that
 * moves.
 */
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
#include "utils/loopback.h"
#include "widget/number_text/number_text.h"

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
        // Built here and not in the initializer list: members are initialized in declaration
        // order, and zeroText is declared after negativeZero, so it would still be empty there.
        negativeZero = locale.negativeSign() + zeroText;
    }
};

// Rounds to three decimals, then strips trailing zeros. With an English locale 1234.5 becomes
// "1,234.500" and then "1,234.5", while 2 becomes "2.000" and then "2".
QString formatWith(double value, const QLocale& locale, const Trim& trim)
{
    // NaN and the infinities have no digits to trim and are shown as zero.
    if (!std::isfinite(value))
        return trim.zeroText;
    QString text = locale.toString(value, 'f', 3);
    const qsizetype at = text.lastIndexOf(trim.point);
    if (at >= 0) {
        qsizetype end = text.size();
        // The scan stops at the decimal point, so zeros of the whole part survive: "100.000" ends
        // as "100", not "1".
        while (end > at + trim.point.size() && text.at(end - 1) == trim.zero)
            --end;
        // No decimals are left, so the point goes as well.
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
    // A testValue of -1 marks a missing figure. It is passed apart from the value because a
    // product with a missing price is no longer -1 itself.
    if (testValue == -1)
        return QStringLiteral("-");
    return formatDecimal(value, locale) + QLatin1Char(' ') + currencyCode;
}

// The same texts with the locale's pieces read once, for a whole rebuild.
class Formatter {
public:
    explicit Formatter(QString currencyCode)
        : m_trim(m_locale), m_separators(m_locale), m_suffix(QLatin1Char(' ') + currencyCode)
    {
    }
    QString decimal(double value) const { return formatWith(value, m_locale, m_trim); }
    // A balance is cut, never rounded up: it never shows more than there is.
    QString balance(double value) const { return number_text::truncatedDecimal(value, m_separators); }
    QString fiat(double value, double testValue) const
    {
        return testValue == -1 ? QStringLiteral("-") : decimal(value) + m_suffix;
    }

private:
    // Must stay the first member: m_trim and m_separators are built from it, and members are
    // initialized in declaration order.
    QLocale m_locale;
    Trim m_trim;
    number_text::Separators m_separators;
    QString m_suffix;
};

// Only coins with a contract get a suffix, chosen by the two digits that open the currency id
// after an optional "0x": "0x01ab" gives " (ERC)". Any other opening leaves the bare symbol.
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
    // No ratio, an empty body and text that is not JSON all end as an empty object, so they take
    // the same path through fromJson as an item without fields.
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

// Gives an empty string for whatever may not be loaded: no text, an invalid URL, one without a
// host, or a scheme other than those accepted below.
QString iconUrl(const std::optional<QString>& symbolImg)
{
    if (!symbolImg || symbolImg->isEmpty())
        return {};
    // https; plain http only from this machine (the local network's icons).
    const QUrl url(*symbolImg, QUrl::StrictMode);
    const bool secure = url.scheme() == QLatin1String("https");
    const bool loopback = url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
    if (!url.isValid() || !(secure || loopback) || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace WalletFigures

// What the rows need from one keystore body. Both Bitcoin addresses are kept, so switching
// networks needs no new decoding. For a body that cannot be read the texts stay empty.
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

// The patterns are anchored and exclude each other, so the order of the tests does not matter.
// "0x02ab" and "02ab" are both Bitcoin; "0x10ab" is Unknown.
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
        // Any exception ends here, so one unreadable keystore does not abort the rebuild of the
        // whole list.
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
    // Listed without a default label, so that compilers can warn when a new Chain value is not
    // handled.
    case Chain::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}
} // namespace

namespace {
// The texts of a coin row; a row's place (expanded) and its lines model are not
// among them.
const RowRoles<WalletCoinListModel::Row>& coinRoles()
{
    using Row = WalletCoinListModel::Row;
    using Model = WalletCoinListModel;
    // This one table serves data(), roleNames() and the change detection in rebuild(), so a text
    // role added here reaches all three.
    static const RowRoles<Row> roles{
        {Model::CurrencyIdRole, "currencyId", [](const Row& row) { return QVariant(row.coin.currencyId); }},
        {Model::NameRole, "name", [](const Row& row) { return QVariant(row.coin.name.value_or(QString())); }},
        {Model::SymbolLabelRole, "symbolLabel", [](const Row& row) { return QVariant(row.symbolLabel); }},
        {Model::DappSymbolRole, "dappSymbol",
         [](const Row& row) { return QVariant(row.coin.dappSymbol.value_or(QString())); }},
        {Model::IconUrlRole, "iconUrl", [](const Row& row) { return QVariant(row.iconUrl); }},
        {Model::TotalBalanceTextRole, "totalBalanceText",
         [](const Row& row) { return QVariant(row.totalBalanceText); }},
        {Model::TotalFiatTextRole, "totalFiatText",
         [](const Row& row) { return QVariant(row.totalFiatText); }},
        {Model::ExpandedFiatTextRole, "expandedFiatText",
         [](const Row& row) { return QVariant(row.expandedFiatText); }},
        {Model::RefreshNoteRole, "refreshNote", [](const Row& row) { return QVariant(row.refreshNote); }},
    };
    return roles;
}
} // namespace

WalletCoinListModel::WalletCoinListModel(QObject* parent) : KeyedListModel(parent) {}
WalletCoinListModel::~WalletCoinListModel() = default;

// The cache key is the whole body, so an edited keystore is decoded afresh. The returned reference
// points into a shared_ptr, not into the hash, and holds until rebuild() drops the entry.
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
    // Failures are stored as well, so an unreadable body is not parsed again on each rebuild.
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
    // Has to come before the pointers below are collected, since replacing the cache frees the
    // entries that were not kept.
    m_decoded = std::move(kept);

    // Runs parallel to input.keystores, index by index, so each body is looked up once and not
    // once per coin. Later insertions may rehash the cache without moving what these pointers
    // refer to.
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
        // Stays null when no ratios are loaded or none matches the coin; priceOf accepts that.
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
        // The key is "<currencyId>-<pubHash>". Its first part is built once per coin: for the id
        // "0x00" the prefix is 5, and each keystore cuts the key back to "0x00-" before adding its
        // own hash.
        const qsizetype prefix = key.size();
        row.lines.reserve(input.keystores.size());
        for (qsizetype i = 0; i < input.keystores.size(); ++i) {
            const KeystoreData& keystore = input.keystores.at(i);
            const Decoded& info = *decoded.at(i);
            KeystoreLine line;
            line.pubHash = keystore.pubHash;
            line.name = info.name;
            // Absent balances and a missing amount differ: without the balances the figures read
            // "-", while an entry that has no value counts as 0.
            if (input.balances) {
                key.truncate(prefix);
                key += keystore.pubHash;
                auto found = input.balances->constFind(key);
                if (found != input.balances->constEnd())
                    line.balance = found->balance.value_or(0);
            }
            row.totalBalance += line.balance;
            line.balanceText = input.balances ? format.balance(line.balance) + symbolSuffix : kUnreadable;
            // The network only affects the Bitcoin address; the other two are the same on both.
            line.address = chain == Chain::Unknown
                               ? QStringLiteral("unknown")
                               : addressOf(info.ruvId, info.ethereum,
                                           input.mainNet ? info.bitcoinMain : info.bitcoinTest, chain);
            // The price is tested, not the product: a balance of 3 at a price of -1 gives -3,
            // which would otherwise be shown as an amount.
            line.fiatText = input.balances ? format.fiat(line.balance * row.price, row.price) : kUnreadable;
            row.lines.append(std::move(line));
        }
        row.totalFiat = row.totalBalance * row.price;
        // Summed from the full balances and cut only here, so it can differ from adding up the
        // line texts. Unlike those, it carries no symbol.
        row.totalBalanceText = input.balances ? format.balance(row.totalBalance) : kUnreadable;
        row.totalFiatText = input.balances ? format.fiat(row.totalFiat, row.totalFiat) : kUnreadable;
        row.expandedFiatText = input.balances ? format.fiat(row.totalFiat, row.price) : kUnreadable;
        // Runs after the normal texts are set and overwrites them for the coin and its lines. The
        // numeric totals and the price stay as computed.
        if (chain == Chain::Ethereum && !input.ethereumUnavailable.isEmpty()) {
            // No stored figure stands for a balance that cannot be asked for.
            for (KeystoreLine& line : row.lines) {
                line.balanceText = input.ethereumUnavailable;
                line.fiatText = kUnreadable;
            }
            row.totalBalanceText = input.ethereumUnavailable;
            row.totalFiatText = kUnreadable;
            row.expandedFiatText = kUnreadable;
        }
        row.refreshNote = input.refreshNotes.value(coin.currencyId);
        rows.append(std::move(row));
    }

    const auto keyOf = [](const Row& row) { return row.coin.currencyId; };
    // The old keys and count must be taken before syncRows changes m_rows in place.
    QStringList keysBefore;
    for (const Row& row : std::as_const(m_rows))
        keysBefore.append(keyOf(row));
    const int countBefore = count();
    m_keystores = input.keystores;
    syncRows(
        m_rows, std::move(rows), keyOf,
        [](Row& current, Row&& next) {
            // Compared before the move below, which overwrites the current texts.
            const QList<int> changed = coinRoles().changed(current, next);
            // The existing lines model is carried over into the new row, so a view bound to it
            // keeps a valid object and only its contents are updated.
            WalletKeystoreLinesModel* lines = current.linesModel;
            current = std::move(next);
            current.linesModel = lines;
            lines->update(current.lines);
            return changed;
        },
        [this](Row& row) {
            // The list model is the parent, so it deletes any lines model still alive when it is
            // destroyed. For a removed row, deleteLater defers the deletion to the event loop.
            row.linesModel = new WalletKeystoreLinesModel(this);
            row.linesModel->update(row.lines);
        },
        [](Row& row) { row.linesModel->deleteLater(); });

    // The expanded row is a place in the list: when coins came, went or moved,
    // another coin may stand there now.
    QStringList keysAfter;
    for (const Row& row : std::as_const(m_rows))
        keysAfter.append(keyOf(row));
    // With row 1 expanded in A, B, C, removing B puts C at row 1. All rows are announced because
    // data() compares positions with m_expanded, which is not adjusted here.
    if (keysAfter != keysBefore && !m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {ExpandedRole});
    if (count() != countBefore)
        emit countChanged();
    // Emitted last and on every rebuild, even when no row changed.
    emit rebuilt();
}

// The index is not range-checked: one outside the list, such as -1, leaves no row expanded.
void WalletCoinListModel::setExpandedIndex(int index)
{
    if (index == m_expanded)
        return;
    const int previous = m_expanded;
    // Stored before the signals, so that views reading back the old and the new row get the new
    // state.
    m_expanded = index;
    for (int row : {previous, index}) {
        // The previous position may be -1 or lie past the end after coins were removed.
        if (row >= 0 && row < count())
            emit dataChanged(this->index(row), this->index(row), {ExpandedRole});
    }
    emit expandedIndexChanged();
}

// The pointer refers into m_rows, so it must not be kept across a rebuild.
const WalletCoinListModel::Row* WalletCoinListModel::rowAt(int index) const
{
    return index >= 0 && index < count() ? &m_rows.at(index) : nullptr;
}

int WalletCoinListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children. Their lines are reached through KeystoresRole.
    return parent.isValid() ? 0 : count();
}

QVariant WalletCoinListModel::data(const QModelIndex& index, int role) const
{
    const Row* row = rowAt(index.row());
    if (!row || index.parent().isValid())
        return {};
    // This role and the next are answered outside the table, as they are not texts of the row;
    // roleNames() has to add the same two by hand.
    if (role == ExpandedRole)
        return index.row() == m_expanded;
    if (role == KeystoresRole)
        return QVariant::fromValue<QObject*>(row->linesModel);
    return coinRoles().value(*row, role);
}

QHash<int, QByteArray> WalletCoinListModel::roleNames() const
{
    QHash<int, QByteArray> names = coinRoles().names();
    names.insert(ExpandedRole, "expanded");
    names.insert(KeystoresRole, "keystores");
    return names;
}

void WalletKeystoreLinesModel::update(QList<WalletKeystoreLine> lines)
{
    // Lines are matched by pubHash, so a renamed keystore is the same line with a changed name.
    sync(std::move(lines), [](const WalletKeystoreLine& line) { return line.pubHash; });
}

const RowRoles<WalletKeystoreLine>& WalletKeystoreLinesModel::roles() const
{
    using Line = WalletKeystoreLine;
    // The numeric balance has no role; views get only the formatted texts.
    static const RowRoles<Line> roles{
        {PubHashRole, "pubHash", [](const Line& line) { return QVariant(line.pubHash); }},
        {NameRole, "name", [](const Line& line) { return QVariant(line.name); }},
        {BalanceTextRole, "balanceText", [](const Line& line) { return QVariant(line.balanceText); }},
        {AddressRole, "address", [](const Line& line) { return QVariant(line.address); }},
        {FiatTextRole, "fiatText", [](const Line& line) { return QVariant(line.fiatText); }},
    };
    return roles;
}
