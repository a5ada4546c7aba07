/*
 * Supplies the row key and the role getters with which the base list model matches rows and
 * answers QML.
 */
#include "screen/wallet_detail/wallet_history_model.h"

void WalletHistoryModel::update(QList<Row> rows)
{
    sync(std::move(rows), [](const Row& row) { return row.txId; });
}

const RowRoles<WalletHistoryRow>& WalletHistoryModel::roles() const
{
    // Built once and shared by all instances, so getters must read only the row passed in; kind
    // reaches QML as a plain int.
    static const RowRoles<Row> roles{
        {KindRole, "kind", [](const Row& row) { return QVariant(static_cast<int>(row.view.kind)); }},
        {FailedRole, "failed", [](const Row& row) { return QVariant(row.view.failed); }},
        {IconRole, "icon", [](const Row& row) { return QVariant(row.view.icon); }},
        {CircleColorRole, "circleColor", [](const Row& row) { return QVariant(row.view.circleColor); }},
        {TitleRole, "title", [](const Row& row) { return QVariant(row.view.title); }},
        {TimeRole, "time", [](const Row& row) { return QVariant(row.view.time); }},
    };
    return roles;
}
