/*
 * Checks method calls between two threads, an engine with its own event loop and the shell on the
 * test's thread. Both sides open a MethodChannel with the same name on the engine's messenger; a
 * call travels as a message to the other side's handler, and the reply completes the task the
 * caller is waiting on. Handlers run on the thread of their own side, so that thread has to
 * process events for an answer to arrive. The last test decodes reply bytes directly, without
 * threads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include <QCborArray>
#include <QCborMap>
#include <QThread>

#include "app/engine_context.h"
#include "app/method_channel.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"

namespace {

// An engine on its own thread: `setUp` runs there before its event loop starts.
class EngineThread : public QThread {
public:
    // The context is created on the constructing thread and then moved, so that events posted to
    // it are handled by this thread's loop. The move has to happen here, as an object can only be
    // pushed from the thread it currently lives in.
    explicit EngineThread(std::function<void()> setUp) : m_setUp(std::move(setUp))
    {
        m_context.moveToThread(this);
    }
    // The loop is stopped and joined here, while the members still exist: run() uses both the
    // context and the setup function until it returns.
    ~EngineThread() override
    {
        quit();
        wait();
    }
    EngineContext& context() { return m_context; }

protected:
    void run() override
    {
        // Set before the setup function, which creates channels without naming a messenger and so
        // depends on the thread's current context. It is cleared once the loop has ended.
        EngineContext::setCurrent(&m_context);
        m_setUp();
        exec();
        EngineContext::setCurrent(nullptr);
    }

private:
    EngineContext m_context{QStringLiteral("engine")};
    std::function<void()> m_setUp;
};

const QString kChannel = QStringLiteral("test/channel");

// The engine's handler: "echo" answers [its thread's engine name, the argument];
// "fail" answers an error; "silent" drops its reply; others are not implemented.
void installEngineHandler()
{
    MethodChannel(kChannel).setMethodCallHandler([](const MethodCall& call, MethodResult result) {
        if (call.method == "echo")
            result.success(QCborArray{EngineContext::requireCurrent().name(), call.arguments});
        else if (call.method == "fail")
            throw PlatformException("bad", "refused", QCborValue(7));
        else if (call.method == "silent")
            return;
        else
            result.notImplemented();
    });
}

TEST(MethodChannel, CallsCrossToTheEngineThreadAndBack)
{
    // The thread is constructed but not yet started, which leaves a gap for sending a call that no
    // handler can answer yet.
    EngineThread engine(installEngineHandler);
    const MethodChannel shell(kChannel, engine.context().messenger(), ChannelSide::Platform);
    // Sent before the engine's thread runs: the call waits for the handler.
    auto early = shell.invokeMethod("echo", QStringLiteral("early"));
    engine.start();

    EXPECT_EQ(runTask(std::move(early)), QCborValue(QCborArray{"engine", "early"}));

    // The argument covers values a conversion could damage: Korean text with a line break, bytes
    // that include a zero, and a list mixing a negative integer, a fraction, a boolean and null.
    QCborMap argument;
    argument.insert(QStringLiteral("text"), QStringLiteral("한국어 \n text"));
    // The length is given explicitly because the data starts with a zero byte, at which a plain C
    // string would end.
    argument.insert(QStringLiteral("bytes"), QByteArray("\x00\xff", 2));
    argument.insert(QStringLiteral("list"), QCborArray{-1, 2.5, true, QCborValue(nullptr)});
    EXPECT_EQ(runTask(shell.invokeMethod("echo", argument)), QCborValue(QCborArray{"engine", argument}));
}

TEST(MethodChannel, FailuresReachTheCaller)
{
    EngineThread engine(installEngineHandler);
    engine.start();
    const MethodChannel shell(kChannel, engine.context().messenger(), ChannelSide::Platform);

    // Caught by hand rather than with EXPECT_THROW, since the code, message and details thrown in
    // the engine's handler must arrive intact on this thread.
    try {
        runTask(shell.invokeMethod("fail"));
        FAIL() << "no error";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code.toStdString(), "bad");
        EXPECT_EQ(e.message.toStdString(), "refused");
        EXPECT_EQ(e.details, QCborValue(7));
    }
    // A method the handler declines and a channel without a handler both give
    // MissingPluginException. A handler that returns without answering gives PlatformException
    // instead, so the caller is not left waiting forever.
    EXPECT_THROW(runTask(shell.invokeMethod("unknown")), MissingPluginException);
    EXPECT_THROW(runTask(shell.invokeMethod("silent")), PlatformException);
    const MethodChannel other("test/other", engine.context().messenger(), ChannelSide::Platform);
    EXPECT_THROW(runTask(other.invokeMethod("echo")), MissingPluginException);
}

TEST(MethodChannel, EngineCallsTheShell)
{
    // The shell answers on its own thread (this one).
    std::promise<QCborValue> engineSaw;
    // The promise and its future are declared before the engine. They are destroyed after it, so
    // the engine's thread has been joined before the promise it writes to goes away.
    auto seen = engineSaw.get_future();
    // The call is sent during setup, before the engine's loop runs; the continuation fires once
    // exec() delivers the reply.
    EngineThread engine([&engineSaw] {
        MethodChannel(kChannel).invokeMethod("getTag").then(
            [&engineSaw](const QCborValue& v) { engineSaw.set_value(v); });
    });
    const MethodChannel shell(kChannel, engine.context().messenger(), ChannelSide::Platform);
    // Installed before the engine starts, so that the handler is there when "getTag" arrives.
    shell.setMethodCallHandler([](const MethodCall& call, MethodResult result) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        result.success(call.method + "!");
    });
    engine.start();
    // Polls with a zero timeout while events are processed. Blocking in get() would hang: the
    // shell's handler needs this same thread to answer, and the promise is fulfilled only after
    // that.
    ASSERT_TRUE(
        waitUntil([&] { return seen.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(seen.get(), QCborValue("getTag!"));
}

} // namespace

namespace {

// A reply's kind is taken only from an integer that fits in 64 bits: a float or a
// number beyond (which the reader keeps as a float) is a malformed reply.
TEST(MethodChannel, ReplyKindIsAnIntegerThatFits)
{
    // A reply is an array led by its kind: 0 with a value for success, 1 with code, message and
    // details for an error. A malformed one becomes an error with the code "bad_reply" rather than
    // an exception. The integers that are out of range are given as hex because QCborValue stores
    // integers in 64 signed bits and could not build them. The range rule also covers integers
    // nested in the value, whereas an ordinary fraction such as 2.5 is accepted there.
    const struct {
        const char* name;
        QByteArray cbor;
        MethodResponse::Kind kind;
        const char* code;
    } cases[] = {
        {"success", QCborValue(QCborArray{0, "v"}).toCbor(), MethodResponse::Kind::Success, ""},
        {"error", QCborValue(QCborArray{1, "c", "m", nullptr}).toCbor(), MethodResponse::Kind::Error, "c"},
        {"float zero", QCborValue(QCborArray{0.0, "v"}).toCbor(), MethodResponse::Kind::Error, "bad_reply"},
        {"float one", QCborValue(QCborArray{1.0, "c"}).toCbor(), MethodResponse::Kind::Error, "bad_reply"},
        {"float far beyond 64 bits", QCborValue(QCborArray{1e300, "v"}).toCbor(), MethodResponse::Kind::Error,
         "bad_reply"},
        {"NaN", QCborValue(QCborArray{qQNaN(), "v"}).toCbor(), MethodResponse::Kind::Error, "bad_reply"},
        // [2^64 - 1, "v"] and [-2^64, "v"]: integers on the wire, beyond qint64.
        {"unsigned beyond 63 bits", QByteArray::fromHex("821bffffffffffffffff6176"),
         MethodResponse::Kind::Error, "bad_reply"},
        {"negative beyond 64 bits", QByteArray::fromHex("823bffffffffffffffff6176"),
         MethodResponse::Kind::Error, "bad_reply"},
        {"value beyond 64 bits", QByteArray::fromHex("8200813bffffffffffffffff"), MethodResponse::Kind::Error,
         "bad_reply"},
        {"value with a float", QCborValue(QCborArray{0, QCborArray{2.5, -1}}).toCbor(),
         MethodResponse::Kind::Success, ""},
        {"text", QCborValue(QCborArray{"0", "v"}).toCbor(), MethodResponse::Kind::Error, "bad_reply"},
        {"not an array", QCborValue(0).toCbor(), MethodResponse::Kind::Error, "bad_reply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding needs no channel instance, so the cases run on plain bytes without an engine.
        const MethodResponse response = MethodChannel::decodeResponse(c.cbor);
        EXPECT_EQ(response.kind, c.kind);
        // A success carries an empty code, which is why those cases expect "".
        EXPECT_EQ(response.code.toStdString(), c.code);
    }
}

} // namespace
