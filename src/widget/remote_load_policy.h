#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

// What the window's QML engine may load from the network (pictures of coins and
// notices): https, or http on this machine only. Everything else is refused
// before a connection is made, so no document shown in the window (a notice's
// rich text included) can make the wallet fetch a plain-http or other URL,
// whatever slipped through the sanitizers.
class RemoteLoadPolicy : public QQmlNetworkAccessManagerFactory {
public:
    static bool allowed(const QUrl& url);
    QNetworkAccessManager* create(QObject* parent) override;
};
