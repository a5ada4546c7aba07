#pragma once

#include <QAbstractListModel>
#include <QList>

// A list model whose rows have a key (a currency id, a pubHash, a transaction
// hash). syncRows() brings the rows to a new list with the signals a view needs
// to keep what it shows: a row whose key stays is updated in place (dataChanged
// with the roles that changed, nothing when none did), a new key is inserted, a
// key that moved up is moved, and the keys that left are removed. Delegates of
// the rows that stay, the scroll position and expanded rows are kept.
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // `keyOf(row)`: the row's key. `merge(current, next)`: takes `next` into
    // `current` and yields the roles that changed. `adopt(row)` is called for a
    // new row before it is inserted, `drop(row)` for a row after it was removed.
    template <class Row, class KeyOf, class Merge, class Adopt, class Drop>
    void syncRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf, Merge merge, Adopt adopt, Drop drop)
    {
        for (qsizetype i = 0; i < next.size(); ++i) {
            const auto key = keyOf(next[i]);
            qsizetype found = -1;
            for (qsizetype j = i; j < rows.size(); ++j) {
                if (keyOf(rows[j]) == key) {
                    found = j;
                    break;
                }
            }
            const int at = static_cast<int>(i);
            if (found < 0) {
                adopt(next[i]);
                beginInsertRows({}, at, at);
                rows.insert(i, std::move(next[i]));
                endInsertRows();
                continue;
            }
            if (found != i) {
                beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, at);
                rows.move(found, i);
                endMoveRows();
            }
            const QList<int> changed = merge(rows[i], std::move(next[i]));
            if (!changed.isEmpty())
                emit dataChanged(index(at), index(at), changed);
        }
        if (rows.size() > next.size()) {
            beginRemoveRows({}, static_cast<int>(next.size()), static_cast<int>(rows.size() - 1));
            QList<Row> removed = rows.mid(next.size());
            rows.resize(next.size());
            endRemoveRows();
            for (Row& row : removed)
                drop(row);
        }
    }
};
