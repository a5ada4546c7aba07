/*
 * Gives the QML engine a network manager that checks a request's address before sending it. The
 * createRequest override asks RemoteLoadPolicy::allowed, and swaps a refused address for one that
 * cannot be fetched.
 */
#include "widget/remote_load_policy.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "ruv_web3/core/http_client.h"
#include "utils/log_print.h"

namespace {

class PolicyAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        if (RemoteLoadPolicy::allowed(request.url()))
            return QNetworkAccessManager::createRequest(op, request, data);
        logPrint(QStringLiteral("[qml] load refused : ") + request.url().toString().left(200));
        // A scheme nobody serves: the reply fails at once, without a connection.
        QNetworkRequest refused(request);
        // The caller still gets a reply object that reports an error, so it needs no special case
        // for a refusal; the request body is not passed on.
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(op, refused, nullptr);
    }
};

} // namespace

bool RemoteLoadPolicy::allowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (scheme == QLatin1String("https"))
        return true;
    // The host is compared whole, so http to 127.0.0.1.example.com is refused.
    const QString host = url.host().toLower();
    return scheme == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
            host == QLatin1String("::1"));
}

QNetworkAccessManager* RemoteLoadPolicy::create(QObject* parent)
{
    // The manager belongs to the given parent, which deletes it.
    auto* manager = new PolicyAccessManager(parent);
    manager->setTransferTimeout(ruv_web3::defaultTransferTimeoutMs);
    return manager;
}
