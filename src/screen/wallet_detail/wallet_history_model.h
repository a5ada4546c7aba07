#pragma once

#include <QList>
#include <QString>

#include "screen/wallet_detail/history_row_presenter.h"
#include "widget/keyed_list_model.h"

// The wallet detail's transactions, newest first, one row per stored history row
// keyed by its transaction hash. New transactions are inserted and the ones that
// fall out of the newest 100 removed, the others updated in place, so the list
// keeps its scroll position while transactions come in.
class WalletHistoryModel : public KeyedListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, FailedRole, IconRole, CircleColorRole, TitleRole, TimeRole };

    struct Row {
        QString txId;
        history_row::RowView view;
    };

    using KeyedListModel::KeyedListModel;

    void update(QList<Row> rows);
    int count() const { return static_cast<int>(m_rows.size()); }
    const Row* rowAt(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
