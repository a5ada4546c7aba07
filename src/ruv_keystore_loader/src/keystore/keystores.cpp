/*
 * Turns a keystore file's text into a list of records, writes it back as JSON, and edits it in
 * between. Parsing sets a flag on the list, and the methods that add, insert, remove or
 * concatenate test it through requireGrowable() before touching anything. Replacing, filling and
 * shrinking skip that test. The flag travels with copies of the list but takes no part in
 * operator==.
 */
#include "ruv_keystore_loader/src/keystore/keystores.h"

#include <stdexcept>

#include <QJsonArray>
#include <QJsonDocument>

#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_web3/utils/errors.h"

namespace ruv_keystore {

Keystores Keystores::fromJsonString(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A failed parse yields a null document, so the parser's own message has to be taken here,
    // before the shape is looked at.
    if (error.error != QJsonParseError::NoError)
        throw ruv_web3::FormatException(error.errorString());
    QJsonArray items;
    // A lone record object is wrapped into a one-element array, so both file shapes share the loop
    // below. An empty array gives an empty list.
    if (document.isArray())
        items = document.array();
    else if (document.isObject())
        items.append(document.object());
    else
        throw ruv_web3::FormatException(QStringLiteral("A keystore file holds an array or an object."));

    QList<Keystore> list;
    list.reserve(items.size());
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            throw ruv_web3::FormatException(QStringLiteral("A keystore file's array holds objects only."));
        list.append(Keystore::fromJson(item.toObject()));
    }
    Keystores keystores(std::move(list));
    // Set only once the list is filled; the constructor leaves it false, which is why lists built
    // in code can grow.
    keystores.m_staticSize = true;
    return keystores;
}

QList<ruv_web3::OrderedJson> Keystores::toJson() const
{
    return map([](const Keystore& k) { return k.toJson(); });
}

QByteArray Keystores::toJsonText() const
{
    return ruv_web3::OrderedJson::array(toJson()).toJson();
}

void Keystores::setLength(qsizetype length)
{
    // The current length is accepted and removes nothing. With 5 records, setLength(2) removes 3
    // from index 2 on.
    if (length < 0 || length > _internalList.size())
        throw std::out_of_range("A keystore list cannot grow by setting its length.");
    _internalList.remove(length, _internalList.size() - length);
}

Keystore& Keystores::operator[](qsizetype index)
{
    if (index < 0 || index >= _internalList.size())
        throw std::out_of_range("Index outside the keystore list.");
    return _internalList[index];
}

void Keystores::fillRange(qsizetype start, qsizetype end, const Keystore& value)
{
    // Together the three tests also bound start by the size. An empty range, start equal to end,
    // passes and changes nothing.
    if (start < 0 || end < start || end > _internalList.size())
        throw std::out_of_range("Range outside the keystore list.");
    for (qsizetype i = start; i < end; ++i)
        _internalList[i] = value;
}

void Keystores::forEach(const std::function<void(const Keystore&)>& f) const
{
    const qsizetype length = _internalList.size();
    for (qsizetype i = 0; i < length; ++i) {
        f(_internalList.at(i));
        // Tested after every call, the last included, and before the next index is read. Replacing
        // an element in place keeps the length and goes unnoticed.
        if (_internalList.size() != length)
            throw std::runtime_error("Concurrent modification during iteration.");
    }
}

QList<Keystore> Keystores::reversed() const
{
    return QList<Keystore>(_internalList.crbegin(), _internalList.crend());
}

void Keystores::requireGrowable() const
{
    if (m_staticSize)
        throw KeystoreException("not support function.");
}

void Keystores::add(const Keystore& keystore)
{
    requireGrowable();
    _internalList.append(keystore);
}

void Keystores::addAll(const QList<Keystore>& keystores)
{
    requireGrowable();
    _internalList.append(keystores);
}

void Keystores::insert(qsizetype index, const Keystore& keystore)
{
    requireGrowable();
    if (index < 0 || index > _internalList.size())
        throw std::out_of_range("Index outside the keystore list.");
    _internalList.insert(index, keystore);
}

void Keystores::insertAll(qsizetype index, const QList<Keystore>& keystores)
{
    requireGrowable();
    if (index < 0 || index > _internalList.size())
        throw std::out_of_range("Index outside the keystore list.");
    // Moving the target along with i keeps the given order: [a, b] inserted at 1 into [x, y] gives
    // [x, a, b, y].
    for (qsizetype i = 0; i < keystores.size(); ++i)
        _internalList.insert(index + i, keystores[i]);
}

bool Keystores::remove(const Keystore& keystore)
{
    requireGrowable();
    // Takes out the first record equal in all its fields, not just the id, and returns false when
    // there is none.
    return _internalList.removeOne(keystore);
}

Keystore Keystores::removeLast()
{
    requireGrowable();
    if (_internalList.isEmpty())
        throw std::out_of_range("The keystore list is empty.");
    return _internalList.takeLast();
}

Keystores Keystores::operator+(const Keystores& other) const
{
    // Only the left list must be growable; the right one may come from a file. The sum is a new,
    // growable list.
    requireGrowable();
    return Keystores(_internalList + other._internalList);
}

} // namespace ruv_keystore
