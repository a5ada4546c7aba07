#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_web3/utils/big_int.h"
#include "widget/web/platform_web_view.h"

// The handler of every web view of the wallet: the URL interceptor for the
// page's navigations and the fifteen calls a page may make by name ("loadUrl",
// "close", "toast", ..., "sendTransaction", "selectKeystore").

// One alert sheet as a page asks for it.
struct WebAlert {
    QString title;
    QString message;
    QString positiveButtonLabel;
    QString positiveCallbackFuncName; // "" for none
    std::optional<QString> negativeButtonLabel;
    QString negativeCallbackFuncName; // "" for none

    // From the page's object: the long keys first, then the short ones; the
    // title and positive label default to the given texts.
    static WebAlert fromRequest(const QVariantMap& request, const QString& defaultTitle,
                                const QString& defaultOk);
};

// What the calls do on screen; the application wires its sheets and overlay.
struct WebBridgeActions {
    std::function<void(QString text)> showToast;      // 1 s
    std::function<void()> notSupported;               // "not_supported" for 1 s
    std::function<void(QString status)> showProgress; // the loading overlay
    std::function<void()> dismissProgress;
    std::function<void()> closeTopRoute;
    // The in-app browser for a URL (a new window).
    std::function<void(QString url)> openBrowser;
    // The alert sheet; yields "positive", "negative" or "" (closed otherwise).
    std::function<QCoro::Task<QString>(WebAlert alert)> alert;
    // The send sheet for a currency id, a recipient and an amount in the smallest unit.
    std::function<QCoro::Task<>(QString currencyId, QString recipient, ruv_web3::BigInt value)> openSendSheet;
    // The keystore picker.
    std::function<QCoro::Task<std::optional<ruv_keystore::Keystore>>()> selectKeystore;
    std::function<bool()> isMainNet;
    std::function<QString(const QString& key)> translate;
};

class RuvWalletWebViewHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen's owner")
    Q_PROPERTY(PlatformWebViewController* controller READ controller CONSTANT)
    Q_PROPERTY(PlatformWebViewHandler* platformWebViewHandler READ platformWebViewHandler CONSTANT)

public:
    using LoadStop = std::function<void(QString url, QString title)>;
    using Interceptor = std::function<QCoro::Task<bool>(QString text)>;

    // `controller` may be null (handlers that only run the interceptor); it
    // must outlive the handler.
    RuvWalletWebViewHandler(Interceptor interceptor, WebBridgeActions actions,
                            PlatformWebViewController* controller = nullptr, LoadStop loadStop = {},
                            QObject* parent = nullptr);

    PlatformWebViewController* controller() const { return m_controller; }
    PlatformWebViewHandler* platformWebViewHandler() { return &m_handler; }

    // The calls, by name; each takes the list of the page's arguments. A call
    // whose argument is missing or of the wrong kind throws std::invalid_argument.
    void loadUrl(const QVariantList& arguments);
    void selectKeystore(const QVariantList& arguments);

    // The keystore reply object: "pub_hash", "name", "ruv_id", "address",
    // "btc_address", in this order, as JSON text.
    static QString keystoreReply(const ruv_keystore::Keystore& keystore, bool mainNet);

private:
    QCoro::Task<> alertTask(WebAlert alert);
    QCoro::Task<> selectKeystoreTask(std::optional<QString> callback);
    QCoro::Task<> sendTransactionTask(QVariantMap request);
    QString tr(const QString& key) const;

    WebBridgeActions m_actions;
    QPointer<PlatformWebViewController> m_controller;
    PlatformWebViewHandler m_handler;
};
