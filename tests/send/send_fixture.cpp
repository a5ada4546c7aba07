/*
 * Scripts the user's side of a send and records what the send did with it. A test sets the answers
 * on a SendBench, passes its prompts() to the send, then reads the lists the fakes filled. The
 * fakes add no wait of their own, and their lists are not cleared between sends, so a bench used
 * twice holds both histories.
 */
#include "send/send_fixture.h"

#include <gtest/gtest.h>

#include "common/task_helpers.h"
#include "common/test_keystore.h"

namespace send_test {

using namespace ruv_keystore;

QCoro::Task<bool> FakeSummary::confirmSummary(send_flow::SendSummary summary)
{
    shown.append(summary);
    co_return confirm;
}

QCoro::Task<std::optional<QString>> FakePassword::askPassword(send_flow::PasswordCheck check,
                                                              QString keystoreName)
{
    ++asked;
    std::optional<QString> typed = answer;
    // The sheet stays open on a wrong password; the user types `afterWrong`, or
    // closes it.
    while (typed && !typed->isEmpty() && check && !co_await check(*typed)) {
        wrongFor.append(keystoreName);
        // wrongFor outlives the call, so `afterWrong` is typed once per fake: after a second wrong
        // password the sheet closes with nullopt, even in a later send.
        typed = wrongFor.size() == 1 ? afterWrong : std::nullopt;
    }
    co_return typed;
}

void RecordingOverlay::showProgress(const QString& key)
{
    events.append(QStringLiteral("progress ") + key);
    showing = true;
}

QCoro::Task<> RecordingOverlay::showToast(send_flow::SendToast toast)
{
    toasts.append(toast);
    if (toast.kind == send_flow::SendToast::Kind::Success)
        events.append(QStringLiteral("success ") + toast.detail);
    else
        events.append(QStringLiteral("error ") + toast.key + QStringLiteral(" | ") + toast.detail);
    // A toast leaves the overlay showing; dismiss() alone clears the flag.
    showing = true;
    co_return;
}

QCoro::Task<> RecordingOverlay::dismiss()
{
    events.append(QStringLiteral("dismiss"));
    showing = false;
    co_return;
}

QCoro::Task<> InstantClock::delay(int ms)
{
    delays.append(ms);
    co_return;
}

// The database opens inside `dir`, so `dir` must stay declared before it: it is then created first
// and removed last.
SendBench::SendBench() : personalizeDb(Network::TEST_NET, dir.path()) {}

std::optional<AddressBookData> SendBench::addressRow(const QString& netCcyId, const QString& recipient)
{
    return runTask(personalizeDb.findAddress(netCcyId, recipient).getSingleOrNull());
}

QByteArray privateKey(int n)
{
    QByteArray key(32, '\x11');
    // The low 16 bits of n go in big-endian: 0x0102 gives 01 02 as the last two bytes. Numbers
    // 65536 apart give the same key.
    key[30] = char((n >> 8) & 0xff);
    key[31] = char(n & 0xff);
    return key;
}

Keystore makeKeystore(const QByteArray& key, const QString& password)
{
    // Account and id come from the last key byte alone, so privateKey(1) and privateKey(257)
    // differ as keys but share both. The key needs at least 32 bytes.
    return makeTestKeystore(key, password,
                            {.ruvAccount = static_cast<quint8>(key.at(31)),
                             .id = QStringLiteral("id-") + QString::number(key.at(31)),
                             .name = QStringLiteral("wallet")});
}

CoinServiceInfo coin(const QString& currencyId, const QString& symbol, const QString& contract)
{
    CoinServiceInfo info;
    info.currencyId = currencyId;
    info.dappSymbol = symbol;
    info.dappType = symbol;
    info.contract = contract;
    return info;
}

using Fault = fakes::FaultProxy::Fault;
using Status = send_flow::SendOutcome::Status;
// The status follows what the sender can find out, not what the chain holds: the last two rows are
// both Unsettled, though only the first of them was applied.
const QList<PushFateCase> kPushFateCases = {
    {"accepted, then the connection closes", Fault::CloseAfter, true, Status::Sent, true},
    {"accepted, then no reply comes", Fault::HangAfter, true, Status::Sent, true},
    {"accepted, then a 500", Fault::ServerErrorAfter, true, Status::Sent, true},
    {"accepted, lost reply, the chain cannot be asked", Fault::CloseAfter, false, Status::Unsettled, true},
    {"lost before it arrived", Fault::CloseBefore, true, Status::Unsettled, false},
};

void expectToldNotKnownYet(const RecordingOverlay& overlay, const QString& hash)
{
    // ASSERT leaves only this function, before last() would read an empty list; the calling test
    // goes on.
    ASSERT_FALSE(overlay.toasts.isEmpty());
    const send_flow::SendToast& toast = overlay.toasts.last();
    EXPECT_EQ(toast.key, send_flow::SendToastKeys::transactionUnknown);
    EXPECT_EQ(toast.detail, hash);
    EXPECT_TRUE(toast.darkMask);
}

} // namespace send_test
