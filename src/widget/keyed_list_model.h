#pragma once

#include <initializer_list>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>

// The roles of a list model's rows, each with the name QML reads it by and how a
// row gives its value: one table serves roleNames(), data() and the roles that
// changed between two forms of a row.
template <class Row> class RowRoles {
public:
    struct Role {
        int role;
        const char* name;
        QVariant (*value)(const Row&);
    };

    RowRoles(std::initializer_list<Role> roles) : m_roles(roles) {}

    QHash<int, QByteArray> names() const
    {
        QHash<int, QByteArray> names;
        for (const Role& role : m_roles)
            names.insert(role.role, role.name);
        return names;
    }
    // Invalid for a role the table does not hold.
    QVariant value(const Row& row, int role) const
    {
        for (const Role& entry : m_roles) {
            if (entry.role == role)
                return entry.value(row);
        }
        return {};
    }
    QList<int> changed(const Row& before, const Row& after) const
    {
        QList<int> roles;
        for (const Role& role : m_roles) {
            if (role.value(before) != role.value(after))
                roles.append(role.role);
        }
        return roles;
    }

private:
    QList<Role> m_roles;
};

// A list model whose rows have a key (a currency id, a pubHash, a transaction
// hash). syncRows() brings the rows to a new list with the signals a view needs
// to keep what it shows: a row whose key stays is updated in place (dataChanged
// with the roles that changed, nothing when none did), a new key is inserted, a
// key that moved up is moved, and the keys that left are removed. Delegates of
// the rows that stay, the scroll position and expanded rows are kept.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

signals:
    void countChanged();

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

    // The same for rows that are nothing but their roles' values.
    template <class Row, class KeyOf>
    void syncRows(QList<Row>& rows, QList<Row> next, KeyOf keyOf, const RowRoles<Row>& roles)
    {
        syncRows(
            rows, std::move(next), keyOf,
            [&roles](Row& current, Row&& next) {
                const QList<int> changed = roles.changed(current, next);
                current = std::move(next);
                return changed;
            },
            [](Row&) {}, [](Row&) {});
    }
};

// A keyed list model whose rows are nothing but their roles' values; a subclass
// names its roles (roles()) and brings in new rows with sync().
template <class Row> class RoleListModel : public KeyedListModel {
public:
    using KeyedListModel::KeyedListModel;

    int count() const { return static_cast<int>(m_rows.size()); }
    const Row* rowAt(int index) const { return index >= 0 && index < count() ? &m_rows.at(index) : nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : count();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const Row* row = rowAt(index.row());
        return row && !index.parent().isValid() ? roles().value(*row, role) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return roles().names(); }

protected:
    virtual const RowRoles<Row>& roles() const = 0;

    template <class KeyOf> void sync(QList<Row> next, KeyOf keyOf)
    {
        const int before = count();
        syncRows(m_rows, std::move(next), keyOf, roles());
        if (count() != before)
            emit countChanged();
    }

private:
    QList<Row> m_rows;
};
