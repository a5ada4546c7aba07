/*
 * Builds request envelopes and turns parameters into log text. An envelope takes its id from a
 * thread-local counter, while the text comes from a recursive walk over the parameter tree, so
 * logging parameters uses up no id.
 */
#include "ruv_web3/core/request.h"

#include <QStringList>

namespace ruv_web3 {
namespace {
// Per engine, like every process-wide value; ids need only grow by one per request.
thread_local qint64 t_atomicId = 0;

// Recurses into arrays and objects, so the array ["a", {"k": "v"}] gives [a, {k: v}]. Nothing is
// escaped, so the text cannot be parsed back reliably.
QString plainText(const OrderedJson& value)
{
    switch (value.kind()) {
    case OrderedJson::Kind::String:
        return value.toString();
    case OrderedJson::Kind::Array: {
        QStringList parts;
        for (const auto& item : value.items())
            parts << plainText(item);
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    case OrderedJson::Kind::Object: {
        QStringList parts;
        for (const auto& member : value.members())
            parts << member.first + QStringLiteral(": ") + plainText(member.second);
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    default:
        return QString::fromUtf8(value.toJson());
    }
}
} // namespace

OrderedJson jsonrpc(const QString& method, const OrderedJson& params)
{
    // Raised before it is read, so a thread's first request has id 1.
    t_atomicId += 1;
    // Parameters that are no array are replaced by an empty one, not wrapped.
    return OrderedJson::object({
        {QStringLiteral("id"), t_atomicId},
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("method"), method},
        {QStringLiteral("params"), params.isArray() ? params : OrderedJson::array()},
    });
}

QString paramsPlainText(const OrderedJson& params)
{
    return plainText(params);
}

} // namespace ruv_web3
