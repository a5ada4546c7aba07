#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "screen/wallet_detail/history_row_presenter.h"
#include "widget/keyed_list_model.h"

// One transaction of the wallet detail as its list shows it.
struct WalletHistoryRow {
    QString txId;
    history_row::RowView view;
};

// The wallet detail's transactions, newest first, one row per stored history row
// keyed by its transaction hash. New transactions are inserted and the ones that
// fall out of the newest 100 removed, the others updated in place, so the list
// keeps its scroll position while transactions come in.
class WalletHistoryModel : public RoleListModel<WalletHistoryRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by WalletDetailModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, FailedRole, IconRole, CircleColorRole, TitleRole, TimeRole };
    using Row = WalletHistoryRow;

    using RoleListModel::RoleListModel;

    void update(QList<Row> rows);

protected:
    const RowRoles<Row>& roles() const override;
};
