#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QCborValue>
#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

// Named request/reply pipes between the shell and one engine. Each channel has two
// ends: the engine's (the application code running in that engine) and the
// platform's (the shell). Calls and replies are CBOR values; they cross threads as
// encoded bytes by queued calls, so the two ends never share an object.

// One call on a channel: the method name and its argument.
struct MethodCall {
    QString method;
    QCborValue arguments;
};

// One reply: a value, an error (code, message, details), or "not implemented".
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QCborValue value;
    QString code;
    QString message;
    QCborValue details;

    static MethodResponse success(const QCborValue& value = QCborValue(nullptr));
    static MethodResponse error(const QString& code, const QString& message = {},
                                const QCborValue& details = QCborValue(nullptr));
    static MethodResponse notImplemented();

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }
};

// The other end answered with an error.
class PlatformException : public std::runtime_error {
public:
    PlatformException(const QString& code, const QString& message, const QCborValue& details);
    QString code;
    QString message;
    QCborValue details;
};

// The other end has no handler for the method (or for the channel).
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(const QString& method, const QString& channel);
};

// The reply slot handed to a handler. Answer exactly once; a copy shares the slot,
// later answers are ignored. A slot dropped without an answer replies with an error,
// so a caller never waits forever.
class MethodResult {
public:
    using Sink = std::function<void(const MethodResponse&)>;
    explicit MethodResult(Sink sink);

    void success(const QCborValue& value = QCborValue(nullptr)) const;
    void error(const QString& code, const QString& message = {},
               const QCborValue& details = QCborValue(nullptr)) const;
    void notImplemented() const;
    void reply(const MethodResponse& response) const;

private:
    struct Slot;
    std::shared_ptr<Slot> m_slot;
};

using MethodCallHandler = std::function<void(const MethodCall&, MethodResult)>;
// A handler that yields the success value; PlatformException becomes an error reply
// with its code, any other exception an error reply with code "error".
using AsyncMethodCallHandler = std::function<QCoro::Task<QCborValue>(MethodCall)>;

enum class ChannelSide { Engine, Platform };

// The message pipe of one engine. Each side has a dispatcher object living on that
// side's thread; handlers of a side are looked up and run there, replies run on
// the caller's side. Thread-safe to send from either side's thread.
class ChannelMessenger : public std::enable_shared_from_this<ChannelMessenger> {
public:
    using BinaryHandler =
        std::function<void(const QByteArray& message, std::function<void(const QByteArray&)> reply)>;

    // Both dispatchers start on the calling thread; move the engine's with
    // moveEngineSideToThread before that thread starts.
    static std::shared_ptr<ChannelMessenger> create();
    ~ChannelMessenger();
    ChannelMessenger(const ChannelMessenger&) = delete;
    ChannelMessenger& operator=(const ChannelMessenger&) = delete;

    void moveEngineSideToThread(QThread* thread);
    QThread* threadOf(ChannelSide side) const;

    // Must be called on that side's thread. A null handler removes it.
    void setHandler(ChannelSide side, const QString& channel, BinaryHandler handler);

    // Sends from `from` to the other side. `onReply` (may be null) runs on the
    // sender's thread with the encoded reply; an empty reply means "not implemented".
    void send(ChannelSide from, const QString& channel, const QByteArray& message,
              std::function<void(const QByteArray&)> onReply);

    // Once the engine side's thread has ended: drops the messages still queued to
    // that side and its handlers. Nothing would run them any more, and they hold
    // this messenger, which would then never go.
    void discardEngineSide();

private:
    ChannelMessenger();
    class Dispatcher;
    Dispatcher* dispatcher(ChannelSide side) const;
    Dispatcher* m_engine = nullptr;
    Dispatcher* m_platform = nullptr;
};

// One end of a named method channel.
class MethodChannel {
public:
    MethodChannel(QString name, std::shared_ptr<ChannelMessenger> messenger, ChannelSide side);
    // The engine's end of the channel on the current engine (EngineContext::current()).
    // Throws std::logic_error when the calling thread runs no engine.
    explicit MethodChannel(QString name);

    const QString& name() const { return m_name; }

    void setMethodCallHandler(MethodCallHandler handler) const;
    void setAsyncMethodCallHandler(AsyncMethodCallHandler handler) const;

    // Calls the other end and yields its value; an error reply throws
    // PlatformException, "not implemented" throws MissingPluginException.
    QCoro::Task<QCborValue> invokeMethod(QString method, QCborValue arguments = QCborValue(nullptr)) const;
    // Calls the other end; `onReply` (may be null) gets the reply on this thread.
    void invokeMethod(const QString& method, const QCborValue& arguments,
                      std::function<void(const MethodResponse&)> onReply) const;

    // Codec of calls and replies.
    static QByteArray encodeCall(const MethodCall& call);
    static MethodCall decodeCall(const QByteArray& bytes);
    static QByteArray encodeResponse(const MethodResponse& response);
    static MethodResponse decodeResponse(const QByteArray& bytes);

private:
    QString m_name;
    std::shared_ptr<ChannelMessenger> m_messenger;
    ChannelSide m_side;
};
