#pragma once

#include <functional>
#include <type_traits>

#include <QByteArray>
#include <QList>
#include <QString>

#include "ruv_keystore_loader/src/keystore/keystore.h"

namespace ruv_keystore {

// An ordered list of keystore records, as a keystore file holds them. A list read
// from a file has a fixed size: adding, inserting and removing throw "not support
// function."; replacing an element, shrinking and clearing are allowed.
class Keystores {
public:
    Keystores() = default;
    explicit Keystores(QList<Keystore> list) : _internalList(std::move(list)) {}

    // A keystore file's text: a JSON array of record objects, or one record
    // object. Throws ruv_web3::FormatException for text that is not JSON or not an
    // array/object of objects, and for a field of the wrong kind; KeystoreException
    // for a record whose contents are refused (bad address, cipher or KDF
    // parameters). Nothing else escapes; the first bad record ends the parse.
    static Keystores fromJsonString(const QString& text);
    // The records' objects in list order; toJsonText() is the compact array.
    QList<ruv_web3::OrderedJson> toJson() const;
    QByteArray toJsonText() const;

    qsizetype length() const { return _internalList.size(); }
    // Shrinks the list; a list cannot grow this way (std::out_of_range).
    void setLength(qsizetype length);
    const Keystore& operator[](qsizetype index) const { return _internalList.at(index); }
    // The element to read or replace; std::out_of_range outside the list.
    Keystore& operator[](qsizetype index);
    void clear() { _internalList.clear(); }
    // Sets the elements from start up to (not including) end to value.
    void fillRange(qsizetype start, qsizetype end, const Keystore& value);
    // Calls f for each element; throws std::runtime_error when the list's length
    // changes meanwhile.
    void forEach(const std::function<void(const Keystore&)>& f) const;
    template <typename F> auto map(F f) const
    {
        QList<std::invoke_result_t<F, const Keystore&>> out;
        out.reserve(_internalList.size());
        for (const Keystore& k : _internalList)
            out.append(f(k));
        return out;
    }
    QList<Keystore> reversed() const;
    bool isEmpty() const { return _internalList.isEmpty(); }
    bool isNotEmpty() const { return !_internalList.isEmpty(); }

    void add(const Keystore& keystore);
    void addAll(const QList<Keystore>& keystores);
    void insert(qsizetype index, const Keystore& keystore);
    void insertAll(qsizetype index, const QList<Keystore>& keystores);
    bool remove(const Keystore& keystore);
    Keystore removeLast();
    Keystores operator+(const Keystores& other) const;

    QList<Keystore>::const_iterator begin() const { return _internalList.cbegin(); }
    QList<Keystore>::const_iterator end() const { return _internalList.cend(); }

    bool operator==(const Keystores& other) const { return _internalList == other._internalList; }

private:
    void requireGrowable() const;

    QList<Keystore> _internalList;
    bool m_staticSize = false;
};

} // namespace ruv_keystore
