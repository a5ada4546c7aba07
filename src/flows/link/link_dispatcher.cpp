/*
 * Turns link texts and a page's payment requests into a send sheet or one of the injected flows,
 * passing them through one queue. A queued text reaches intercept, which sorts it by scheme and
 * host and hands payment links to openSendBottomSheet and external-interface payloads to
 * dispatchPayload; both take a sheet turn before they open anything. A deep-link-site link is
 * unwrapped by deeplinkProcess, which submits the target to the same queue one level deeper. The
 * coroutines hold the shared Impl themselves, so work under way outlives the dispatcher. Callbacks
 * in the services may be unset and are tested before use.
 */
#include "flows/link/link_dispatcher.h"

#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QVariantMap>

#include "data/number_ext.h"
#include "database/services_db.h"
#include "flows/link/link_queue.h"
#include "flows/send/share_data.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/log_print.h"

namespace link_flow {

using extinterface::FlowOutcome;
using extinterface::FlowResult;
using extinterface::TypeData;
using ruv_web3::BigInt;

namespace {

constexpr int kToastMs = 1000;
// Also the duration of the two toasts that tell of a refused link.
constexpr int kOverlayMs = 2000;

// Used for failures of nested links and detached work; flows run by guarded take their text from
// flowErrorText instead.
QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// Must be owned by a shared_ptr, because the coroutines call shared_from_this. They do so before
// their first suspension and use `self` afterwards, which keeps this object alive until they end.
struct LinkDispatcher::Impl : std::enable_shared_from_this<Impl> {
    LinkServices services;
    // Set by the dispatcher's constructor and used without a null check, so it must exist before
    // the first link arrives.
    std::unique_ptr<LinkQueue> queue;

    QString tr(const QString& key) const
    {
        // Without a translator the key itself is shown.
        return services.actions.translate ? services.actions.translate(key) : key;
    }

    QCoro::Task<> notSupported()
    {
        auto self = shared_from_this();
        if (self->services.actions.showToast)
            co_await self->services.actions.showToast(self->tr(QStringLiteral("not_supported")), kToastMs);
    }

    void showError(const QString& text)
    {
        if (services.actions.showError)
            services.actions.showError(text, kOverlayMs);
    }
    void showSuccess(const QString& text)
    {
        if (services.actions.showSuccess)
            services.actions.showSuccess(text, kOverlayMs);
    }

    // The outcome of a transaction flow that ended without failing: a pushed
    // transaction whose service was not told shows the engine's notice ("do not
    // send again"); otherwise the success, also when the service's reply named no
    // hash or result.
    void reportFlow(const FlowResult& result, const QString& success)
    {
        // Returns before the success overlay, so a transaction whose service was not told is never
        // presented as a plain success.
        if (result.outcome == FlowOutcome::SentNotificationFailed) {
            showError(result.notice);
            return;
        }
        showSuccess(success);
    }

    // Whether the queue takes one more link; when it is full the link is refused
    // and the user told (one toast at a time, however many come meanwhile).
    bool admit()
    {
        // This only looks and reserves no place, so a caller must submit straight after it, with
        // no suspension in between.
        if (!queue->isFull())
            return true;
        ruv_web3::logPrint(QStringLiteral("link refused: too many links waiting."));
        if (!tellingRefusal && services.actions.showToast) {
            // Set before the task is created: the task starts at once and may already have
            // finished when detachTask returns, and setting the flag afterwards would then leave
            // it true.
            tellingRefusal = true;
            detachTask(tellRefusal());
        }
        return false;
    }
    bool tellingRefusal = false;
    QCoro::Task<> tellRefusal()
    {
        auto self = shared_from_this();
        // Called without a test for an unset showToast; admit has made that test and is the only
        // caller.
        co_await self->services.actions.showToast(self->tr(QStringLiteral("links_refused_too_many")),
                                                  kOverlayMs);
        self->tellingRefusal = false;
    }

    // A link that opens a sheet waits for the sheet on screen to close; during a
    // send it is refused with a toast.
    QCoro::Task<bool> takeSheetTurn()
    {
        auto self = shared_from_this();
        if (!self->services.actions.awaitSheetTurn || co_await self->services.actions.awaitSheetTurn())
            co_return true;
        ruv_web3::logPrint(QStringLiteral("link refused during a send."));
        // Detached so that the refused link ends now and does not hold up the queue for as long as
        // the toast lasts.
        if (self->services.actions.showToast)
            self->detachTask(self->services.actions.showToast(
                self->tr(QStringLiteral("link_refused_during_send")), kOverlayMs));
        co_return false;
    }

    // Looks up everything the sheet needs before asking for a turn, so a missing coin or keystore
    // fails at once and not after a wait for another sheet. Failures are thrown to the caller; no
    // message is shown here.
    QCoro::Task<> openSendBottomSheet(QString currencyId, QString recipient, BigInt value)
    {
        auto self = shared_from_this();
        // Held for the whole link: a network switch meanwhile does not pull it away.
        const std::shared_ptr<ServicesDb> current =
            self->services.servicesDb ? self->services.servicesDb() : nullptr;
        if (!current)
            throw std::runtime_error("The coin list is not available.");
        ServicesDb& db = *current;
        int exponent = 1; // an unknown chain divides by 10
        std::optional<QString> networkCoinId;
        recipient = send_flow::linkRecipient(currencyId, recipient);
        // The first two characters of the id select both the network's own coin and the power of
        // ten that scales the value. Under "00" or "01" a value of 1500000000000000000 becomes
        // 3/2; under "02" 150000000 does.
        if (currencyId.startsWith(QLatin1String("00"))) {
            networkCoinId = QStringLiteral("000000000001");
            exponent = 18;
        } else if (currencyId.startsWith(QLatin1String("01"))) {
            networkCoinId = QStringLiteral("010000000002");
            exponent = 18;
        } else if (currencyId.startsWith(QLatin1String("02"))) {
            networkCoinId = QStringLiteral("020000000003");
            exponent = 8;
        }
        // For an unknown prefix this stays what fromJson makes of an empty object, and no row is
        // looked up for it.
        CoinServiceInfo networkCoin = CoinServiceInfo::fromJson(QJsonObject());
        if (networkCoinId) {
            const CoinInfoData native = co_await db.findCoinInfo(*networkCoinId).getSingle();
            networkCoin = CoinServiceInfo::fromJson(QJsonDocument::fromJson(native.body.toUtf8()).object());
        }
        const CoinInfoData coinRow = co_await db.findCoinInfo(currencyId).getSingle();
        CoinServiceInfo coin =
            CoinServiceInfo::fromJson(QJsonDocument::fromJson(coinRow.body.toUtf8()).object());
        const QList<KeystoreData> keystores = co_await db.allKeystoreList().get();
        // Checked because first() on an empty list is undefined; the first stored keystore is the
        // one offered for sending.
        if (keystores.isEmpty())
            throw std::runtime_error("No keystore is stored.");
        ruv_keystore::Keystore keystore = ruv_keystore::Keystore::fromJson(
            QJsonDocument::fromJson(keystores.first().body.toUtf8()).object());
        // A rational keeps the division exact, where a floating-point number would round large
        // values.
        const ruv_web3::BigRational amount(value, BigInt(boost::multiprecision::pow(BigInt(10), exponent)));
        SendSheetRequest request{std::move(networkCoin), std::move(coin), std::move(keystore), recipient,
                                 formatExactDecimal(amount)};
        // A refused turn ends the link without an error, since takeSheetTurn has already told the
        // user.
        if (!co_await self->takeSheetTurn())
            co_return;
        if (self->services.actions.openSendSheet)
            co_await self->services.actions.openSendSheet(std::move(request));
    }

    // Runs a flow under the flow error handler: a failure shows its text for 2 s
    // and counts as an empty result.
    template <typename T>
    static QCoro::Task<std::optional<T>> guarded(std::shared_ptr<Impl> self,
                                                 std::function<QCoro::Task<T>(TypeData)> flow, TypeData data)
    {
        // An unset flow gives the same empty result as a failed one, so callers need only check
        // for a value: the user has been told in both cases.
        if (!flow) {
            co_await self->notSupported();
            co_return std::nullopt;
        }
        try {
            // The await has to stay inside the try, as that is where the flow's exception
            // surfaces.
            co_return co_await flow(std::move(data));
        } catch (const std::exception& error) {
            self->showError(extinterface::flowErrorText(error));
        }
        co_return std::nullopt;
    }

    // Yields true for every payload that can be read, including one that is unsupported, refused a
    // turn or failed under guarded. Unreadable JSON throws instead.
    QCoro::Task<bool> dispatchPayload(QString payload)
    {
        auto self = shared_from_this();
        // "type=cc;{"a":1}" gives the kind "cc" and the body {"a":1}; "type=cc" and "type=cc;"
        // have no body and get "{}". The dot matches no line break, so a body containing one does
        // not match at all.
        static const QRegularExpression pattern(QStringLiteral("\\Atype=([^;]+)(;(\\{.*\\})?)?\\z"));
        const QRegularExpressionMatch match = pattern.match(payload);
        // Text that does not match gets an empty kind with the body "{}", which parses, so it ends
        // as unsupported and not as a format error.
        const QString kind = match.hasMatch() ? match.captured(1) : QString();
        const QString json =
            match.hasMatch() && match.hasCaptured(3) ? match.captured(3) : QStringLiteral("{}");
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
        // Runs before the kind is looked at, so a broken body is an error even under an unknown
        // kind.
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            throw std::invalid_argument("FormatException: " + parseError.errorString().toStdString());
        TypeData data = TypeData::fromJson(document.object());

        // The comparison is case-sensitive; only the spellings listed here start a flow. A new
        // kind must be added both here and to the chain below, whose last branch takes whatever is
        // left as "massvumo".
        const bool flowKind = kind == QLatin1String("cc") || kind == QLatin1String("ma") ||
                              kind == QLatin1String("txDelegate") || kind == QLatin1String("txdelegate") ||
                              kind == QLatin1String("bpg") || kind == QLatin1String("vumo") ||
                              kind == QLatin1String("massvumo");
        if (!flowKind) {
            // These two spellings hold the queue until the toast has ended; other unsupported
            // kinds let it go on at once.
            if (kind == QLatin1String("massTxDelegate") || kind == QLatin1String("masstxdelegate"))
                co_await self->notSupported(); // no flow runs
            else
                self->detachTask(self->notSupported());
            co_return true;
        }
        // One flow at a time (the queue), and never over another sheet.
        if (!co_await self->takeSheetTurn())
            co_return true;

        // The reference stays valid across the awaits below because `self` keeps the services
        // alive.
        const LinkFlows& flows = self->services.flows;
        if (kind == QLatin1String("cc") || kind == QLatin1String("ma")) {
            // No value means the failure was already shown; a plain false ends without any
            // message.
            const auto loggedIn = co_await guarded<bool>(self, flows.mutualAuthentication, std::move(data));
            if (loggedIn && *loggedIn)
                self->showSuccess(self->tr(QStringLiteral("external_interface_generic_service_success")));
        } else if (kind == QLatin1String("txDelegate") || kind == QLatin1String("txdelegate")) {
            const auto result = co_await guarded<FlowResult>(self, flows.txDelegate, std::move(data));
            if (result)
                self->reportFlow(*result, result->txHash.value_or(QString()));
        } else if (kind == QLatin1String("bpg")) {
            // Not under the flow error handler: its failure fails the interceptor,
            // whose caller shows it; so does a bill that was pushed but whose service
            // could not be told (its notice: do not pay again). No success overlay.
            if (!flows.blockchainPaymentGateway) {
                // Handled by hand because this branch does not go through guarded, which would
                // otherwise catch the unset flow.
                co_await self->notSupported();
            } else {
                const FlowResult result = co_await flows.blockchainPaymentGateway(std::move(data));
                // Leaves through intercept. For a target taken from a deep-link-site link, the
                // catch in deeplinkProcess shows it.
                if (result.outcome == FlowOutcome::SentNotificationFailed)
                    throw extinterface::ExtInterfaceError(result.notice);
            }
        } else if (kind == QLatin1String("vumo")) {
            const auto result = co_await guarded<FlowResult>(self, flows.vumoTxDelegate, std::move(data));
            if (result)
                self->reportFlow(*result,
                                 self->tr(QStringLiteral("external_interface_generic_service_success")) +
                                     QStringLiteral("\n") + result->txHash.value_or(QString()));
        } else { // massvumo
            const auto result = co_await guarded<FlowResult>(self, flows.massVumoTxDelegate, std::move(data));
            if (result)
                self->reportFlow(
                    *result, self->tr(QStringLiteral("external_interface_send_mass_transaction_success")));
        }
        co_return true;
    }

    // Yields true when the link was taken over here and false when it was not. `depth` counts the
    // deep-link-site links already unwrapped to reach this text, 0 for one that came in directly.
    QCoro::Task<bool> intercept(std::optional<QString> given, int depth)
    {
        auto self = shared_from_this();
        // 1. Every call brings the window in front first.
        if (self->services.actions.raiseWindow)
            co_await self->services.actions.raiseWindow();
        // 2.
        if (!given || given->isEmpty())
            co_return false;
        QString text = *given;
        // 3. A bare payload becomes an external-interface link.
        if (text.startsWith(QLatin1String("type="))) {
            // Encoding keeps the payload one query value whatever separators it holds:
            // "type=cc;{}" becomes "type%3Dcc%3B%7B%7D". A plus becomes "%2B" and so survives the
            // plus-to-space step further down.
            text = QStringLiteral("ruvelant://extinterface?payload=") +
                   QString::fromLatin1(QUrl::toPercentEncoding(text));
            ruv_web3::logPrint(QStringLiteral("replace scheme : ") + text);
        }
        // 4.
        const QUrl uri(text);
        if (!uri.isValid())
            throw std::invalid_argument("FormatException: " + uri.errorString().toStdString());
        const QString scheme = uri.scheme().toLower();
        // 5.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            const QString host = uri.host().toLower();
            const QString walletHost =
                self->services.walletHost ? send_flow::siteHost(self->services.walletHost()) : QString();
            const QString deepLinkHost =
                self->services.deepLinkHost ? send_flow::siteHost(self->services.deepLinkHost()) : QString();
            // The empty check matters: without it an unset site would match a link that has no
            // host. Hosts must be equal, so a subdomain does not count as the site.
            if (!walletHost.isEmpty() && host == walletHost) {
                const std::optional<send_flow::PaymentLink> link =
                    send_flow::readPaymentLink(uri, walletHost);
                // Other pages of the wallet site are not taken over.
                if (!link)
                    co_return false;
                co_await self->openSendBottomSheet(link->currencyId, link->recipient, link->value);
                co_return true;
            }
            if (!deepLinkHost.isEmpty() && host == deepLinkHost) {
                // Not awaited: the target goes into the same queue that is running this link, so
                // waiting for it here would have the link wait for itself.
                self->detachTask(deeplinkProcess(self, uri, depth));
                co_return true;
            }
            co_return false;
        }
        // 6.
        if (scheme == QLatin1String("ruvelant")) {
            const QString host = uri.host();
            // Tried before the host is looked at, so a link that reads as a payment never reaches
            // the payload branch.
            if (const std::optional<send_flow::PaymentLink> link =
                    send_flow::readPaymentLink(uri, QString())) {
                co_await self->openSendBottomSheet(link->currencyId, link->recipient, link->value);
                co_return true;
            }
            // Form encoding, as QR codes of a payload are written: a "+" is a space
            // (a plus itself comes as "%2B", as the wallet's own encoding writes it).
            const QUrlQuery form(
                uri.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%20")));
            if (host == QLatin1String("extinterface")) {
                if (!form.hasQueryItem(QStringLiteral("payload"))) {
                    self->detachTask(self->notSupported());
                    co_return false;
                }
                // Pluses were replaced while the query was still encoded: "a+b%2Bc" becomes
                // "a%20b%2Bc" and decodes to "a b+c". Replacing after decoding would lose the real
                // plus too.
                co_return co_await self->dispatchPayload(
                    form.queryItemValue(QStringLiteral("payload"), QUrl::FullyDecoded));
            }
            self->detachTask(self->notSupported());
            co_return false;
        }
        // 8.
        co_return false;
    }

    // The target of a deep-link-site link goes through the interceptor again, once.
    static QCoro::Task<> deeplinkProcess(std::shared_ptr<Impl> self, QUrl uri, int depth)
    {
        // Runs detached, so nobody receives its result: a link without a "scheme" item ends
        // silently, and errors have to be shown here.
        const QUrlQuery query(uri);
        if (!query.hasQueryItem(QStringLiteral("scheme")))
            co_return;
        const QString target = query.queryItemValue(QStringLiteral("scheme"), QUrl::FullyDecoded);
        // Ends a chain of links that wrap one another: each unwrapping passes on depth + 1, until
        // the limit is reached.
        if (depth >= kMaxNesting) {
            ruv_web3::logPrint(QStringLiteral("nested deep link refused : ") + target);
            co_await self->notSupported();
            co_return;
        }
        if (!self->admit())
            co_return;
        try {
            // Behind the links already waiting, as any other link.
            co_await self->queue->submit(
                [self, target, depth] { return self->intercept(target, depth + 1); });
        } catch (const std::exception& error) {
            self->showError(errorText(error));
        }
    }

    // Work that runs on without being awaited; it keeps this object alive.
    void detachTask(QCoro::Task<> task)
    {
        // The lambda captures nothing on purpose: it is a temporary that is gone after this
        // statement, and captures would go with it while the coroutine is still suspended.
        // Parameters are moved into the coroutine's frame, so the task and the unnamed shared_ptr
        // last until the work ends.
        [](QCoro::Task<> running, std::shared_ptr<Impl>) -> QCoro::Task<> {
            try {
                co_await std::move(running);
            } catch (const std::exception& error) {
                ruv_web3::logPrint(QStringLiteral("link work failed : ") + errorText(error));
            }
        }(std::move(task), shared_from_this());
    }
};

LinkDispatcher::LinkDispatcher(LinkServices services) : d(std::make_shared<Impl>())
{
    d->services = std::move(services);
    d->queue = std::make_unique<LinkQueue>();
}

// Gives up only this object's share of the Impl; links still running hold their own.
LinkDispatcher::~LinkDispatcher() = default;

QCoro::Task<bool> LinkDispatcher::urlInterceptor(std::optional<QString> text)
{
    // Copied before the first suspension, because the dispatcher may be destroyed while the link
    // waits; from here on only `impl` is used.
    auto impl = d;
    if (!impl->admit())
        co_return true; // refused: not loaded either
    co_return co_await impl->queue->submit([impl, text] { return impl->intercept(text, 0); });
}

QCoro::Task<> LinkDispatcher::openSendBottomSheet(QString currencyId, QString recipient, BigInt value)
{
    auto impl = d;
    if (!impl->admit())
        co_return;
    // A page's request to pay is a link as any other: it waits its turn.
    co_await impl->queue->submit([impl, currencyId, recipient, value]() -> QCoro::Task<bool> {
        // The queue's jobs yield a bool, hence the wrapper; its value is not used here.
        co_await impl->openSendBottomSheet(currencyId, recipient, value);
        co_return true;
    });
}

QCoro::Task<> LinkDispatcher::notSupportedFunction()
{
    // Goes past the queue, as it opens no sheet and has no need to wait for one.
    auto impl = d;
    co_await impl->notSupported();
}

int LinkDispatcher::pendingLinks() const
{
    return d->queue->size();
}

void LinkDispatcher::showToast(const QString& text)
{
    // Returns without waiting for the toast; the text is shown as given, without translation.
    if (d->services.actions.showToast)
        d->detachTask(d->services.actions.showToast(text, kToastMs));
}

} // namespace link_flow
