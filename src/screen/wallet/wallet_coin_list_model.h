#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "data/coin_service_info.h"
#include "database/services_db.h"
#include "widget/keyed_list_model.h"

struct BalanceData;

// Figures and texts of the wallet list's coin rows. Every figure comes from the
// rows handed in; nothing is read from a database here.
namespace WalletFigures {
// Balances and fiat values: the locale's grouping, at most three fraction digits.
QString formatDecimal(double value, const QLocale& locale = QLocale());
// The fiat text of `value` ("1,234.5 USD"), or "-" when `testValue` is exactly -1.
QString fiatText(double value, double testValue, const QString& currencyCode,
                 const QLocale& locale = QLocale());
// dappSymbol, with " (QTK20/21)" for a platform token and " (ERC)" for an
// Ethereum token (a coin with a contract).
QString symbolLabel(const CoinServiceInfo& coin);
// The current price of a market-data row's body; 0 for none or a body without one.
double priceOf(const ExchangeRatioData* ratio);
// The map key of a balance: currency id, "-", pubHash.
inline QString balanceKey(const QString& currencyId, const QString& pubHash)
{
    return currencyId + QLatin1Char('-') + pubHash;
}
// A coin icon is loaded only from an https address; anything else gives "".
QString iconUrl(const std::optional<QString>& symbolImg);
} // namespace WalletFigures

// One keystore's line of a coin row.
struct WalletKeystoreLine {
    QString pubHash;
    QString name;
    double balance = 0;
    QString balanceText;
    QString address;
    QString fiatText;
};

// The keystore lines of one coin row, in the wallet's keystore order; updated in
// place, so an expanded row keeps its lines' delegates.
class WalletKeystoreLinesModel : public RoleListModel<WalletKeystoreLine> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PubHashRole = Qt::UserRole + 1, NameRole, BalanceTextRole, AddressRole, FiatTextRole };

    using RoleListModel::RoleListModel;

    void update(QList<WalletKeystoreLine> lines);
    const WalletKeystoreLine* lineAt(int index) const { return rowAt(index); }

protected:
    const RowRoles<WalletKeystoreLine>& roles() const override;
};

// The coins of the wallet list, one row each, with their keystore lines. The
// main screen hands in the watched rows (rebuild); the list's expanded row is
// set apart (setExpandedIndex), so expanding a row does not rebuild the rows.
class WalletCoinListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by WalletMainState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int expandedIndex READ expandedIndex WRITE setExpandedIndex NOTIFY expandedIndexChanged)

public:
    enum Role {
        CurrencyIdRole = Qt::UserRole + 1,
        NameRole,
        SymbolLabelRole,
        DappSymbolRole,
        IconUrlRole,
        TotalBalanceTextRole,
        TotalFiatTextRole,    // collapsed header: "-" when the total fiat is -1
        ExpandedFiatTextRole, // expanded header: "-" when the price is -1
        RefreshNoteRole,      // "" or the mark of a coin the last refresh could not read
        ExpandedRole,
        KeystoresRole, // the row's WalletKeystoreLinesModel (roles pubHash, name, balanceText, address,
                       // fiatText)
    };

    using KeystoreLine = WalletKeystoreLine;
    struct Row {
        CoinServiceInfo coin;
        QString symbolLabel;
        QString iconUrl;
        double totalBalance = 0;
        double price = 0;
        double totalFiat = 0;
        QString totalBalanceText;
        QString totalFiatText;
        QString expandedFiatText;
        QString refreshNote;
        QList<KeystoreLine> lines;
        WalletKeystoreLinesModel* linesModel = nullptr; // a child of the model
    };
    struct Input {
        QList<KeystoreData> keystores;
        QList<CoinServiceInfo> coins;
        // None: the balances cannot be read (shown as "-", never 0).
        const QHash<QString, BalanceData>* balances = nullptr;
        const QHash<QString, ExchangeRatioData>* ratios = nullptr; // none: no rates yet
        bool mainNet = true;
        QString currencyCode;
        // Said in place of the balances of the Ethereum coins (Ether and its
        // tokens) when they cannot be asked for (no node set); "" when they can.
        QString ethereumUnavailable;
        // The mark on the row of a coin the last refresh could not read, by
        // currency id; none for the others.
        QHash<QString, QString> refreshNotes;
    };

    explicit WalletCoinListModel(QObject* parent = nullptr);
    ~WalletCoinListModel() override;

    // Recomputes every row and updates the list in place: a coin that stays keeps
    // its row (dataChanged for the texts that changed, its lines updated in their
    // own model), coins that come or go are inserted or removed, and a coin that
    // moved is moved.
    void rebuild(const Input& input);

    int count() const { return static_cast<int>(m_rows.size()); }
    int expandedIndex() const { return m_expanded; }
    void setExpandedIndex(int index);
    const Row* rowAt(int index) const;
    const QList<KeystoreData>& keystores() const { return m_keystores; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void expandedIndexChanged();
    // After every rebuild.
    void rebuilt();

private:
    struct Decoded;
    const Decoded& decode(const KeystoreData& row);

    QList<Row> m_rows;
    QList<KeystoreData> m_keystores;
    QHash<QString, std::shared_ptr<Decoded>> m_decoded; // by keystore body
    int m_expanded = -1;
};
