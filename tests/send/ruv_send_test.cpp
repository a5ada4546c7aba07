// Platform sends end to end through the send process: a fake JSON-RPC node records
// what is pushed; the pushed bytes are decoded field by field and the signature is
// recovered to the keystore's key.
#include <gtest/gtest.h>

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/small_tmpfs.h"
#include "common/task_helpers.h"
#include "data/number_ext.h"
#include "ruv_keystore_loader/src/keystore/aes_cipherparams.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"
#include "send/send_fixture.h"

using namespace send_flow;
using namespace send_test;
using ruv_web3::BigInt;

namespace {

// The node's fixed answer to a push, whatever bytes it got. It has the form of a transaction hash,
// "0x" and 64 hex digits, and so counts as a clear answer. It is not the hash of the signed bytes;
// tests that need that one work it out from the pushed data.
const QString kHash = "0x" + QString(64, 'a');
const QString kNodeRuvId = "0x00000000000000990001";
const QString kRecipient = "0x00000000000012ab0099";
const BigInt kOneCoin("1000000000000000000");

FeeEstimateInfo platformFee()
{
    // The price per gas is 100 × 10^9 = 100000000000 units. A plain transfer uses 49000 gas, so
    // its fee is 4900000000000000 units, or 0.0049 coins.
    return FeeEstimateInfo(2, "wallet_send_fee_normal", BigInt(100) * 1000000000, 9, 18);
}

// One decoded platform transaction.
struct Pushed {
    // The list has 13 entries: ten transaction fields, then three for the signature at positions
    // 10 to 12. Position 8 is itself a list, of warrant nodes, and is read through item and not
    // through at().
    ruv_web3::RlpItem item;
    // Kept beside the decoded form because the transaction's hash and the address book entry are
    // compared with the exact bytes.
    QByteArray raw;
    // The reference points into item, so it is good for as long as this Pushed lives.
    const QByteArray& at(int i) const { return item.list().at(i).bytes(); }
    BigInt number(int i) const { return ruv_web3::bytesToBigInt(at(i)); }
};

// One platform send: the fake node, the sheets and the request.
struct RuvWorld {
    // The lambda below holds this and the services hold pointers into the bench, so a RuvWorld
    // must stay where it was built: a copy would go on using the first one's node and databases.
    RuvWorld()
    {
        // These values come back in the checks: chain 2 and fork 7 go into the signed hash, nonce
        // 5 into field 1 and the node id into the list of warrant nodes.
        node.setResult("bgw_getMaterials",
                       QJsonObject{{"chainId", 2}, {"forkId", 7}, {"nodeId", kNodeRuvId}, {"nonce", "5"}});
        node.setResult("ruv_sendRawTransaction", kHash);
        // Answers the question about a token's kind for coins that do not name it themselves.
        node.setResult("qtk_getContract", QJsonObject{{"type", "qtk20"}});
        bench.password.answer = kPassword;
        services.anyRuvService = [this] {
            return std::make_shared<ruv_web3::Web3Service>(node.baseUrl(), kNodeRuvId);
        };
        services.personalizeDb = &bench.personalizeDb;
        services.memoryDb = &bench.memoryDb;
        services.network = Network::TEST_NET;
        request.networkCoin = coin("000000000001", "RUV");
        request.coin = request.networkCoin;
        request.keystore = keystore;
        request.recipientText = kRecipient;
        request.amountText = "1.5";
        request.selectedFee = platformFee();
        // The balance of the coin being sent and the balance that pays the fee are separate
        // values. They are equal here because the platform's coin is both; token tests change one
        // of them alone.
        request.coinBalance = 10 * kOneCoin;
        request.networkCoinBalance = 10 * kOneCoin;
        request.locale = QLocale::c();
    }

    // Can be called repeatedly: each call gets a new controller, while the bench and the node keep
    // what earlier sends left. The node's nonce stays 5, as its answer is fixed.
    SendOutcome send()
    {
        SendController controller(services, bench.prompts());
        return runTask(controller.sendProcess(request));
    }

    // Keeps the order in which the calls came in, so last() on the result is the latest one.
    QList<QJsonObject> callsOf(const QString& method) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& call : node.calls())
            if (call.value("method").toString() == method)
                found.append(call);
        return found;
    }

    Pushed lastPushed() const
    {
        const auto pushes = callsOf("ruv_sendRawTransaction");
        EXPECT_FALSE(pushes.isEmpty());
        // The push has one parameter, the signed bytes as hex after "0x". The prefix is cut off
        // before decoding.
        const QByteArray raw =
            ruv_web3::hexDecode(pushes.last().value("params").toArray().at(0).toString().mid(2));
        return Pushed{ruv_web3::decodeRlp(raw), raw};
    }

    // The signature of the pushed record recovers the keystore's key over SHA3-256
    // of the ten fields followed by [chainId, chainId × forkId, empty].
    void expectSignedByKeystore(const Pushed& pushed, const ruv_web3::RuvTransaction& expected,
                                qint64 chainId, qint64 forkId)
    {
        // Ten fields and the three signature values. The check comes first because positions 10 to
        // 12 are read below.
        ASSERT_EQ(pushed.item.list().size(), 13u);
        ruv_web3::RLPList fields = expected.parameters();
        // These three entries stand where the signature goes in the pushed list. For chain 2 and
        // fork 7 they are 2, 14 and empty; for fork 0 they are 2, 0 and empty. A transaction
        // signed for another chain or fork therefore recovers another key.
        fields.push_back(chainId);
        fields.push_back(chainId * forkId);
        fields.push_back(QByteArray());
        const QByteArray hash = Tandrel_Hash::sha3_256(ruv_web3::encodeRlp(fields));
        // The signature is stored with its recovery value first, at 10, and taken here in the
        // order 11, 12, 10.
        const ruv_web3::ECSignature signature(pushed.number(11), pushed.number(12),
                                              pushed.number(10).convert_to<std::int64_t>());
        EXPECT_EQ(signature.recoverPublicKey(ruv_web3::bytesToBigInt(hash)),
                  ruv_web3::ECKeyPair(key).publicKey());
    }

    fakes::FakeJsonRpcNode node;
    SendBench bench;
    // Has to be declared before the keystore, which is built from it.
    QByteArray key = privateKey(7);
    ruv_keystore::Keystore keystore = makeKeystore(key);
    SendChainServices services;
    SendRequest request;
};

// The world is a plain struct and not part of the fixture, so tests that run a table can make a
// new one for each row.
class RuvSendTest : public ::testing::Test, public RuvWorld {};

} // namespace

TEST_F(RuvSendTest, CoinTransferIsSignedPushedAndFiled)
{
    const SendOutcome outcome = send();
    ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
    EXPECT_EQ(outcome.hash, kHash);

    // One summary for one send; a second would mean the user was asked twice.
    ASSERT_EQ(bench.summary.shown.size(), 1);
    const SendSummary& summary = bench.summary.shown.first();
    EXPECT_EQ(summary.from, keystore.getRuvId());
    EXPECT_EQ(summary.to, kRecipient);
    EXPECT_EQ(summary.amount, "1.5");
    EXPECT_EQ(summary.amountUnit, "RUV");
    // 49000 gas × 100000000000 = 4.9 × 10^15 units, and 10^18 units are one coin.
    EXPECT_EQ(summary.fee, "0.0049");
    EXPECT_EQ(summary.feeUnit, "RUV");

    const Pushed pushed = lastPushed();
    ASSERT_EQ(pushed.item.list().size(), 13u);
    EXPECT_EQ(pushed.at(0), ruv_web3::hexDecode(keystore.getRuvId().mid(2))); // sender
    EXPECT_EQ(pushed.number(1), 5);                                           // nonce from the gateway
    EXPECT_EQ(pushed.number(2), BigInt("100000000000"));                      // 100 GHUG
    EXPECT_EQ(pushed.number(3), 49000);
    EXPECT_EQ(pushed.at(4), ruv_web3::hexDecode(kRecipient.mid(2)));
    EXPECT_EQ(pushed.number(5), BigInt("1500000000000000000"));
    EXPECT_TRUE(pushed.at(6).isEmpty()); // no data
    EXPECT_EQ(pushed.number(7), 0);      // plain transfer
    // A list with one entry inside the outer list, not a bare id.
    ASSERT_EQ(pushed.item.list().at(8).list().size(), 1u);
    EXPECT_EQ(pushed.item.list().at(8).list().at(0).bytes(), ruv_web3::hexDecode(kNodeRuvId.mid(2)));

    // Built from the values the test expects and not from the pushed bytes, so a field that was
    // changed before signing makes the recovered key differ.
    ruv_web3::RuvTransaction expected;
    expected.from = keystore.getRuvId();
    expected.nonce = 5;
    expected.gasPrice = BigInt("100000000000");
    expected.gasLimit = 49000;
    expected.to = kRecipient;
    expected.value = BigInt("1500000000000000000");
    expected.warrantNodes = {kNodeRuvId};
    expectSignedByKeystore(pushed, expected, 2, 7);

    // What the user sees, in order; nothing left on the screen.
    EXPECT_EQ(bench.overlay.events,
              QStringList({"progress wallet_send_input_password_check", "progress wallet_send_transaction",
                           "success " + kHash, "dismiss"}));
    // The bench's clock notes the delay asked for, 2000 ms, which shows the success message is
    // given time before it is dismissed.
    EXPECT_EQ(bench.clock.delays, QList<int>{2000});
    EXPECT_FALSE(bench.overlay.showing);

    // The address book: one row, used once, with the raw transaction and the hash.
    auto row = bench.addressRow("000000000001", kRecipient.mid(2));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->useCount, 1);
    EXPECT_EQ(row->name, "no_name");
    const QJsonObject body = QJsonDocument::fromJson(row->body.toUtf8()).object();
    EXPECT_EQ(body.value("raw").toString(), ruv_web3::hexEncode(pushed.raw));
    EXPECT_EQ(body.value("hash").toString(), kHash);

    // A second send to the same recipient has to find the row and update it: the use count rises
    // to 2 and the body holds the latest push.
    const SendOutcome again = send();
    ASSERT_EQ(again.status, SendOutcome::Status::Sent)
        << again.toastKey.toStdString() << again.error.toStdString();
    row = bench.addressRow("000000000001", kRecipient.mid(2));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->useCount, 2);
    EXPECT_EQ(QJsonDocument::fromJson(row->body.toUtf8()).object().value("raw").toString(),
              ruv_web3::hexEncode(lastPushed().raw));
}

TEST_F(RuvSendTest, QtkTransferCallsTheContract)
{
    // Written without "0x", as the coin holds it; the expected transaction adds the prefix.
    const QString contract = "0123456789abcdef0123";
    request.coin = coin("000000000777", "TKN", contract);
    request.coin.dappType = "qtk20"; // the token's kind, as the coin list may name it
    request.amountText = "2";
    // Counted in the token. The fee is still paid from networkCoinBalance, which stays at ten
    // coins.
    request.coinBalance = 5 * kOneCoin;

    const SendOutcome outcome = send();
    ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();

    // The call the contract should get, built again from the recipient and 2 × 10^18 units. Gas
    // and data are both compared with it.
    const auto payload =
        ruv_web3::Qtk20Struct::init(20, std::make_unique<ruv_web3::Qtk20Transfer>(kRecipient, 2 * kOneCoin));
    const BigInt gas = ruv_web3::calcQtkNeedGas(*payload);
    const Pushed pushed = lastPushed();
    EXPECT_EQ(pushed.number(3), gas);
    EXPECT_EQ(pushed.at(4), ruv_web3::hexDecode(contract)); // to the contract, whatever the recipient
    // No platform coin moves with a token transfer: the amount travels in the data field.
    EXPECT_EQ(pushed.number(5), 0);
    EXPECT_EQ(pushed.at(6), payload->encodeParameters());
    EXPECT_EQ(pushed.number(7), 1);
    EXPECT_EQ(bench.summary.shown.first().amount, "2"); // the typed amount, not the carried value
    EXPECT_EQ(bench.summary.shown.first().amountUnit, "TKN");
    EXPECT_EQ(bench.summary.shown.first().feeUnit, "RUV"); // the platform's coin pays the fee

    ruv_web3::RuvTransaction expected;
    expected.from = keystore.getRuvId();
    expected.nonce = 5;
    expected.gasPrice = BigInt("100000000000");
    // The gas is part of the signed fields, so the plain transfer's 49000 would make the recovered
    // key differ here.
    expected.gasLimit = gas;
    expected.to = "0x" + contract;
    expected.value = 0;
    expected.data = payload->encodeParameters();
    expected.type = 1;
    expected.warrantNodes = {kNodeRuvId};
    expectSignedByKeystore(pushed, expected, 2, 7);
    // Filed under the platform coin, as the receiving party.
    EXPECT_TRUE(bench.addressRow("000000000001", kRecipient.mid(2)));
}

// The sheet shows the fee of the transaction that will be signed: quoteFee works
// out this recipient's and amount's token gas; a sheet that shows another (the
// longest payload's, before the recipient is known) gets FeeChanged and nothing
// is shown or signed; with the quoted gas the summary shows the quoted fee.
TEST_F(RuvSendTest, TheSummaryShowsTheFeeTheSheetShowed)
{
    request.coin = coin("000000000777", "TKN", "0123456789abcdef0123");
    request.amountText = "2";
    request.coinBalance = 5 * kOneCoin;
    // The largest payload there can be: a recipient of 20 f digits and the amount 2^256 − 1, the
    // highest a 256-bit number holds. A sheet can show this gas before it knows the recipient.
    const auto longest = ruv_web3::Qtk20Struct::init(
        20, std::make_unique<ruv_web3::Qtk20Transfer>("0x" + QString(20, 'f'), (BigInt(1) << 256) - 1));
    request.shownGas = ruv_web3::calcQtkNeedGas(*longest);

    // The comparison with shownGas comes before the summary and the password, so a changed fee
    // costs the user no confirmation.
    const SendOutcome stale = send();
    EXPECT_EQ(stale.status, SendOutcome::Status::FeeChanged);
    EXPECT_TRUE(bench.summary.shown.isEmpty());
    EXPECT_EQ(bench.password.asked, 0);
    EXPECT_TRUE(bench.overlay.toasts.isEmpty()); // the sheet says it beside the fee

    SendController controller(services, bench.prompts());
    // Works the fee out from the request alone: this call shows nothing, asks for no password and
    // pushes nothing, as the single summary counted below confirms.
    const FeeQuote quote = runTask(controller.quoteFee(request));
    ASSERT_TRUE(quote.ready);
    const auto actual =
        ruv_web3::Qtk20Struct::init(20, std::make_unique<ruv_web3::Qtk20Transfer>(kRecipient, 2 * kOneCoin));
    EXPECT_EQ(quote.gas, ruv_web3::calcQtkNeedGas(*actual));
    // Without a difference between the two, the first send above would have had no reason to stop.
    EXPECT_NE(quote.gas, *request.shownGas);
    EXPECT_EQ(quote.totalFee, quote.gas * BigInt("100000000000"));

    request.shownGas = quote.gas;
    ASSERT_EQ(send().status, SendOutcome::Status::Sent);
    ASSERT_EQ(bench.summary.shown.size(), 1);
    // The quoted fee is divided by 10^18 as an exact fraction, so the summary has to agree to the
    // last digit, without rounding.
    EXPECT_EQ(bench.summary.shown.first().fee,
              formatExactDecimal(BigRational(quote.totalFee, BigInt(kOneCoin))));
    EXPECT_EQ(lastPushed().number(3), quote.gas);

    // A refused amount comes back as the send would refuse it, showing nothing.
    request.amountText = "6";
    const FeeQuote refused = runTask(controller.quoteFee(request));
    // A quote that is not ready carries a whole outcome, so the sheet can show the same message a
    // send would have given.
    EXPECT_FALSE(refused.ready);
    EXPECT_EQ(refused.refusal.status, SendOutcome::Status::Invalid);
    EXPECT_EQ(refused.refusal.toastKey, SendToastKeys::insufficientBalance);
}

// A wrong password keeps the sheet open with the keystore's name under the field;
// the right one typed next goes on, with the key derived once, by the check.
TEST_F(RuvSendTest, WrongPasswordKeepsTheSheetUntilTheRightOne)
{
    bench.password.answer = "wrong horse";
    // The bench's sheet gives this answer after it has been told the first was wrong.
    bench.password.afterWrong = kPassword;
    const SendOutcome outcome = send();
    ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
    // One, not two: the sheet is opened once and stays open between the wrong password and the
    // right one.
    EXPECT_EQ(bench.password.asked, 1);
    EXPECT_EQ(bench.password.wrongFor, QStringList{keystore.name()});
    // The single toast is the success. A wrong password is told under its field and must not raise
    // one of its own.
    EXPECT_TRUE(bench.overlay.toasts.size() == 1 &&
                bench.overlay.toasts.first().kind == SendToast::Kind::Success);
}

TEST_F(RuvSendTest, MaterialsFailureFallsBackToTheNodeTableAndNonce)
{
    // Without the materials call the sender has to collect its values elsewhere: the nonce from
    // ruv_getTransactionCount, the warrant node from the node table in memoryDb and the chain id
    // from the wallet's network.
    node.setError("bgw_getMaterials", -32000, "gateway down");
    node.setResult("ruv_getTransactionCount", "0x9");
    Node row;
    row.ruvId = kNodeRuvId;
    row.number = 1;
    runTask(bench.memoryDb.insertOnConflictUpdate(bench.memoryDb.nodes(), row));

    ASSERT_EQ(send().status, SendOutcome::Status::Sent);
    const Pushed pushed = lastPushed();
    EXPECT_EQ(pushed.number(1), 9);
    EXPECT_EQ(pushed.item.list().at(8).list().at(0).bytes(), ruv_web3::hexDecode(kNodeRuvId.mid(2)));
    ruv_web3::RuvTransaction expected;
    expected.from = keystore.getRuvId();
    expected.nonce = 9;
    expected.gasPrice = BigInt("100000000000");
    expected.gasLimit = 49000;
    expected.to = kRecipient;
    expected.value = BigInt("1500000000000000000");
    expected.warrantNodes = {kNodeRuvId};
    // With fork 0 the entries after the ten fields are 2, 0 and empty.
    expectSignedByKeystore(pushed, expected, 2, 0); // the test network's chain id, fork 0

    // Without a node row the warrant node is "0x" (no bytes).
    runTask(bench.memoryDb.removeAll());
    ASSERT_EQ(send().status, SendOutcome::Status::Sent);
    // The list keeps its one entry, which is then empty.
    EXPECT_TRUE(lastPushed().item.list().at(8).list().at(0).bytes().isEmpty());
}

TEST_F(RuvSendTest, NothingIsSignedWhenACheckOrTheUserStopsIt)
{
    struct Case {
        const char* name;
        // Changes one thing in a fresh world that would otherwise send successfully, so the result
        // can be put down to that change.
        std::function<void(RuvWorld&)> arrange;
        SendOutcome::Status status;
        // Empty when the outcome names no message, as when the user closes the summary.
        QString toastKey;
        bool summaryShown;
        bool passwordAsked;
    };
    using S = SendOutcome::Status;
    // The amounts sit just past their limits. 10.000000000000000001 is one unit more than the ten
    // coins held; 1.0000000000000000001 has 19 decimals where the coin has 18; 9.9999 fits the
    // balance by itself, but with the fee of 0.0049 it comes to 10.0048.
    const Case cases[] = {
        {"summary closed", [](RuvWorld& t) { t.bench.summary.confirm = false; }, S::Cancelled, "", true,
         false},
        {"password sheet closed", [](RuvWorld& t) { t.bench.password.answer.reset(); }, S::Cancelled,
         SendToastKeys::passwordEmpty, true, true},
        {"empty password", [](RuvWorld& t) { t.bench.password.answer = ""; }, S::Cancelled,
         SendToastKeys::passwordEmpty, true, true},
        // The sheet says it under its field and stays open; here the user closes it.
        {"wrong password", [](RuvWorld& t) { t.bench.password.answer = "wrong horse"; }, S::Cancelled,
         SendToastKeys::passwordEmpty, true, true},
        {"recipient too short", [](RuvWorld& t) { t.request.recipientText = "0x00000000000012ab009"; },
         S::Invalid, SendToastKeys::invalidRecipient, false, false},
        {"recipient without 0x", [](RuvWorld& t) { t.request.recipientText = "00000000000012ab0099"; },
         S::Invalid, SendToastKeys::invalidRecipient, false, false},
        {"zero amount", [](RuvWorld& t) { t.request.amountText = "0"; }, S::Invalid,
         SendToastKeys::invalidAmount, false, false},
        {"negative amount", [](RuvWorld& t) { t.request.amountText = "-1"; }, S::Invalid,
         SendToastKeys::invalidAmount, false, false},
        {"unreadable amount", [](RuvWorld& t) { t.request.amountText = ""; }, S::Invalid,
         SendToastKeys::invalidAmount, false, false},
        {"amount above balance", [](RuvWorld& t) { t.request.amountText = "10.000000000000000001"; },
         S::Invalid, SendToastKeys::insufficientBalance, false, false},
        {"amount finer than the coin", [](RuvWorld& t) { t.request.amountText = "1.0000000000000000001"; },
         S::Invalid, SendToastKeys::tooManyDecimals, false, false},
        {"amount plus fee above balance", [](RuvWorld& t) { t.request.amountText = "9.9999"; }, S::Invalid,
         SendToastKeys::insufficientFee, false, false},
        {"token fee above the coin balance",
         [](RuvWorld& t) {
             t.request.coin = coin("000000000777", "TKN", "0123456789abcdef0123");
             // 1000 units are far below the gas cost, while the token balance is ample, so the fee
             // is the one thing that can refuse this send.
             t.request.networkCoinBalance = BigInt(1000);
         },
         S::Invalid, SendToastKeys::insufficientFee, false, false},
        {"token of an unknown family",
         [](RuvWorld& t) {
             t.request.coin = coin("000000000777", "TKN", "0123456789abcdef0123");
             // The coin does not name its kind here, so the node is asked. Without an answer there
             // is no way to build the call, and the send stops while it is being prepared.
             t.node.setError("qtk_getContract", -32000, "no contract");
         },
         S::Invalid, SendToastKeys::prepareError, false, false},
        {"push refused",
         [](RuvWorld& t) {
             t.node.setError("ruv_sendRawTransaction", -32010, "insufficient funds for gas * price + value");
         },
         S::Failed, SendToastKeys::transactionError, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuvWorld test;
        c.arrange(test);
        const SendOutcome outcome = test.send();
        EXPECT_EQ(outcome.status, c.status) << outcome.error.toStdString();
        EXPECT_EQ(outcome.toastKey, c.toastKey);
        // Refusals of the request come before the summary, and the password comes after it. A row
        // that asks for the password therefore has shown the summary too.
        EXPECT_EQ(test.bench.summary.shown.size(), c.summaryShown ? 1 : 0);
        EXPECT_EQ(test.bench.password.asked, c.passwordAsked ? 1 : 0);
        EXPECT_FALSE(test.bench.overlay.showing) << "an overlay stayed up";
        // A refusal of what the sheet holds is the sheet's to show beside its field.
        if (c.status == S::Invalid)
            EXPECT_TRUE(test.bench.overlay.toasts.isEmpty());
        else if (!c.toastKey.isEmpty()) {
            // Has to hold before last() is called on the list.
            ASSERT_FALSE(test.bench.overlay.toasts.isEmpty());
            EXPECT_EQ(test.bench.overlay.toasts.last().key, c.toastKey);
        }
        // Nothing filed; and unless the push itself refused, nothing pushed.
        EXPECT_FALSE(test.bench.addressRow("000000000001", kRecipient.mid(2)));
        // In the row with the refused push the transaction does reach the node, so that row is
        // left out of this check.
        if (c.status != S::Failed || c.toastKey != SendToastKeys::transactionError)
            EXPECT_TRUE(test.callsOf("ruv_sendRawTransaction").isEmpty());
    }
}

TEST_F(RuvSendTest, RefusedPushShowsTheNodeErrorAfterItsKey)
{
    node.setError("ruv_sendRawTransaction", -32010, "intrinsic gas too low");
    const SendOutcome outcome = send();
    EXPECT_EQ(outcome.status, SendOutcome::Status::Failed);
    ASSERT_FALSE(bench.overlay.toasts.isEmpty());
    // The toast's detail is a JSON object with the node's code and message, so both can be read
    // back without searching the text.
    const QJsonObject error = QJsonDocument::fromJson(bench.overlay.toasts.last().detail.toUtf8()).object();
    EXPECT_EQ(error.value("code").toInt(), -32010);
    EXPECT_EQ(error.value("message").toString(), "intrinsic gas too low");
    // The refusal comes after the usual steps: the password check is still the first thing shown.
    EXPECT_EQ(bench.overlay.events.first(), "progress wallet_send_input_password_check");
}

TEST_F(RuvSendTest, DamagedIvUnlocksAnotherKeyAndIsRefusedBeforeSigning)
{
    // The MAC covers the ciphertext only: a changed IV still passes it, and the
    // decrypted key is another one.
    const auto& crypto = keystore.crypto();
    // In counter mode the IV decides the key stream, so the same ciphertext and password give
    // other bytes under this IV. Ciphertext, key derivation and MAC are carried over, which is why
    // the password is still accepted.
    ruv_keystore::Crypto damaged(
        ruv_keystore::AES128_CTR_CipherParams::fromIv(QByteArray::fromHex("0102030405060709")),
        crypto.getCiphertext(), crypto.getKdfParams(), crypto.getMac());
    // The public hash and the addresses stay those of the right key. They are what the unlocked
    // key can be held against.
    request.keystore =
        ruv_keystore::Keystore(damaged, keystore.pubHash(), keystore.address(), keystore.ruvId(),
                               keystore.ethereum(), keystore.bitcoin(), keystore.id(), keystore.name(),
                               keystore.role(), keystore.state(), keystore.createdAt(), keystore.version());

    const SendOutcome outcome = send();
    EXPECT_EQ(outcome.status, SendOutcome::Status::Failed);
    // Not a wrong password: that check was passed. The send ends with its own message and pushes
    // nothing.
    EXPECT_EQ(outcome.toastKey, SendToastKeys::keystoreMismatch);
    EXPECT_TRUE(callsOf("ruv_sendRawTransaction").isEmpty());
    EXPECT_FALSE(bench.overlay.showing);
}

// A platform send signs for the wallet's chain only: a node naming another chain,
// or a coin's gateway naming another chain or fork than the wallet's own node, is
// refused before the password, and the refusal names both.
TEST(RuvChain, OnlyTheWalletsChainAndForkAreSigned)
{
    // The chain and fork a node reports in its materials.
    struct Materials {
        qint64 chain, fork;
    };
    const struct {
        const char* name;
        // What the wallet's own node reports. Its fork is taken as the wallet's fork, while the
        // chain has to be the network's, 2 here. That is why the refusal of chain 777 fork 0 says
        // the wallet is on chain 2 fork 0.
        Materials own;
        // Without a value the coin names no gateway and the own node is the one asked. With a
        // value both chain and fork have to equal the wallet's: 2/8 is refused against 2/7
        // although the chain is right.
        std::optional<Materials> gateway; // the coin's own gateway
        bool token;
        QString refusal; // empty: signed
    } cases[] = {
        {"the network's chain", {2, 7}, {}, false, {}},
        {"a token on the network's chain", {2, 7}, {}, true, {}},
        {"the main chain",
         {1, 7},
         {},
         false,
         "the node names chain 1 fork 7, the wallet's network is chain 2 fork 7."},
        {"chain 777",
         {777, 0},
         {},
         false,
         "the node names chain 777 fork 0, the wallet's network is chain 2 fork 0."},
        {"a token on the main chain",
         {1, 0},
         {},
         true,
         "the node names chain 1 fork 0, the wallet's network is chain 2 fork 0."},
        {"a gateway on the wallet's chain and fork", {2, 7}, Materials{2, 7}, false, {}},
        {"a gateway on another fork",
         {2, 7},
         Materials{2, 8},
         false,
         "the node names chain 2 fork 8, the wallet's network is chain 2 fork 7."},
        {"a gateway on another chain",
         {2, 7},
         Materials{1, 7},
         false,
         "the node names chain 1 fork 7, the wallet's network is chain 2 fork 7."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuvWorld world;
        const auto materials = [](const Materials& m) {
            return QJsonObject{
                {"chainId", m.chain}, {"forkId", m.fork}, {"nodeId", kNodeRuvId}, {"nonce", "5"}};
        };
        world.node.setResult("bgw_getMaterials", materials(c.own));
        // Started for each row, but the coin points to it just when the row gives gateway
        // materials.
        fakes::FakeJsonRpcNode gateway;
        if (c.gateway) {
            gateway.setResult("bgw_getMaterials", materials(*c.gateway));
            gateway.setResult("ruv_sendRawTransaction", kHash);
            world.request.coin.bgwUrl = gateway.baseUrl();
        }
        if (c.token) {
            // Replaces the whole coin, its bgwUrl included, so a row can have a token or a gateway
            // but not both.
            world.request.coin = coin("000000000777", "TKN", "0123456789abcdef0123");
            world.request.amountText = "2";
        }
        const SendOutcome outcome = world.send();
        // A push could go to the coin's gateway or to the own node, so both are searched. Looking
        // at one of them could miss a transaction that was sent after all.
        const bool pushed =
            !world.callsOf("ruv_sendRawTransaction").isEmpty() ||
            std::any_of(gateway.calls().begin(), gateway.calls().end(), [](const QJsonObject& call) {
                return call.value("method").toString() == "ruv_sendRawTransaction";
            });
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
            EXPECT_TRUE(pushed);
            continue;
        }
        EXPECT_EQ(outcome.status, SendOutcome::Status::Invalid);
        EXPECT_EQ(outcome.toastKey, SendToastKeys::prepareError);
        EXPECT_EQ(outcome.error, c.refusal);
        // The chain is compared while the send is prepared, so neither the password nor the
        // summary has come up by then.
        EXPECT_EQ(world.bench.password.asked, 0);
        EXPECT_TRUE(world.bench.summary.shown.isEmpty());
        EXPECT_FALSE(pushed);
    }
}

TEST_F(RuvSendTest, SecondPressWhileASendRunsStartsNothing)
{
    SendController controller(services, bench.prompts());
    // The task starts running at the call and not when it is awaited, so the controller is busy
    // from here until the task ends.
    auto first = controller.sendProcess(request);
    EXPECT_TRUE(controller.isRunning());
    // Has to be the same controller: the running state belongs to it, and another controller would
    // start a send of its own.
    EXPECT_EQ(runTask(controller.sendProcess(request)).status, SendOutcome::Status::NotStarted);
    // A task cannot be copied, so it is moved into runTask. The refused second press must not have
    // disturbed it.
    EXPECT_EQ(runTask(std::move(first)).status, SendOutcome::Status::Sent);
    EXPECT_EQ(callsOf("ruv_sendRawTransaction").size(), 1);
}

// A push without a clear answer is never "not sent": the explorer is asked for
// the transaction's own hash (SHA3-256 of the signed bytes) and the send is sent
// when it knows it, not known yet otherwise. Either way the hash is shown and the
// recipient stays filed.
TEST_F(RuvSendTest, PushWithoutAClearAnswerIsSettledByTheExplorer)
{
    // Six unclear endings with three explorers make 18 sends: six are sent, two fail and ten stay
    // not known yet.
    const struct {
        const char* name;
        // Scripts the node's answer to the push. The third entry shows that the place of the text
        // matters: as an error, "insufficient funds" refuses the send, but as a result it is just
        // something that is no hash.
        std::function<void(fakes::RpcScript&)> push;
        // The node said the nonce was taken: pushed once, the transaction was
        // refused unless the explorer knows it.
        bool refusedUnlessKnown = false;
    } ends[] = {
        {"nonce too low", [](auto& n) { n.setError("ruv_sendRawTransaction", -32010, "nonce too low"); },
         true},
        {"already known", [](auto& n) { n.setError("ruv_sendRawTransaction", -32000, "already known"); }},
        {"a result that is no hash",
         [](auto& n) { n.setResult("ruv_sendRawTransaction", "insufficient funds for gas * price"); }},
        {"64 characters that are no hash",
         [](auto& n) { n.setResult("ruv_sendRawTransaction", "0x" + QString(63, 'a') + "z"); }},
        {"neither result nor error",
         [](auto& n) { n.setRawReply("ruv_sendRawTransaction", R"({"jsonrpc":"2.0","id":1})"); }},
        {"a body that is no JSON", [](auto& n) { n.setRawReply("ruv_sendRawTransaction", "<html>"); }},
    };
    // DoesNotKnow answers no and Fails throws. The two have to end alike, since neither proves
    // that the transaction is missing for good.
    enum class Explorer { Knows, DoesNotKnow, Fails };
    for (const auto& end : ends) {
        for (const Explorer explorer : {Explorer::Knows, Explorer::DoesNotKnow, Explorer::Fails}) {
            SCOPED_TRACE(std::string(end.name) + " / explorer " + std::to_string(int(explorer)));
            RuvWorld world;
            end.push(world.node);
            QStringList asked;
            // No pause between the lookups, so the rows that ask three times take no extra time.
            world.services.lookupSpacingMs = 0;
            world.services.findRuvTransaction = [&asked, explorer](QString hash) -> QCoro::Task<bool> {
                asked.append(hash);
                if (explorer == Explorer::Fails)
                    throw std::runtime_error("the explorer answered 502");
                co_return explorer == Explorer::Knows;
            };
            const SendOutcome outcome = world.send();

            ASSERT_EQ(world.callsOf("ruv_sendRawTransaction").size(), 1);
            // Worked out from the bytes the node received. The node's answer offers no usable hash
            // in any of these endings, so the wallet has to find it in the same way.
            const QString own = ruvTransactionHash(world.lastPushed().raw);
            // The first yes ends the search. Otherwise the same hash is asked for three times, and
            // a lookup that throws counts as one of the three.
            EXPECT_EQ(asked, QStringList(explorer == Explorer::Knows ? 1 : 3, own));
            // A nonce already taken means this transaction cannot be accepted later, so without a
            // yes from the explorer it counts as refused and its recipient is not filed.
            if (end.refusedUnlessKnown && explorer != Explorer::Knows) {
                EXPECT_EQ(outcome.status, SendOutcome::Status::Failed);
                EXPECT_EQ(outcome.toastKey, SendToastKeys::transactionError);
                EXPECT_TRUE(outcome.error.contains("nonce too low")) << outcome.error.toStdString();
                EXPECT_FALSE(world.bench.addressRow("000000000001", kRecipient.mid(2)));
                EXPECT_FALSE(world.bench.overlay.showing);
                continue;
            }
            EXPECT_EQ(outcome.hash, own);
            const auto row = world.bench.addressRow("000000000001", kRecipient.mid(2));
            ASSERT_TRUE(row);
            // The address book keeps the transaction's own hash too, so the send can be looked up
            // later although the node never confirmed it.
            EXPECT_EQ(QJsonDocument::fromJson(row->body.toUtf8()).object().value("hash").toString(), own);
            ASSERT_FALSE(world.bench.overlay.toasts.isEmpty());
            const SendToast& toast = world.bench.overlay.toasts.last();
            if (explorer == Explorer::Knows) {
                EXPECT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
                EXPECT_EQ(toast.kind, SendToast::Kind::Success);
            } else {
                EXPECT_EQ(outcome.status, SendOutcome::Status::Unsettled) << outcome.error.toStdString();
                EXPECT_EQ(toast.key, SendToastKeys::transactionUnknown);
                // The hash is in the toast's detail, which is how the user gets to see it when the
                // fate is open.
                EXPECT_EQ(toast.detail, own);
            }
            EXPECT_FALSE(world.bench.overlay.showing);
        }
    }
}

// A refused push leaves the address book as it was before the send.
TEST_F(RuvSendTest, RefusedPushPutsTheAddressBookBack)
{
    ASSERT_EQ(send().status, SendOutcome::Status::Sent);
    const auto before = bench.addressRow("000000000001", kRecipient.mid(2));
    ASSERT_TRUE(before);

    node.setError("ruv_sendRawTransaction", -32010, "insufficient funds for gas * price + value");
    EXPECT_EQ(send().status, SendOutcome::Status::Failed);
    // The whole row is compared, not just that it exists. A use count left at 2, or the refused
    // transaction left in the body, would show here.
    EXPECT_EQ(bench.addressRow("000000000001", kRecipient.mid(2)), before);
}

// A send on a full disk goes out and is "Sent"; that its recipient could not be
// kept in the address book is said after it (a real small disk; needs root).
TEST_F(RuvSendTest, ASentSendWhoseAddressBookEntryIsNotWrittenSaysSo)
{
    // 512 KiB, small enough to be filled completely by the test.
    SmallTmpfs disk(512 * 1024);
    // Without the right to mount there is no full disk to test on, so the test is skipped and not
    // failed.
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    PersonalizeDb db(Network::TEST_NET, disk.path());
    runTask(db.allBalance().get()); // the file exists before the disk fills
    // The services hold a plain pointer to this local database, so no send may run on them once
    // the test body is over.
    services.personalizeDb = &db;
    disk.fill();

    const SendOutcome outcome = send();
    // The payment has been pushed and cannot be taken back, so a failed write to the address book
    // must not turn the outcome into a failure.
    EXPECT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
    EXPECT_EQ(callsOf("ruv_sendRawTransaction").size(), 1);
    ASSERT_FALSE(bench.overlay.toasts.isEmpty());
    EXPECT_EQ(bench.overlay.toasts.last().key, SendToastKeys::addressBookNotSaved);
    // Space is given back before the database is read again, so the empty result below comes from
    // the entry that was not written and not from the full disk.
    disk.free();
    EXPECT_FALSE(runTask(db.findAddress("000000000001", kRecipient.mid(2)).getSingleOrNull()));
}
