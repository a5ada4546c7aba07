/*
 * Turns the calls a page makes by name into actions of the application, and sends answers back by
 * calling a function of the page. The constructor fills the handler's table of names; each entry
 * checks its arguments and then runs an action, which is skipped when it is not wired. Calls that
 * wait for the user run as coroutines under logged, and answer through the controller if it and
 * this object still exist. Argument errors are thrown straight from the table entry, while errors
 * inside those coroutines end in the log.
 */
#include "widget/web/ruv_wallet_web_view_handler.h"

#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QRegularExpression>

#include "flows/link/link_dispatcher.h"
#include "flows/send/share_data.h"
#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "utils/log_print.h"

namespace {

// The first argument as an object: a map, or JSON text of an object.
QVariantMap objectArgument(const QVariantList& arguments)
{
    if (arguments.isEmpty())
        throw std::invalid_argument("The call needs an object.");
    const QVariant& first = arguments.first();
    if (first.typeId() == QMetaType::QVariantMap)
        return first.toMap();
    if (first.typeId() == QMetaType::QString) {
        // Text that is broken JSON or holds an array gives a document that is no object, and so
        // falls through to the throw; "{}" is accepted as an empty map.
        const QJsonDocument document = QJsonDocument::fromJson(first.toString().toUtf8());
        if (document.isObject())
            return document.object().toVariantMap();
    }
    throw std::invalid_argument("The call needs an object.");
}

std::optional<QString> textArgument(const QVariantList& arguments)
{
    // No argument and a null one both count as "not given", which each caller treats in its own
    // way; a number or an object is an error instead.
    if (arguments.isEmpty() || arguments.first().isNull())
        return std::nullopt;
    if (arguments.first().typeId() != QMetaType::QString)
        throw std::invalid_argument("The call needs a text.");
    return arguments.first().toString();
}

std::optional<QString> textMember(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    // Absent and null members give nullopt, so that a caller's value_or default applies. An empty
    // text is a value and is kept; a number is converted, 5 becoming "5".
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// A hex number of at most as many digits as a payment link's amount; 0 when it
// is not one.
ruv_web3::BigInt parseHex(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))
        text = text.mid(2);
    // The whole text must be digits once the prefix is gone: " 0x1F " gives 31, while "", "0x",
    // "-1" and "12g" give 0, as does a number with too many digits. The length limit also bounds
    // the work of the conversion below.
    static const QRegularExpression hex(
        QStringLiteral("\\A[0-9a-fA-F]{1,%1}\\z").arg(send_flow::kMaxLinkAmountDigits));
    if (!hex.match(text).hasMatch())
        return 0;
    return ruv_web3::parseHexBigInt(text);
}

// Runs a call's work on; its failure is only logged (the page sees nothing).
QCoro::Task<> logged(QCoro::Task<> task)
{
    // The task is a by-value parameter and so lives in this coroutine until it ends. Callers drop
    // the returned task: QCoro tasks start at once and run on without their handle, so this catch
    // is the last place where a failure can be noticed.
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[web bridge] ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

WebAlert WebAlert::fromRequest(const QVariantMap& request, const QString& defaultTitle,
                               const QString& defaultOk)
{
    // The long key wins whenever it is present, even with an empty text; the short one is read
    // only when the long one is absent or null.
    auto either = [&request](const char* longKey, const char* shortKey) {
        if (auto value = textMember(request, longKey))
            return value;
        return textMember(request, shortKey);
    };
    WebAlert alert;
    alert.title = textMember(request, "title").value_or(defaultTitle);
    alert.message = textMember(request, "message").value_or(QString());
    alert.positiveButtonLabel = either("positiveButtonLabel", "pbl").value_or(defaultOk);
    alert.positiveCallbackFuncName = either("positiveCallbackFuncName", "pcf").value_or(QString());
    // Stays optional, unlike the positive label, so that a request without a negative label can be
    // told from one with an empty label.
    alert.negativeButtonLabel = either("negativeButtonLabel", "nbl");
    alert.negativeCallbackFuncName = either("negativeCallbackFuncName", "ncf").value_or(QString());
    return alert;
}

RuvWalletWebViewHandler::RuvWalletWebViewHandler(Interceptor interceptor, WebBridgeActions actions,
                                                 PlatformWebViewController* controller, LoadStop loadStop,
                                                 QObject* parent)
    : QObject(parent), m_actions(std::move(actions)), m_controller(controller)
{
    // An empty interceptor is fine here: shouldOverrideUrlLoading then answers false.
    m_handler.urlInterceptor = std::move(interceptor);
    m_handler.loadStartCallback = [](QString, QString) {};
    m_handler.loadStopCallback = loadStop ? std::move(loadStop) : [](QString, QString) {};
    m_handler.loadErrorCallback = [](QString, int, QString) {};
    m_handler.progressChangeCallback = [](double) {};

    auto notSupported = [this](QVariantList) {
        if (m_actions.notSupported)
            m_actions.notSupported();
    };
    auto reload = [this](QVariantList) { m_handler.reload(); };
    // The lambdas capture this and are stored in m_handler, a member, so the table goes away
    // together with the object it points to. The names are what pages call, so renaming one breaks
    // the pages that use it.
    m_handler.javascriptHandlers = {
        {QStringLiteral("loadUrl"), [this](QVariantList a) { loadUrl(a); }},
        {QStringLiteral("close"),
         [this](QVariantList) {
             if (m_actions.closeTopRoute)
                 m_actions.closeTopRoute();
         }},
        {QStringLiteral("toast"),
         [this](QVariantList a) {
             // The text is checked before the action, so a missing one throws even when no toast
             // is wired.
             const auto text = textArgument(a);
             if (!text)
                 throw std::invalid_argument("The call needs a text.");
             if (m_actions.showToast)
                 m_actions.showToast(*text);
         }},
        {QStringLiteral("expandNavigation"), notSupported},
        {QStringLiteral("collapseNavigation"), notSupported},
        {QStringLiteral("showNavigation"), notSupported},
        {QStringLiteral("hideNavigation"), notSupported},
        {QStringLiteral("clearHistory"), [this](QVariantList) { m_handler.clearHistory(); }},
        {QStringLiteral("reset"), reload},
        {QStringLiteral("reload"), reload},
        {QStringLiteral("alert"),
         [this](QVariantList a) {
             // objectArgument runs before the coroutine exists, so a bad argument throws to
             // whoever invoked the entry; only what fails inside alertTask is logged.
             logged(alertTask(WebAlert::fromRequest(objectArgument(a), tr(QStringLiteral("alert")),
                                                    tr(QStringLiteral("ok")))));
         }},
        {QStringLiteral("showProgressIndicator"),
         [this](QVariantList a) {
             // Here the text may be missing and becomes ""; an argument of another type still
             // throws.
             const auto status = textArgument(a);
             if (m_actions.showProgress)
                 m_actions.showProgress(status.value_or(QString()));
         }},
        {QStringLiteral("dismissProgressIndicator"),
         [this](QVariantList) {
             if (m_actions.dismissProgress)
                 m_actions.dismissProgress();
         }},
        {QStringLiteral("sendTransaction"),
         [this](QVariantList a) { logged(sendTransactionTask(objectArgument(a))); }},
        {QStringLiteral("selectKeystore"), [this](QVariantList a) { selectKeystore(a); }},
    };
}

QString RuvWalletWebViewHandler::tr(const QString& key) const
{
    // Without a translator the key itself is shown, "ok" for example.
    return m_actions.translate ? m_actions.translate(key) : key;
}

void RuvWalletWebViewHandler::loadUrl(const QVariantList& arguments)
{
    const QVariantMap request = objectArgument(arguments);
    const QString url = textMember(request, "url").value_or(QString());
    // A missing member gives an invalid variant, which converts to false, so this view is the
    // default.
    const bool newWindow = request.value(QStringLiteral("newWindow")).toBool();
    // Pages open only web pages, in this view or a new one.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw std::invalid_argument("Only http and https pages can be loaded.");
    // A new window does not need the controller, so this branch also works for a handler made
    // without one.
    if (newWindow) {
        if (m_actions.openBrowser)
            m_actions.openBrowser(url);
        return;
    }
    // The controller checks the URL once more and also requires a host; what it throws ends in the
    // log, not with the caller.
    if (m_controller)
        logged(m_controller->loadUrl(url));
}

void RuvWalletWebViewHandler::selectKeystore(const QVariantList& arguments)
{
    // A call without arguments still opens the picker, but has no callback to answer to.
    const QVariantMap request = arguments.isEmpty() ? QVariantMap() : objectArgument(arguments);
    logged(selectKeystoreTask(textMember(request, "callback_func_name")));
}

QString RuvWalletWebViewHandler::keystoreReply(const ruv_keystore::Keystore& keystore, bool mainNet)
{
    using ruv_web3::OrderedJson;
    // OrderedJson keeps the members as listed, where QJsonObject would sort them by key. Only the
    // Bitcoin address depends on mainNet.
    return OrderedJson::object({{QStringLiteral("pub_hash"), keystore.pubHash()},
                                {QStringLiteral("name"), keystore.name()},
                                {QStringLiteral("ruv_id"), keystore.getRuvId()},
                                {QStringLiteral("address"), keystore.getEthereum()},
                                {QStringLiteral("btc_address"), keystore.getBitcoin(mainNet)}})
        .toJsonText();
}

QCoro::Task<> RuvWalletWebViewHandler::alertTask(WebAlert alert)
{
    // This object can be destroyed while the sheet is open, so after the wait members are reached
    // only through self, once it has been checked.
    QPointer<RuvWalletWebViewHandler> self(this);
    if (!m_actions.alert)
        co_return;
    // Copied out first, because alert is moved into the action below and its texts cannot be
    // relied on afterwards.
    const QString alertCallbackPositive = alert.positiveCallbackFuncName;
    const QString alertCallbackNegative = alert.negativeCallbackFuncName;
    const QString pressed = co_await m_actions.alert(std::move(alert));
    if (!self || !self->m_controller)
        co_return;
    // Closing the sheet in another way yields "" and calls nothing, as does a button whose
    // callback name is empty.
    const QString callback = pressed == QLatin1String("positive")   ? alertCallbackPositive
                             : pressed == QLatin1String("negative") ? alertCallbackNegative
                                                                    : QString();
    if (!callback.isEmpty())
        self->m_controller->callPageFunction(callback);
}

QCoro::Task<> RuvWalletWebViewHandler::selectKeystoreTask(std::optional<QString> callback)
{
    QPointer<RuvWalletWebViewHandler> self(this);
    if (!m_actions.selectKeystore)
        co_return;
    const std::optional<ruv_keystore::Keystore> keystore = co_await m_actions.selectKeystore();
    // The picker has already run at this point; without a callback name the choice is simply
    // dropped.
    if (!self || !callback || !self->m_controller)
        co_return;
    // With no isMainNet wired the reply carries the address for the other network.
    const bool mainNet = self->m_actions.isMainNet && self->m_actions.isMainNet();
    // The page's function gets one text: the reply object's JSON, or "{}".
    const QString reply = keystore ? keystoreReply(*keystore, mainNet) : QStringLiteral("{}");
    self->m_controller->callPageFunction(*callback, {reply});
}

QCoro::Task<> RuvWalletWebViewHandler::sendTransactionTask(QVariantMap request)
{
    if (!m_actions.openSendSheet)
        co_return;
    // Missing members become "" and a missing or unreadable value becomes 0, so the sheet opens
    // all the same; "0x3e8" arrives as 1000. Nothing of this object is read after the wait, hence
    // no QPointer here.
    co_await m_actions.openSendSheet(textMember(request, "currency_id").value_or(QString()),
                                     textMember(request, "to").value_or(QString()),
                                     parseHex(textMember(request, "value").value_or(QString())));
}
