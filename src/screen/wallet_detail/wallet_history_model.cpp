#include "screen/wallet_detail/wallet_history_model.h"

void WalletHistoryModel::update(QList<Row> rows)
{
    const int before = count();
    syncRows(
        m_rows, std::move(rows), [](const Row& row) { return row.txId; },
        [](Row& current, Row&& next) {
            QList<int> changed;
            const history_row::RowView& a = current.view;
            const history_row::RowView& b = next.view;
            if (a.kind != b.kind)
                changed.append(KindRole);
            if (a.failed != b.failed)
                changed.append(FailedRole);
            if (a.icon != b.icon)
                changed.append(IconRole);
            if (a.circleColor != b.circleColor)
                changed.append(CircleColorRole);
            if (a.title != b.title)
                changed.append(TitleRole);
            if (a.time != b.time)
                changed.append(TimeRole);
            current = std::move(next);
            return changed;
        },
        [](Row&) {}, [](Row&) {});
    if (count() != before)
        emit countChanged();
}

const WalletHistoryModel::Row* WalletHistoryModel::rowAt(int index) const
{
    return index >= 0 && index < count() ? &m_rows.at(index) : nullptr;
}

int WalletHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WalletHistoryModel::data(const QModelIndex& index, int role) const
{
    const Row* row = rowAt(index.row());
    if (!row || index.parent().isValid())
        return {};
    switch (role) {
    case KindRole:
        return static_cast<int>(row->view.kind);
    case FailedRole:
        return row->view.failed;
    case IconRole:
        return row->view.icon;
    case CircleColorRole:
        return row->view.circleColor;
    case TitleRole:
        return row->view.title;
    case TimeRole:
        return row->view.time;
    default:
        return {};
    }
}

QHash<int, QByteArray> WalletHistoryModel::roleNames() const
{
    return {{KindRole, "kind"},   {FailedRole, "failed"}, {IconRole, "icon"},
            {CircleColorRole, "circleColor"}, {TitleRole, "title"}, {TimeRole, "time"}};
}
