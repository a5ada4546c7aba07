/*
 * Carries method calls between two threads as CBOR bytes and brings the answers back. A call is
 * encoded by invokeMethod, posted by the messenger to the receiving side's dispatcher, decoded
 * there by the wrapper that setMethodCallHandler installed, and answered through a MethodResult,
 * whose encoded reply is posted back to the sender's dispatcher. The coroutine form of
 * invokeMethod sits on the callback form and turns error replies into exceptions. The handler
 * tables have no lock, which is why setHandler insists on the thread of its side.
 */
#include "app/method_channel.h"

#include <coroutine>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QCborArray>
#include <QCborStreamReader>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include "app/engine_context.h"

// ---------------------------------------------------------------------------
// Replies and exceptions

MethodResponse MethodResponse::success(const QCborValue& value)
{
    MethodResponse r;
    r.kind = Kind::Success;
    r.value = value;
    return r;
}

MethodResponse MethodResponse::error(const QString& code, const QString& message, const QCborValue& details)
{
    MethodResponse r;
    r.kind = Kind::Error;
    r.code = code;
    r.message = message;
    r.details = details;
    return r;
}

MethodResponse MethodResponse::notImplemented()
{
    // A default-constructed response already has the kind NotImplemented.
    return MethodResponse{};
}

// The text of what() holds only code and message: code "a" with message "b" gives
// "PlatformException(a, b)". The details travel in the member alone.
PlatformException::PlatformException(const QString& code_, const QString& message_,
                                     const QCborValue& details_)
    : std::runtime_error((QStringLiteral("PlatformException(") + code_ + QStringLiteral(", ") + message_ +
                          QStringLiteral(")"))
                             .toStdString()),
      code(code_), message(message_), details(details_)
{
}

MissingPluginException::MissingPluginException(const QString& method, const QString& channel)
    : std::runtime_error((QStringLiteral("No implementation found for method ") + method +
                          QStringLiteral(" on channel ") + channel)
                             .toStdString())
{
}

struct MethodResult::Slot {
    Sink sink;
    bool answered = false;
    // Runs when the last copy of the MethodResult is gone. The flag keeps a slot that was already
    // answered from replying a second time.
    ~Slot()
    {
        if (!answered && sink)
            sink(MethodResponse::error(QStringLiteral("no_reply"),
                                       QStringLiteral("The handler did not reply.")));
    }
};

MethodResult::MethodResult(Sink sink) : m_slot(std::make_shared<Slot>())
{
    m_slot->sink = std::move(sink);
}

void MethodResult::reply(const MethodResponse& response) const
{
    if (m_slot->answered)
        return;
    // Set before the sink runs, so a sink that comes back into reply() finds the slot answered. It
    // is a plain bool, so copies of one result must not answer from two threads at once.
    m_slot->answered = true;
    if (m_slot->sink)
        m_slot->sink(response);
}
void MethodResult::success(const QCborValue& value) const
{
    reply(MethodResponse::success(value));
}
void MethodResult::error(const QString& code, const QString& message, const QCborValue& details) const
{
    reply(MethodResponse::error(code, message, details));
}
void MethodResult::notImplemented() const
{
    reply(MethodResponse::notImplemented());
}

// ---------------------------------------------------------------------------
// Messenger

class ChannelMessenger::Dispatcher : public QObject {
public:
    // Touched only on this object's thread.
    QHash<QString, BinaryHandler> handlers;
};

std::shared_ptr<ChannelMessenger> ChannelMessenger::create()
{
    return std::shared_ptr<ChannelMessenger>(new ChannelMessenger());
}

ChannelMessenger::ChannelMessenger() : m_engine(new Dispatcher), m_platform(new Dispatcher) {}

// Queued calls hold the messenger, so the last reference can go on either side's thread. A
// dispatcher living on another running thread may be receiving events there, so its deletion is
// left to that thread's event loop. With no thread, a finished one or the current one, it is
// deleted directly.
ChannelMessenger::~ChannelMessenger()
{
    for (Dispatcher* d : {m_engine, m_platform}) {
        QThread* owner = d->thread();
        if (owner == QThread::currentThread() || owner == nullptr || owner->isFinished() ||
            !owner->isRunning())
            delete d;
        else
            d->deleteLater();
    }
}

void ChannelMessenger::moveEngineSideToThread(QThread* thread)
{
    // Qt lets an object be moved only from the thread it lives on, so this has to be called on the
    // thread that created the messenger.
    m_engine->moveToThread(thread);
}

QThread* ChannelMessenger::threadOf(ChannelSide side) const
{
    return dispatcher(side)->thread();
}

void ChannelMessenger::discardEngineSide()
{
    // Removing a posted call destroys its lambda, and with it a reference to this messenger and
    // the reply callback, which is never run. The caller must hold a reference of its own, or the
    // last one could go here and the next line would use a destroyed object.
    QCoreApplication::removePostedEvents(m_engine);
    m_engine->handlers.clear();
}

ChannelMessenger::Dispatcher* ChannelMessenger::dispatcher(ChannelSide side) const
{
    return side == ChannelSide::Engine ? m_engine : m_platform;
}

void ChannelMessenger::setHandler(ChannelSide side, const QString& channel, BinaryHandler handler)
{
    Dispatcher* d = dispatcher(side);
    // The lambda in send() reads the same table on this thread, so the check takes the place of a
    // lock. Setting a handler for a channel that has one replaces it.
    if (d->thread() != QThread::currentThread())
        throw std::logic_error("A channel handler must be set on the thread of its side.");
    if (handler)
        d->handlers.insert(channel, std::move(handler));
    else
        d->handlers.remove(channel);
}

void ChannelMessenger::send(ChannelSide from, const QString& channel, const QByteArray& message,
                            std::function<void(const QByteArray&)> onReply)
{
    const ChannelSide to = from == ChannelSide::Engine ? ChannelSide::Platform : ChannelSide::Engine;
    Dispatcher* target = dispatcher(to);
    Dispatcher* back = dispatcher(from);
    // Keeps the messenger alive while the call is queued. The raw dispatcher pointers captured
    // below depend on it, since the messenger's destructor deletes both.
    auto self = shared_from_this();
    // The handler is looked up when the message arrives, on the receiving thread, so
    // a message sent before the receiver installed its handler (but before its
    // event loop ran) still finds it.
    QMetaObject::invokeMethod(
        target,
        [self, target, back, channel, message, onReply = std::move(onReply)]() mutable {
            auto replyBack = [self, back, onReply](const QByteArray& reply) {
                if (!onReply)
                    return;
                // Always queued, so the callback runs from the sender's event loop and never
                // inside send(), even while both dispatchers live on one thread.
                QMetaObject::invokeMethod(
                    back, [self, onReply, reply] { onReply(reply); }, Qt::QueuedConnection);
            };
            const auto it = target->handlers.constFind(channel);
            if (it == target->handlers.constEnd()) {
                // decodeResponse reads the empty message as "not implemented", so a missing
                // channel looks to the caller like a missing method.
                replyBack(QByteArray());
                return;
            }
            const BinaryHandler handler = it.value(); // may replace itself while running
            handler(message, replyBack);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Codec: a call is the CBOR array [method, argument]; a reply is [0, value] or
// [1, code, message, details]; "not implemented" is the empty message.

namespace {

// Bounds the recursion of integersFit, so a deeply nested message cannot exhaust the stack. The
// outermost item has depth 0; an item at depth 64 still passes and one at 65 is refused.
constexpr int kMaxNesting = 64;

// Whether every integer of the item at the reader's position fits in 64 signed
// bits. QCborValue keeps an unsigned integer beyond as a float and wraps a
// negative one beyond to a wrong value, so this is checked on the bytes.
bool integersFit(QCborStreamReader& reader, int depth)
{
    if (depth > kMaxNesting)
        return false;
    switch (reader.type()) {
    case QCborStreamReader::UnsignedInteger:
        // 9223372036854775807 passes, and 9223372036854775808 is refused.
        if (reader.toUnsignedInteger() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        return reader.next();
    case QCborStreamReader::NegativeInteger: {
        // The value is -n; n == 0 stands for -2^64.
        const quint64 n = quint64(reader.toNegativeInteger());
        // For -5, n is 5. The limit is one higher than for positive numbers because -2^63 is
        // itself a valid qint64.
        if (n == 0 || n > (quint64(1) << 63))
            return false;
        return reader.next();
    }
    case QCborStreamReader::Array:
    case QCborStreamReader::Map:
        if (!reader.enterContainer())
            return false;
        // Each nested call consumes one item. The keys and values of a map come as separate items,
        // so both are checked. leaveContainer then needs the container to be read to its end.
        while (reader.lastError() == QCborError::NoError && reader.hasNext())
            if (!integersFit(reader, depth + 1))
                return false;
        return reader.leaveContainer();
    case QCborStreamReader::Invalid:
        return false;
    default:
        // Strings are skipped whole; a tag is passed and its item read next.
        return reader.next();
    }
}

bool integersFit(const QByteArray& bytes)
{
    // Empty input has no valid first item and gives false, so decodeResponse must treat the empty
    // reply before it gets here.
    QCborStreamReader reader(bytes);
    return integersFit(reader, 0) && reader.lastError() == QCborError::NoError;
}

} // namespace

QByteArray MethodChannel::encodeCall(const MethodCall& call)
{
    // There are two elements even without an argument: the method "open" with a null argument
    // becomes ["open", null].
    return QCborValue(QCborArray{call.method, call.arguments}).toCbor();
}

MethodCall MethodChannel::decodeCall(const QByteArray& bytes)
{
    // Under a handler set by setMethodCallHandler this exception is caught and becomes an error
    // reply with code "error".
    if (!integersFit(bytes))
        throw std::invalid_argument("The call could not be decoded.");
    // toArray() gives an empty array for any other type, so such a message yields an empty method
    // name and an undefined argument, not an exception.
    const QCborArray array = QCborValue::fromCbor(bytes).toArray();
    return MethodCall{array.at(0).toString(), array.at(1)};
}

QByteArray MethodChannel::encodeResponse(const MethodResponse& response)
{
    switch (response.kind) {
    case MethodResponse::Kind::Success:
        // A success is never empty, even with a null value: [0, null] is the three bytes 82 00 F6.
        // That keeps it apart from "not implemented".
        return QCborValue(QCborArray{0, response.value}).toCbor();
    case MethodResponse::Kind::Error:
        return QCborValue(QCborArray{1, response.code, response.message, response.details}).toCbor();
    case MethodResponse::Kind::NotImplemented:
        break;
    }
    return {};
}

MethodResponse MethodChannel::decodeResponse(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return MethodResponse::notImplemented();
    // Only an integer that fits is a kind (a float is none), and a number beyond
    // 64 bits anywhere makes the reply malformed.
    const QCborArray array = integersFit(bytes) ? QCborValue::fromCbor(bytes).toArray() : QCborArray();
    const QCborValue kind = array.at(0);
    // -1 matches neither kind below. An empty array gives an undefined element and so -1, while
    // [2, "x"] gives 2; both end as "bad_reply".
    const qint64 code = kind.isInteger() ? kind.toInteger() : -1;
    if (code == 0)
        return MethodResponse::success(array.at(1));
    if (code == 1)
        return MethodResponse::error(array.at(1).toString(), array.at(2).toString(), array.at(3));
    return MethodResponse::error(QStringLiteral("bad_reply"),
                                 QStringLiteral("The reply could not be decoded."));
}

// ---------------------------------------------------------------------------
// Channel

MethodChannel::MethodChannel(QString name, std::shared_ptr<ChannelMessenger> messenger, ChannelSide side)
    : m_name(std::move(name)), m_messenger(std::move(messenger)), m_side(side)
{
    // Checked once here because the methods below use the pointer without a test.
    if (!m_messenger)
        throw std::logic_error("A method channel needs a messenger.");
}

MethodChannel::MethodChannel(QString name)
    : MethodChannel(std::move(name), EngineContext::requireCurrent().messenger(), ChannelSide::Engine)
{
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    // A null handler is passed on as null. Wrapped in the lambda below it would become a non-null
    // function, and the messenger would store it instead of removing the entry.
    if (!handler) {
        m_messenger->setHandler(m_side, m_name, nullptr);
        return;
    }
    m_messenger->setHandler(m_side, m_name,
                            [handler = std::move(handler)](const QByteArray& message,
                                                           std::function<void(const QByteArray&)> reply) {
                                // Made outside the try block so the catch branches can still
                                // answer through it. The handler gets a copy: if it keeps none and
                                // returns without answering, the slot replies "no_reply" when this
                                // function ends.
                                MethodResult result(
                                    [reply](const MethodResponse& r) { reply(encodeResponse(r)); });
                                try {
                                    // Decoding is inside the try block as well, so a malformed
                                    // call is answered. If the handler replies and then throws,
                                    // the first answer stands and the error is ignored.
                                    handler(decodeCall(message), result);
                                } catch (const PlatformException& e) {
                                    result.error(e.code, e.message, e.details);
                                } catch (const std::exception& e) {
                                    result.error(QStringLiteral("error"), QString::fromUtf8(e.what()));
                                }
                            });
}

void MethodChannel::setAsyncMethodCallHandler(AsyncMethodCallHandler handler) const
{
    // Tested before wrapping, for the same reason as in setMethodCallHandler.
    if (!handler) {
        setMethodCallHandler(nullptr);
        return;
    }
    // The wrapper returns while the task may still be waiting. The continuations hold copies of
    // the result, which keep the slot open until the task ends.
    setMethodCallHandler([handler = std::move(handler)](const MethodCall& call, MethodResult result) {
        // The task runs on; its continuation answers. Dropping the task object is
        // safe: a running coroutine finishes on its own.
        handler(call).then([result](const QCborValue& value) { result.success(value); },
                           [result](const std::exception& e) {
                               // The continuation sees only the base class, so the cast is what
                               // recovers the code and details of a PlatformException.
                               if (const auto* pe = dynamic_cast<const PlatformException*>(&e))
                                   result.error(pe->code, pe->message, pe->details);
                               else
                                   result.error(QStringLiteral("error"), QString::fromUtf8(e.what()));
                           });
    });
}

void MethodChannel::invokeMethod(const QString& method, const QCborValue& arguments,
                                 std::function<void(const MethodResponse&)> onReply) const
{
    // The reply is posted to the dispatcher of this side, so this check also ensures that onReply
    // runs on the calling thread.
    if (m_messenger->threadOf(m_side) != QThread::currentThread())
        throw std::logic_error("A channel is used only on the thread of its side.");
    // Stays empty when the caller wants no reply, and send() then posts nothing back.
    std::function<void(const QByteArray&)> binaryReply;
    if (onReply)
        binaryReply = [onReply = std::move(onReply)](const QByteArray& bytes) {
            onReply(decodeResponse(bytes));
        };
    m_messenger->send(m_side, m_name, encodeCall(MethodCall{method, arguments}), std::move(binaryReply));
}

namespace {
// Shared by the reply callback and the waiting coroutine, so it lasts as long as either needs it.
// Both run on the thread of the channel's side, so it has no lock.
struct PendingReply {
    std::optional<MethodResponse> response;
    std::coroutine_handle<> waiter;
};

struct ReplyAwaiter {
    std::shared_ptr<PendingReply> pending;
    // With a reply already stored the coroutine goes straight to await_resume; otherwise
    // await_suspend leaves its handle for the reply callback.
    bool await_ready() const noexcept { return pending->response.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
    MethodResponse await_resume() const { return *pending->response; }
};
} // namespace

// The parameters are taken by value so that they live in the coroutine frame. A reference could
// dangle after the wait, when the method name is still needed for the exception.
QCoro::Task<QCborValue> MethodChannel::invokeMethod(QString method, QCborValue arguments) const
{
    // Everything used after the wait is copied first: the channel object may be
    // gone by the time the reply comes.
    const QString channelName = m_name;
    auto pending = std::make_shared<PendingReply>();
    // Three arguments select the callback overload. If it throws for a wrong thread, the exception
    // is stored in the task and reaches whoever awaits it.
    invokeMethod(method, arguments, [pending](const MethodResponse& response) {
        // Stored before resuming, because await_resume reads it at once. The handle is cleared
        // first so it cannot be resumed twice.
        pending->response = response;
        if (auto waiter = std::exchange(pending->waiter, {}))
            waiter.resume();
    });
    const MethodResponse response = co_await ReplyAwaiter{pending};
    switch (response.kind) {
    case MethodResponse::Kind::Success:
        co_return response.value;
    case MethodResponse::Kind::Error:
        throw PlatformException(response.code, response.message, response.details);
    case MethodResponse::Kind::NotImplemented:
        break;
    }
    // Reached only for "not implemented", since the other two kinds have left the switch.
    throw MissingPluginException(method, channelName);
}
