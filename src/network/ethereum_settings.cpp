/*
 * Builds account API addresses, reads the stored node address and API key, and tries out either
 * one with a live request. Both checks first validate the address, then register the secret part
 * with the log redaction, then send, so that the secret is known to the redaction before a request
 * can be logged. A failed request comes back as a refused Check with the error's text, not as an
 * exception.
 */
#include "network/ethereum_settings.h"

#include <algorithm>
#include <exception>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include "network/app_preferences.h"
#include "ruv_web3/core/http_client.h"
#include "ruv_web3/core/log_redaction.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/eth/eth_web3_service.h"

namespace ethereum_settings {

namespace {

// A path such as "/v3" has 3 characters and is not registered; redacting so short a text could
// blot out unrelated log output.
constexpr qsizetype kShortestHiddenNodePart = 8;

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

Check refused(QString reason)
{
    return Check{false, std::move(reason)};
}

} // namespace

// Merges params into the query that base already has: a known name gets the new value in its old
// place, a new one goes to the end. A base query of "chainid=1&page=1" with page 2 becomes
// "chainid=1&page=2".
QUrl accountApiUrl(const QString& base, const QList<std::pair<QString, QString>>& params)
{
    QUrl url(base, QUrl::StrictMode);
    QList<std::pair<QString, QString>> items;
    // Read in encoded form because the pairs are joined again below without another encoding step.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded))
        items.append({key, value});
    for (const auto& [key, value] : params) {
        // Encoding keeps a value from splitting the query: "a&b" becomes "a%26b". Names are used
        // as given, so they must need no encoding.
        const QString encodedValue = QString::fromLatin1(QUrl::toPercentEncoding(value));
        const QString& name = key;
        auto it = std::find_if(items.begin(), items.end(),
                               [&name](const auto& item) { return item.first == name; });
        if (it != items.end())
            it->second = encodedValue;
        else
            items.append({key, encodedValue});
    }
    QStringList pairs;
    for (const auto& [key, value] : items)
        pairs.append(key + QLatin1Char('=') + value);
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// Trimmed as in checkAccountApiKey(), so the registered text is the one that is sent.
void hideAccountApiKey(const QString& key)
{
    ruv_web3::log_redaction::addSecret(key.trimmed());
}

void hideNodeSecret(const QString& node)
{
    const QUrl url(node.trimmed());
    // The host stays readable in logs; only path and query are hidden. "/v2/abc123" has 10
    // characters and is registered.
    const QString hidden = url.path() + (url.hasQuery() ? QLatin1Char('?') + url.query() : QString());
    if (hidden.size() >= kShortestHiddenNodePart)
        ruv_web3::log_redaction::addSecret(hidden);
}

QString nodePreferenceKey(Network network)
{
    // "Network.MAIN_NET" -> "ethereum_node_main_net"
    return QStringLiteral("ethereum_node_") + networkText(network).section(QLatin1Char('.'), 1).toLower();
}

QString storedNode(Network network)
{
    // A missing preference and one of spaces only both come back as an empty text.
    return app_preferences::readText(nodePreferenceKey(network)).value_or(QString()).trimmed();
}

QString storedAccountApiKey()
{
    return app_preferences::readText(kAccountApiKeyPreference).value_or(QString()).trimmed();
}

// Without a chainId, a node of any chain passes as long as it answers with a readable chain id.
QCoro::Task<Check> checkNode(QString url, std::optional<qint64> chainId)
{
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(address))
        co_return refused(QStringLiteral("Not an http or https address."));
    hideNodeSecret(url);
    QString reply;
    try {
        reply = co_await ruv_web3::eth::postRequest(address, QStringLiteral("eth_chainId"),
                                                    ruv_web3::OrderedJson::array(), nullptr);
    } catch (const std::exception& error) {
        co_return refused(QString::fromUtf8(error.what()));
    }
    // A reply that is not JSON gives an empty object here and ends in the refusal for a missing
    // chain id.
    const QJsonObject body = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QString result = body.value(QStringLiteral("result")).toString();
    bool read = false;
    // "0x89" is read as 137. Without the prefix, with other than hex digits or beyond 64 bits,
    // read stays false.
    const qint64 served = result.startsWith(QLatin1String("0x")) ? result.mid(2).toLongLong(&read, 16) : 0;
    if (!read) {
        const QString message =
            body.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
        co_return refused(message.isEmpty() ? QStringLiteral("No chain id in the answer.") : message);
    }
    if (chainId && served != *chainId)
        co_return refused(QStringLiteral("The node serves chain %1, this network signs for chain %2.")
                              .arg(served)
                              .arg(*chainId));
    co_return Check{true, {}};
}

QCoro::Task<Check> checkAccountApiKey(QString base, QString key)
{
    const QUrl url = accountApiUrl(
        base, {{QStringLiteral("module"), QStringLiteral("account")},
               {QStringLiteral("action"), QStringLiteral("txlist")},
               {QStringLiteral("address"), QStringLiteral("0x0000000000000000000000000000000000000000")},
               {QStringLiteral("page"), QStringLiteral("1")},
               {QStringLiteral("offset"), QStringLiteral("1")},
               {QStringLiteral("apikey"), key.trimmed()}});
    // An empty base has no host even after the parameters are added, so it is refused before
    // anything is sent.
    if (!isWebAddress(url))
        co_return refused(QStringLiteral("No account API on this network."));
    hideAccountApiKey(key);
    ruv_web3::HttpResponse reply;
    try {
        reply = co_await ruv_web3::sendHttpRequest(nullptr, "GET", QNetworkRequest(url));
    } catch (const std::exception& error) {
        co_return refused(QString::fromUtf8(error.what()));
    }
    const QJsonObject body = QJsonDocument::fromJson(reply.bodyBytes).object();
    const QString status = body.value(QStringLiteral("status")).toString();
    const QString message = body.value(QStringLiteral("message")).toString();
    // An account without transactions is reported with this message instead of status 1, and that
    // answer does not speak against the key.
    if (status == QLatin1String("1") || message == QLatin1String("No transactions found"))
        co_return Check{true, {}};
    // A refusal may carry its reason as text in "result"; when that is a list, empty or missing,
    // the HTTP status is all there is to report.
    const QJsonValue result = body.value(QStringLiteral("result"));
    if (result.isString() && !result.toString().isEmpty())
        co_return refused(result.toString());
    co_return refused(QStringLiteral("HTTP %1").arg(reply.statusCode));
}

} // namespace ethereum_settings
