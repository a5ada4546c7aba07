/*
 * Builds the explorer's request URLs and the JSON forms of the requests. Each toRequestUrl writes
 * a path from percent-encoded parts and hands it to urlOf, which puts the channel's base in front
 * and parses the whole. The host is looked up at each call, so a request object is not tied to a
 * channel.
 */
#include "network/ruvscan_v2/ruvscan_request.h"

#include "network/api_list.h"
#include "ruv_web3/core/json_read.h"

using ruv_web3::OrderedJson;

namespace {

// A slash or an ampersand in the text is escaped too, so "a/b" becomes "a%2Fb" and cannot add a
// path segment or a parameter. The result is plain ASCII.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Expects a path that is already encoded. Strict parsing yields an invalid QUrl for malformed text
// instead of repairing it.
QUrl urlOf(NetworkChannel channel, const QString& pathAndQuery)
{
    return QUrl::fromEncoded((ruvScanApiBase(channel) + pathAndQuery).toLatin1(), QUrl::StrictMode);
}

} // namespace

QString ruvScanApiBase(NetworkChannel channel)
{
    const ScanApi& hosts = ruvelantApi().scanApi;
    QString host = channel == NetworkChannel::mainNet ? hosts.mainNet : hosts.testNet;
    // The paths begin with "/", so trailing slashes of the host are cut to avoid a double one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host.contains(QLatin1String("://")) ? host : QStringLiteral("https://") + host;
}

ClientRequest::ClientRequest(std::optional<QString> latestHash, QString ruvId, QString type,
                             std::optional<QString> qtkAddress)
    : m_type(std::move(type)), m_ruvId(std::move(ruvId)), m_qtkAddress(std::move(qtkAddress)),
      m_latestHash(std::move(latestHash))
{
}

OrderedJson ClientRequest::toJson() const
{
    return OrderedJson::object({{QStringLiteral("type"), m_type},
                                {QStringLiteral("ruvId"), m_ruvId},
                                {QStringLiteral("qtkAddress"), ruv_web3::json_write::optional(m_qtkAddress)},
                                {QStringLiteral("latestHash"), ruv_web3::json_write::optional(m_latestHash)},
                                {QStringLiteral("size"), m_size}});
}

MainTxsRequest::MainTxsRequest(QString address, int page) : m_address(std::move(address)), m_page(page) {}

QUrl MainTxsRequest::toRequestUrl(NetworkChannel channel) const
{
    QString path = QStringLiteral("/main/txs?");
    if (!m_address.isEmpty())
        path += QStringLiteral("address=") + encoded(m_address);
    // arg() works on this literal alone, before it is joined to the path; an encoded address may
    // contain "%20", which arg() would take for a place marker.
    path += QStringLiteral("&page=%1&size=%2").arg(m_page).arg(m_size);
    return urlOf(channel, path);
}

// blockNumber and txType appear only in this form; the URL does not carry them.
OrderedJson MainTxsRequest::toJson() const
{
    return OrderedJson::object({{QStringLiteral("address"), m_address},
                                {QStringLiteral("blockNumber"), nullptr},
                                {QStringLiteral("txType"), QStringLiteral("ORIGINAL")},
                                {QStringLiteral("page"), m_page},
                                {QStringLiteral("size"), m_size}});
}

MainTxRequest::MainTxRequest(QString txHash) : m_txHash(std::move(txHash)) {}

QUrl MainTxRequest::toRequestUrl(NetworkChannel channel) const
{
    return urlOf(channel, QStringLiteral("/main/txs/") + encoded(m_txHash));
}

OrderedJson MainTxRequest::toJson() const
{
    return OrderedJson::object({{QStringLiteral("txHash"), m_txHash}});
}

Qtk2xTxsRequest::Qtk2xTxsRequest(int page, QString qtkAddress, QString ruvId)
    : m_page(page), m_qtkAddress(std::move(qtkAddress)), m_ruvId(std::move(ruvId))
{
}

QUrl Qtk2xTxsRequest::toRequestUrl(NetworkChannel channel) const
{
    // Here too arg() binds to the last literal only, so the encoded contract and account stay
    // untouched.
    return urlOf(channel, QStringLiteral("/qtk-20/") + encoded(m_qtkAddress) + QStringLiteral("/txs?ruvId=") +
                              encoded(m_ruvId) + QStringLiteral("&page=%1&size=%2").arg(m_page).arg(m_size));
}

OrderedJson Qtk2xTxsRequest::toJson() const
{
    // The key is spelled "qtk_address" here but "qtkAddress" in ClientRequest.
    return OrderedJson::object({{QStringLiteral("qtk_address"), m_qtkAddress},
                                {QStringLiteral("ruvId"), m_ruvId},
                                {QStringLiteral("page"), m_page},
                                {QStringLiteral("size"), m_size}});
}
