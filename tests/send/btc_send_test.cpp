// Bitcoin sends end to end through the send process against a fake data provider:
// the outputs chosen, every signature, the outputs paid and the fee the user saw.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <secp256k1.h>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "data/number_ext.h"
#include "flows/send/bitcoin_sender.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/bech32.h"
#include "ruv_web3/bitcoin/btc_errors.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "send/send_fixture.h"

using namespace send_flow;
using namespace send_test;
using fakes::Reply;
using fakes::Request;
using ruv_web3::BigInt;

namespace {

// As long as a hex transaction id, but not the id of the bytes a test pushes. An outcome that
// carries it took its hash from the provider's reply.
const QString kPushedHash = QString(64, 'b');
const QString kRecipient = "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2";

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// A legacy transaction read back from its bytes.
struct ParsedTx {
    // One spent output: the id and index that point at it, the script that unlocks it and the
    // sequence number, in the order they stand in the bytes.
    struct In {
        QByteArray txid; // wire order
        quint32 vout = 0;
        QByteArray scriptSig;
        quint32 sequence = 0;
    };
    struct Out {
        qint64 value = 0;
        QByteArray script;
    };
    quint32 version = 0;
    QList<In> inputs;
    QList<Out> outputs;
    quint32 lockTime = 0;

    // Walks the bytes once from front to back in the legacy layout: version, inputs, outputs, lock
    // time. The checks are EXPECT because the fatal ASSERT macros of gtest need a function
    // returning void, and this one returns the transaction.
    static ParsedTx parse(const QByteArray& raw)
    {
        ParsedTx tx;
        int at = 0;
        // Hands out the next n bytes and moves the shared cursor past them, so the order of the
        // calls below is the order of the fields. The part is a copy, which lives long enough for
        // the integer reads that take its constData() in the same expression.
        auto take = [&](int n) {
            EXPECT_LE(at + n, raw.size());
            const QByteArray part = raw.mid(at, n);
            at += n;
            return part;
        };
        auto u32 = [&] { return qFromLittleEndian<quint32>(take(4).constData()); };
        // Counts and script lengths below 0xfd fit in one byte; from 0xfd on, the first byte
        // announces a longer number, which is not read here. A key-hash scriptSig of about 107
        // bytes and twenty inputs stay well under that.
        auto varint = [&]() -> qint64 {
            const quint8 first = static_cast<quint8>(take(1).at(0));
            EXPECT_LT(first, 0xfd) << "small transactions only";
            return first;
        };
        tx.version = u32();
        // The count is read once, in the loop's initialiser. A call to varint() in the condition
        // would eat a byte of the inputs on each turn.
        for (qint64 i = 0, n = varint(); i < n; ++i) {
            In in;
            in.txid = take(32);
            in.vout = u32();
            in.scriptSig = take(static_cast<int>(varint()));
            in.sequence = u32();
            tx.inputs.append(in);
        }
        for (qint64 i = 0, n = varint(); i < n; ++i) {
            Out out;
            out.value = qFromLittleEndian<qint64>(take(8).constData());
            out.script = take(static_cast<int>(varint()));
            tx.outputs.append(out);
        }
        tx.lockTime = u32();
        // The cursor must end exactly at the last byte, so bytes left over after the lock time
        // fail the test as well.
        EXPECT_EQ(at, raw.size());
        return tx;
    }

    // What input `index` signs (SIGHASH_ALL): the spent script in its place, the
    // other scripts empty, the hash type appended.
    QByteArray preimage(int index, const QByteArray& spentScript) const
    {
        // Writes the fields back in the order parse() reads them. Counts and script lengths are
        // written as single bytes, under the same limit of 0xfc that parse() checks.
        QByteArray bytes;
        auto u32 = [&](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            bytes.append(b, 4);
        };
        u32(version);
        bytes.append(char(inputs.size()));
        for (int i = 0; i < inputs.size(); ++i) {
            bytes.append(inputs[i].txid);
            u32(inputs[i].vout);
            // The scriptSig cannot sign itself, so it is left out everywhere, and the input being
            // signed shows the script of the output it spends. The message therefore differs per
            // input, and a signature made for input 0 does not verify for input 1.
            const QByteArray script = i == index ? spentScript : QByteArray();
            bytes.append(char(script.size()));
            bytes.append(script);
            u32(inputs[i].sequence);
        }
        bytes.append(char(outputs.size()));
        for (const Out& out : outputs) {
            char v[8];
            qToLittleEndian(out.value, v);
            bytes.append(v, 8);
            bytes.append(char(out.script.size()));
            bytes.append(out.script);
        }
        u32(lockTime);
        // The hash type takes four little-endian bytes here, while the scriptSig carries it as the
        // single byte 01 behind the signature.
        u32(1);
        return bytes;
    }
};

// The scriptSig <DER + 01> <compressed key> verifies over the preimage with
// libsecp256k1, for the key the spent script locks to.
void expectSignatureVerifies(const QByteArray& scriptSig, const QByteArray& preimage)
{
    // Created at the first call and shared by the later ones, since building a context is costly
    // compared with a check.
    static secp256k1_context* context = secp256k1_context_create(SECP256K1_CONTEXT_VERIFY);
    // The first push counts the signature and its hash type byte. With a DER signature of 71 bytes
    // it is 72: the DER is bytes 1 to 71, the 01 is byte 72, byte 73 is the length of the key, and
    // the key starts at 74, which is 2 + 72.
    const int sigPush = static_cast<quint8>(scriptSig.at(0));
    const QByteArray der = scriptSig.mid(1, sigPush - 1);
    EXPECT_EQ(scriptSig.at(sigPush), '\x01');
    const QByteArray key = scriptSig.mid(2 + sigPush);
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with
    // its other checks and is still marked as failed.
    ASSERT_EQ(key.size(), 33);
    secp256k1_ecdsa_signature signature;
    ASSERT_EQ(secp256k1_ecdsa_signature_parse_der(context, &signature,
                                                  reinterpret_cast<const unsigned char*>(der.constData()),
                                                  static_cast<size_t>(der.size())),
              1);
    secp256k1_pubkey pubkey;
    ASSERT_EQ(secp256k1_ec_pubkey_parse(context, &pubkey,
                                        reinterpret_cast<const unsigned char*>(key.constData()),
                                        static_cast<size_t>(key.size())),
              1);
    // Bitcoin signs the double SHA-256 of the preimage. The library also accepts just the lower of
    // the two possible S values, so a signature with a high S fails here even if it is
    // mathematically valid.
    const QByteArray hash = sha256(sha256(preimage));
    EXPECT_EQ(secp256k1_ecdsa_verify(context, &signature,
                                     reinterpret_cast<const unsigned char*>(hash.constData()), &pubkey),
              1);
}

QByteArray p2pkhScript(const QByteArray& keyHash)
{
    // The byte 14 pushes exactly 20 bytes, so keyHash must have that length. The whole script is
    // then 25 bytes, the size relayMinimum() looks for.
    return QByteArray::fromHex("76a914") + keyHash + QByteArray::fromHex("88ac");
}

QByteArray keyHashOf(const QString& base58Address)
{
    // Drops the version byte in front of the hash. It is not looked at, so this helper does not
    // tell a main network address from one of the test network.
    return btc::Base58Check::base58ToBytes(base58Address).mid(1);
}

// An unspent output as a test writes it down: the id in display order, the reverse of the wire
// order in ParsedTx, and the value in satoshi.
struct Output {
    QString txid;
    qint64 value;
};

// A complete sender with its own fake provider, keys, databases and prompts. It is kept apart from
// the gtest fixture so that tests driven by a table can build a fresh one per case. Its callbacks
// capture this, so an instance must stay where it was built.
struct BtcWorld {
    BtcWorld()
    {
        // The network and the API list are set through free functions rather than on this object.
        // A test that builds a world inside its loop thereby loads the address of that world's
        // server after the one of the fixture.
        setNetwork(Network::MAIN_NET);
        btc::setNeedPrint(false);
        const QJsonObject asset{
            {"bitcoin", QJsonObject{{"providerApi", provider.baseUrl()}, {"feeApi", provider.baseUrl()}}}};
        loadApiListFromJson(QJsonDocument(asset).toJson(), Network::MAIN_NET);
        myAddress = keystore.getBitcoin(true);
        // Keeps the decoded bytes before it answers, so a push that is then rejected still counts
        // in pushes. It reads pushReply when the request arrives, which lets a test change the
        // reply after construction.
        provider.on("/v1/btc/main/txs/push", [this](const Request& request) {
            pushes.append(ruv_web3::hexDecode(request.json().value("tx").toString()));
            return pushReply;
        });
        pushReply = Reply::json(QJsonObject{{"tx", QJsonObject{{"hash", kPushedHash}}}}, 201);
        // Together 243000 satoshi, the balance set below. The values are out of order on purpose
        // of the choice: the largest, 200000, stands fourth, so taking outputs as listed would
        // spend others first.
        serveOutputs({{QString(63, '0') + "1", 5000},
                      {QString(63, '0') + "2", 30000},
                      {QString(63, '0') + "3", 1000},
                      {QString(63, '0') + "4", 200000},
                      {QString(63, '0') + "5", 7000}});

        bench.password.answer = kPassword;
        // Reading and pushing go through the real BitcoinProvider and over HTTP to the fake
        // server, so its parsing and error handling are part of what is tested.
        services.readUnspents = [this](QString address) { return bitcoin.getUnspents(address); };
        services.pushBitcoin = [this](QByteArray raw) { return bitcoin.pushRawTransaction(raw); };
        services.personalizeDb = &bench.personalizeDb;
        services.memoryDb = &bench.memoryDb;
        services.network = Network::MAIN_NET;
        request.networkCoin = coin("020000000003", "BTC");
        request.coin = request.networkCoin;
        request.keystore = keystore;
        request.recipientText = kRecipient;
        // 150000 satoshi, which the output of 200000 covers alone with 50000 left for fee and
        // change.
        request.amountText = "0.0015";
        // The third argument is the rate in satoshi per byte; the cases below put their own rate
        // there.
        request.selectedFee = FeeEstimateInfo(3600, "wallet_send_fee_normal", 20, 0, 8);
        request.coinBalance = BigInt(243000);
        request.networkCoinBalance = BigInt(243000);
        request.locale = QLocale::c();
    }

    void serveOutputs(const QList<Output>& outputs, int status = 200)
    {
        // Each output is locked to myAddress, so the sender's key can unlock it. The reply is
        // built now and captured by value: after a change of myAddress the path and scripts served
        // here are still the old ones.
        QJsonArray refs;
        for (const Output& output : outputs)
            refs.append(QJsonObject{{"tx_hash", output.txid},
                                    {"tx_output_n", 1},
                                    {"value", output.value},
                                    {"script", ruv_web3::hexEncode(p2pkhScript(keyHashOf(myAddress)))}});
        const Reply reply = Reply::json(QJsonObject{{"address", myAddress}, {"txrefs", refs}}, status);
        provider.on("/v1/btc/main/addrs/" + myAddress, [reply](const Request&) { return reply; });
    }

    SendOutcome send()
    {
        // A new controller for each send, so nothing carries over inside it from an earlier one.
        // The request is read as it stands now, after whatever the test changed in it.
        SendController controller(services, bench.prompts());
        return runTask(controller.sendProcess(request));
    }

    // Signs with another key: its own address, outputs handed over without the provider.
    void useKey(int n, const QList<Output>& outputs)
    {
        // The order matters: the keystore comes from the key, the address from the keystore, and
        // the scripts below from the address. Changing one of them alone would give outputs that
        // this key cannot unlock.
        key = privateKey(n);
        keystore = makeKeystore(key);
        request.keystore = keystore;
        myAddress = keystore.getBitcoin(true);
        QList<btc::BTCTxUnspent> list;
        qint64 total = 0;
        for (const Output& output : outputs) {
            btc::BTCTxUnspent unspent;
            unspent.txHash = output.txid;
            unspent.txOutputN = 0;
            unspent.value = output.value;
            unspent.script = ruv_web3::hexEncode(p2pkhScript(keyHashOf(myAddress)));
            list.append(unspent);
            total += output.value;
        }
        // The list is captured by value because the parameter is gone by the time of the send. It
        // lives in the closure, which the coroutine reads from, so services must keep this
        // function until the task has ended. Pushes still go to the fake provider.
        services.readUnspents = [list](QString) -> QCoro::Task<QList<btc::BTCTxUnspent>> { co_return list; };
        request.coinBalance = BigInt(total);
        request.networkCoinBalance = BigInt(total);
    }

    fakes::FakeHttpServer provider;
    // Members are initialised before the constructor body loads the API list, so this gets a
    // function to fetch the endpoints with instead of the endpoints themselves.
    btc::BitcoinProvider bitcoin{&btc::loadedEndpoints};
    Reply pushReply;
    // The raw signed transactions in the order they were pushed, rejected ones included.
    QList<QByteArray> pushes;
    SendBench bench;
    // Must stay declared before keystore: members are initialised in the order of declaration, and
    // the keystore's initialiser reads the key.
    QByteArray key = privateKey(9);
    ruv_keystore::Keystore keystore = makeKeystore(key);
    QString myAddress;
    SendChainServices services;
    SendRequest request;
};

// Inheriting the world lets a test use its members directly. The fixture's world exists even in
// tests that build more of them in a loop.
class BtcSendTest : public ::testing::Test, public BtcWorld {};

} // namespace

// Checks the pushed bytes rather than what the sender reports: each input is matched to the output
// it spends, its signature is verified on its own, and the fee is worked out again from the
// values.
TEST_F(BtcSendTest, PaysAmountChangeAndExactlyTheFeeShown)
{
    struct Case {
        QString amount;
        QStringList spent; // txids in spending order
    };
    // 210000 satoshi is more than the largest output holds, so the second largest joins it: 230000
    // in all, with 20000 left for fee and change.
    const Case cases[] = {
        {"0.0015", {QString(63, '0') + "4"}},
        {"0.0021", {QString(63, '0') + "4", QString(63, '0') + "2"}}, // largest first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        BtcWorld world;
        world.request.amountText = c.amount;
        const SendOutcome outcome = world.send();
        ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
        EXPECT_EQ(outcome.hash, kPushedHash);
        ASSERT_EQ(world.pushes.size(), 1);

        const ParsedTx tx = ParsedTx::parse(world.pushes.first());
        const QByteArray myHash = keyHashOf(world.myAddress);
        // Fatal, because the loop below uses the same index for c.spent.
        ASSERT_EQ(tx.inputs.size(), c.spent.size());
        qint64 inputTotal = 0;
        for (int i = 0; i < tx.inputs.size(); ++i) {
            QByteArray shown = tx.inputs[i].txid;
            // The wire holds the id with its bytes reversed; turning them round gives the form
            // that serveOutputs() handed out.
            std::reverse(shown.begin(), shown.end());
            EXPECT_EQ(ruv_web3::hexEncode(shown), c.spent[i]);
            expectSignatureVerifies(tx.inputs[i].scriptSig, tx.preimage(i, p2pkhScript(myHash)));
            // The check above proves that the signature fits the key inside the scriptSig. This
            // one proves that the key is the sender's.
            EXPECT_EQ(tx.inputs[i].scriptSig.right(33),
                      ruv_web3::ECKeyPair(world.key).compressedPublicKeyBytes());
            inputTotal += c.spent[i].endsWith('4') ? 200000 : 30000;
        }

        const BigInt amount = ValueConverter::decimalStringToBigInt(c.amount, 8, QLocale::c());
        ASSERT_EQ(tx.outputs.size(), 2);
        EXPECT_EQ(tx.outputs[0].value, amount);
        EXPECT_EQ(tx.outputs[0].script, p2pkhScript(keyHashOf(kRecipient)));
        EXPECT_EQ(tx.outputs[1].script, p2pkhScript(myHash)); // change back home

        // The fee paid is the fee the summary showed, to the satoshi.
        const BigInt shownFee =
            ValueConverter::decimalStringToBigInt(world.bench.summary.shown.first().fee, 8, QLocale::c());
        // A transaction does not state its fee; it is what the inputs hold beyond the outputs. The
        // check after it rules out that both sides agree on zero.
        EXPECT_EQ(BigInt(inputTotal - tx.outputs[0].value - tx.outputs[1].value), shownFee);
        EXPECT_GT(shownFee, 0);
        EXPECT_EQ(world.bench.summary.shown.first().amount, c.amount);

        // A sent transfer leaves a row for its recipient, used once, with the hash of the
        // transaction in its body.
        const auto row = world.bench.addressRow("020000000003", kRecipient);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->useCount, 1);
        EXPECT_EQ(QJsonDocument::fromJson(row->body.toUtf8()).object().value("hash").toString(), kPushedHash);
        EXPECT_FALSE(world.bench.overlay.showing);
    }
}

TEST_F(BtcSendTest, CapitalBech32RecipientIsPaidAsItsLowerCaseForm)
{
    // Bech32 may be written wholly in capitals, as QR codes often do, but not in mixed case. The
    // address is the same one in either form.
    request.recipientText = "BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4";
    const SendOutcome outcome = send();
    ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
    EXPECT_EQ(bench.summary.shown.first().to, "bc7ds232y7avnbmao0w8f2madjrot0d0ny3ho3h1i7");
    const ParsedTx tx = ParsedTx::parse(pushes.first());
    // Witness version 0 followed by a push of 20 bytes, the key hash. The script holds no text, so
    // the case of the address cannot show in it.
    EXPECT_EQ(tx.outputs[0].script, QByteArray::fromHex("0014751e76e8199196d454941c45d1b3a323f1433bd6"));
    EXPECT_TRUE(bench.addressRow("020000000003", "bc7ds232y7avnbmao0w8f2madjrot0d0ny3ho3h1i7"));
}

TEST_F(BtcSendTest, FailuresPushNothingAndFileNothing)
{
    struct Case {
        const char* name;
        std::function<void(BtcWorld&)> arrange;
        SendOutcome::Status status;
        QString toastKey;
        QString detail;
        bool pushed;
    };
    using S = SendOutcome::Status;
    // In the third case the amount is 240000 of 243000 satoshi. The 3000 left over pay for 150
    // bytes at 20 satoshi per byte, far less than a transaction with five inputs takes.
    const Case cases[] = {
        {"outputs unreadable", [](BtcWorld& w) { w.serveOutputs({}, 500); }, S::CloseSheet,
         SendToastKeys::apiNotResponding, "", false},
        {"recipient of the test network",
         [](BtcWorld& w) { w.request.recipientText = "mipcBbFg9gMiCh81Kj8tqqdgoZub1ZJRfn"; }, S::Invalid,
         SendToastKeys::invalidRecipient, "", false},
        {"outputs below amount + fee", [](BtcWorld& w) { w.request.amountText = "0.0024"; }, S::Invalid,
         SendToastKeys::insufficientBalance, "unspent balances is low.", false},
        {"rate below the minimum relay fee",
         [](BtcWorld& w) {
             w.request.selectedFee = FeeEstimateInfo(3600, "wallet_send_fee_normal", 0, 0, 8);
         },
         S::Invalid, SendToastKeys::prepareError,
         "a fee rate of 0 sat/byte is below the minimum relay fee of 1 sat/byte.", false},
        {"push rejected",
         [](BtcWorld& w) {
             // The expected detail is the body as the provider sent it, then a space and the
             // status in brackets.
             w.pushReply.status = 400;
             w.pushReply.body = R"({"error": "bad tx"})";
         },
         S::Failed, SendToastKeys::transactionError, R"({"error": "bad tx"} (400))", true},
        // Pushed once, the transaction cannot be what spent its inputs: a refusal,
        // never "may have been sent".
        {"push refused, its input already spent",
         [](BtcWorld& w) {
             w.pushReply.status = 400;
             w.pushReply.body = R"({"error": "input 0 is already spent"})";
         },
         S::Failed, SendToastKeys::transactionError, R"({"error": "input 0 is already spent"} (400))", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BtcWorld world;
        // Runs after the world's constructor and before the send, so it overrides the defaults
        // that would otherwise lead to a sent transfer.
        c.arrange(world);
        const SendOutcome outcome = world.send();
        EXPECT_EQ(outcome.status, c.status) << outcome.error.toStdString();
        EXPECT_EQ(outcome.toastKey, c.toastKey);
        EXPECT_EQ(outcome.error, c.detail);
        // A rejected transaction did reach the provider and counts as one push; the cases refused
        // earlier must show none.
        EXPECT_EQ(world.pushes.size(), c.pushed ? 1 : 0);
        EXPECT_FALSE(world.bench.addressRow("020000000003", world.request.recipientText));
        EXPECT_FALSE(world.bench.overlay.showing);
    }
}

// The least each kind of locking script may carry for nodes to relay it (the
// default dust relay fee of 3 sat/vB): key hash, script hash, witness key hash,
// witness script hash.
qint64 relayMinimum(const QByteArray& script)
{
    // Each minimum is 3 times the size of the output plus that of the input that later spends it.
    // For a key hash that is 3 * (34 + 148) = 546, for a script hash 3 * (32 + 148) = 540. Witness
    // inputs count 67, which gives 3 * (31 + 67) = 294 and 3 * (43 + 67) = 330.
    if (script.size() == 25 && script.startsWith(QByteArray::fromHex("76a914")))
        return 546;
    if (script.size() == 23 && script.startsWith(QByteArray::fromHex("a914")))
        return 540;
    if (script.size() == 22 && script.startsWith(QByteArray::fromHex("0014")))
        return 294;
    if (script.size() == 34 && script.startsWith(QByteArray::fromHex("0020")))
        return 330;
    // An unknown script fails the test here; the 0 keeps the caller's comparison from reporting
    // the same output a second time.
    ADD_FAILURE() << "unexpected script " << script.toHex().toStdString();
    return 0;
}

// Nothing below the dust threshold of its output is ever signed: an amount below
// the recipient's is refused before the summary, a change below the sender's goes
// to the fee; the pushed transaction is decoded and the fee paid is the fee shown.
TEST_F(BtcSendTest, NoOutputBelowItsDustThresholdAndTheFeeStaysExact)
{
    const QString p2pkh = kRecipient;
    const QString p2sh = "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy";
    const QString p2wpkh = "bc7ds232y7avnbmao0w8f2madjrot0d0ny3ho3h1i7";
    const QString p2wsh = "bc1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3qccfmv3";
    // A minimum above 0 marks a case that must be refused, and its outputs and fee are then not
    // looked at.
    struct Case {
        QString name;
        QString recipient;
        qint64 amount;
        qint64 rate;                 // satoshi per byte
        std::optional<qint64> input; // one output of this value; the usual five without
        qint64 minimum;              // refused with this minimum; 0: sent
        int outputs;
        std::optional<qint64> fee; // the fee when it is known in advance
    };
    const qint64 amount = 100000;
    // The sizes are 10 fixed bytes, 148 for an input and 34 for a key-hash output: 192 with one
    // output, 226 with two. With 100771 satoshi in, the fee of 226 would leave 545 as change, so
    // the fee becomes 771. One satoshi more leaves 546, which is paid out as change.
    const QList<Case> cases = {
        // The amount against each recipient type: 1 and 545 satoshi, and 546.
        {"P2PKH 1", p2pkh, 1, 20, {}, 546, 0, {}},
        {"P2PKH 545", p2pkh, 545, 20, {}, 546, 0, {}},
        {"P2PKH 546", p2pkh, 546, 20, {}, 0, 2, {}},
        {"P2SH 1", p2sh, 1, 20, {}, 540, 0, {}},
        {"P2SH 545", p2sh, 545, 20, {}, 0, 2, {}},
        {"P2SH 546", p2sh, 546, 20, {}, 0, 2, {}},
        {"P2WPKH 1", p2wpkh, 1, 20, {}, 294, 0, {}},
        {"P2WPKH 545", p2wpkh, 545, 20, {}, 0, 2, {}},
        {"P2WPKH 546", p2wpkh, 546, 20, {}, 0, 2, {}},
        {"P2WSH 1", p2wsh, 1, 20, {}, 330, 0, {}},
        {"P2WSH 545", p2wsh, 545, 20, {}, 0, 2, {}},
        {"P2WSH 546", p2wsh, 546, 20, {}, 0, 2, {}},
        // The change back to the sender's key-hash address (546 at least), at
        // 1 sat/B on the longest form with change (226 bytes) or without (192).
        {"no change", p2pkh, amount, 1, amount + 192, 0, 1, 192},
        {"change 0", p2pkh, amount, 1, amount + 226, 0, 1, 226},
        {"change 1", p2pkh, amount, 1, amount + 226 + 1, 0, 1, 227},
        {"change 545", p2pkh, amount, 1, amount + 226 + 545, 0, 1, 771},
        {"change 546", p2pkh, amount, 1, amount + 226 + 546, 0, 2, 226},
        // At 20 sat/B: about 300 satoshi over the fee with change goes to the fee;
        // 4000 over the amount pays one output's size (192 bytes), not two (226).
        {"change dust after the fee", p2pkh, amount, 20, amount + 226 * 20 + 300, 0, 1, 226 * 20 + 300},
        {"no room for change", p2pkh, amount, 20, amount + 4000, 0, 1, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        BtcWorld world;
        world.request.recipientText = c.recipient;
        // An exact fraction, so that 546 satoshi become 0.00000546 without the rounding of a
        // floating-point number.
        world.request.amountText = formatExactDecimal(BigRational(c.amount, 100000000));
        world.request.selectedFee = FeeEstimateInfo(3600, "wallet_send_fee_normal", c.rate, 0, 8);
        qint64 inputTotal = 243000;
        if (c.input) {
            // The single output replaces the usual five, and both balances follow it, so that the
            // request agrees with what the provider lists.
            world.serveOutputs({{QString(63, '0') + "9", *c.input}});
            inputTotal = *c.input;
            world.request.coinBalance = BigInt(*c.input);
            world.request.networkCoinBalance = BigInt(*c.input);
        }
        const SendOutcome outcome = world.send();
        if (c.minimum > 0) {
            EXPECT_EQ(outcome.status, SendOutcome::Status::Invalid);
            EXPECT_EQ(outcome.toastKey, SendToastKeys::amountBelowDust);
            // The user is told the minimum that applies to this type of recipient, in BTC. The
            // summary must not have been shown by then.
            EXPECT_EQ(outcome.error, formatExactDecimal(BigRational(c.minimum, 100000000)) + " BTC");
            EXPECT_TRUE(world.bench.summary.shown.isEmpty());
            EXPECT_TRUE(world.pushes.isEmpty());
            continue;
        }
        ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
        ASSERT_EQ(world.pushes.size(), 1);
        const ParsedTx tx = ParsedTx::parse(world.pushes.first());
        ASSERT_EQ(tx.outputs.size(), c.outputs);
        EXPECT_EQ(tx.outputs[0].value, c.amount);
        qint64 outputTotal = 0;
        for (const ParsedTx::Out& out : tx.outputs) {
            EXPECT_GE(out.value, relayMinimum(out.script));
            outputTotal += out.value;
        }
        if (tx.outputs.size() == 2)
            EXPECT_EQ(tx.outputs[1].script, p2pkhScript(keyHashOf(world.myAddress)));
        qint64 spent = 0;
        if (c.input) {
            spent = inputTotal;
        } else {
            // The id is in wire order, so its first byte is the last pair of digits in the display
            // form: 04 marks the output of 200000. The other one taken can be counted as 30000,
            // since the choice goes from the largest down.
            for (const ParsedTx::In& in : tx.inputs)
                spent += in.txid.at(0) == '\x04' ? 200000 : 30000; // the largest ones
        }
        const BigInt shownFee =
            ValueConverter::decimalStringToBigInt(world.bench.summary.shown.first().fee, 8, QLocale::c());
        EXPECT_EQ(BigInt(spent - outputTotal), shownFee);
        if (c.fee)
            EXPECT_EQ(shownFee, BigInt(*c.fee));
    }
}

// Calls the step that builds, signs and pushes directly, with amount, fee and outputs fixed by
// hand. The planning in front of it would never hand over some of these, so this shows that the
// step refuses them by itself.
TEST_F(BtcSendTest, ChangeOnlyWhenAboveZeroAndNeverDust)
{
    const RawTransactionUtil util(services);
    const ruv_web3::ECKeyPair pair(key);
    btc::BTCTxUnspent output;
    output.txHash = QString(63, '0') + "7";
    output.txOutputN = 0;
    output.value = 5000;
    output.script = ruv_web3::hexEncode(p2pkhScript(keyHashOf(myAddress)));
    // The reason for a refusal. DustChange and Underpaid raise the same exception type but are
    // kept apart to name the rule that each case breaks.
    enum class Refusal { None, Funds, DustChange, DustAmount, Underpaid };
    struct Case {
        qint64 amount, fee;
        int outputs;
        Refusal refusal;
    };
    // The one output holds 5000. 4001 + 1000 is 5001, one more than there is; 3455 + 1000 leaves
    // 545, one below the limit; 3454 + 1000 leaves 546 and passes.
    const Case cases[] = {
        {4000, 1000, 1, Refusal::None},       // change exactly 0
        {3000, 1000, 2, Refusal::None},       // change 1000
        {3454, 1000, 2, Refusal::None},       // change 546
        {4001, 1000, 0, Refusal::Funds},      // the fee would not be paid in full
        {3455, 1000, 0, Refusal::DustChange}, // change 545: the plan leaves it to the fee
        {545, 1000, 0, Refusal::DustAmount},  // below the recipient's 546
        {4900, 100, 0, Refusal::Underpaid},   // 1 sat/B on about 191 bytes is more than 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // These cases share the fixture's world, so the pushes of the case before must go first.
        pushes.clear();
        auto send = [&] {
            // The fee and the rate of 1 satoshi per byte are separate arguments, which is what
            // lets a case pass a fee too small for its rate.
            return runTask(util.sendBtcTransaction(request.coin, c.fee, 1, pair, keystore, kRecipient,
                                                   BigInt(c.amount), QList<btc::BTCTxUnspent>{output}));
        };
        switch (c.refusal) {
        case Refusal::Funds:
            EXPECT_THROW(send(), InsufficientFunds);
            break;
        case Refusal::DustChange:
        case Refusal::Underpaid:
            EXPECT_THROW(send(), btc::TransactionBuildException);
            break;
        case Refusal::DustAmount:
            EXPECT_THROW(send(), AmountBelowDust);
            break;
        case Refusal::None:
            send();
            break;
        }
        if (c.refusal != Refusal::None) {
            EXPECT_TRUE(pushes.isEmpty());
            continue;
        }
        ASSERT_EQ(pushes.size(), 1);
        const ParsedTx tx = ParsedTx::parse(pushes.first());
        ASSERT_EQ(tx.outputs.size(), c.outputs);
        qint64 paid = 0;
        for (const auto& out : tx.outputs)
            paid += out.value;
        // Holds with and without change: what the outputs do not pay out is exactly the fee that
        // was asked for.
        EXPECT_EQ(5000 - paid, c.fee);
    }
}

TEST(BtcChoice, LargestFirstUntilAmountAndFeeAreCovered)
{
    // Just the value is filled in; the choice is tested without ids, scripts or keys.
    auto outputs = [](std::initializer_list<qint64> values) {
        QList<btc::BTCTxUnspent> list;
        for (qint64 v : values) {
            btc::BTCTxUnspent u;
            u.value = v;
            list.append(u);
        }
        return list;
    };
    auto valuesOf = [](const QList<btc::BTCTxUnspent>& list) {
        QList<qint64> values;
        for (const auto& u : list)
            values.append(u.value());
        return values;
    };
    EXPECT_EQ(valuesOf(BitcoinSender::chooseUnspents(outputs({1000, 5000, 3000}), 2000, 10)),
              QList<qint64>{5000});
    // With nothing to pay and no rate, no output is taken at all.
    EXPECT_EQ(valuesOf(BitcoinSender::chooseUnspents(outputs({1000, 5000, 3000}), 0, 0)), QList<qint64>{});
    // 5000 + 3000 leaves 1000 over the amount, which at a rate of 10 pays for 100 bytes. Two
    // inputs take more than that, so the third output is added.
    EXPECT_EQ(valuesOf(BitcoinSender::chooseUnspents(outputs({1000, 5000, 3000}), 7000, 10)),
              (QList<qint64>{5000, 3000, 1000}));
    EXPECT_EQ(valuesOf(BitcoinSender::chooseUnspents(outputs({1000, 5000, 3000}), 9000, 10)),
              (QList<qint64>{5000, 3000, 1000})); // all, and the send then refuses
}

// Whatever the lengths of its signatures (each key signs differently), a transfer
// pays at least its rate on the size of what is pushed, and the fee the sheet
// quoted is the fee the send pays.
TEST(BtcSizing, TheFeePaysTheSignedSizeAndTheQuoteIsTheSend)
{
    // Never reset, so each of the 60 combinations of rate and count signs with a key of its own. A
    // DER signature varies by a byte or more with its numbers, and the size of the transaction
    // varies with it.
    int keyNumber = 100;
    for (const qint64 rate : {1, 2, 10}) {
        for (int count = 1; count <= 20; ++count) {
            SCOPED_TRACE(QStringLiteral("rate %1, %2 inputs").arg(rate).arg(count).toStdString());
            BtcWorld world;
            QList<Output> outputs;
            // The number is padded with zeros to 64 digits, which makes each id distinct and valid
            // as hex.
            for (int i = 0; i < count; ++i)
                outputs.append({QStringLiteral("%1").arg(i + 1, 64, 10, QLatin1Char('0')), 100000});
            world.useKey(keyNumber++, outputs);
            // One output less than all cannot pay the amount.
            const qint64 amount = (count - 1) * 100000 + 1000;
            world.request.amountText = formatExactDecimal(BigRational(amount, 100000000));
            world.request.selectedFee = FeeEstimateInfo(3600, "wallet_send_fee_normal", rate, 0, 8);

            SendController quoting(world.services, world.bench.prompts());
            const FeeQuote quote = runTask(quoting.quoteFee(world.request));
            ASSERT_TRUE(quote.ready) << quote.refusal.error.toStdString();
            // Passes the quoted gas on to the send, so that quote and payment are compared for the
            // same request.
            world.request.shownGas = quote.gas;
            const SendOutcome outcome = world.send();
            ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();

            ASSERT_EQ(world.pushes.size(), 1);
            const QByteArray pushed = world.pushes.first();
            const ParsedTx tx = ParsedTx::parse(pushed);
            ASSERT_EQ(tx.inputs.size(), count);
            qint64 paid = count * 100000;
            for (const ParsedTx::Out& out : tx.outputs)
                paid -= out.value;
            // Measured on the bytes really pushed, with signatures in place. The fee may exceed
            // the rate, as when a signature turns out shorter than planned, but must not fall
            // below it.
            EXPECT_GE(paid, rate * pushed.size());
            EXPECT_EQ(BigInt(paid), quote.totalFee);
        }
    }
}

// The choice rule counts fewer bytes per input than a signed input takes: when
// its outputs do not pay the real fee, the next one is taken; only a balance that
// cannot pay at all is refused.
TEST_F(BtcSendTest, TakesTheNextOutputUntilTheRealFeeIsPaid)
{
    // Twenty equal outputs of 8200, 164000 in all, so the number of inputs depends on the fee and
    // not on which outputs are picked.
    QList<Output> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append({QStringLiteral("%1").arg(i + 1, 64, 10, QLatin1Char('0')), 8200});
    // Thirteen outputs hold 106600, which is 6518 over 100082. Thirteen inputs and one output take
    // about 1968 bytes, or 7872 at rate 4, so a fourteenth is needed. For 160000 even all twenty
    // leave just 4000, enough for 1000 bytes where about 3000 are needed.
    const struct {
        QString amount;
        int inputs; // 0: refused
    } cases[] = {{"0.00100082", 14}, {"0.0016", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        BtcWorld world;
        world.useKey(9, twenty);
        world.request.amountText = c.amount;
        world.request.selectedFee = FeeEstimateInfo(3600, "wallet_send_fee_normal", 4, 0, 8);
        const SendOutcome outcome = world.send();
        if (c.inputs == 0) {
            EXPECT_EQ(outcome.status, SendOutcome::Status::Invalid);
            EXPECT_EQ(outcome.toastKey, SendToastKeys::insufficientBalance);
            EXPECT_TRUE(world.pushes.isEmpty());
            continue;
        }
        ASSERT_EQ(outcome.status, SendOutcome::Status::Sent) << outcome.error.toStdString();
        ASSERT_EQ(world.pushes.size(), 1);
        EXPECT_EQ(ParsedTx::parse(world.pushes.first()).inputs.size(), c.inputs);
    }
    QList<btc::BTCTxUnspent> listed;
    for (const Output& output : twenty) {
        btc::BTCTxUnspent unspent;
        unspent.value = output.value;
        listed.append(unspent);
    }
    // The counterpart to the 14 above: with the same values and rate the rule stops at 13, so the
    // extra input comes from the send and not from the rule.
    EXPECT_EQ(BitcoinSender::chooseUnspents(listed, 100082, 4).size(), 13); // what the rule alone takes
}

// A push without a clear answer is never "not sent": the provider is asked for
// the transaction's own id (double SHA-256 of the signed bytes, display order)
// and the send is sent when it knows it, not known yet otherwise.
TEST_F(BtcSendTest, PushWithoutAClearAnswerIsSettledByTheProvider)
{
    // Each end changes how the push is answered and is run twice, once with a provider that knows
    // the transaction and once with one that does not.
    const struct {
        const char* name;
        std::function<void(BtcWorld&)> push;
        // The provider said the inputs were spent: pushed once, the transaction
        // was refused unless the provider knows it.
        bool refusedUnlessKnown = false;
    } ends[] = {
        {"server error",
         [](BtcWorld& w) {
             w.pushReply = Reply::json(QJsonObject{{"error", "busy"}}, 500);
         }},
        {"inputs already spent",
         [](BtcWorld& w) {
             w.pushReply = Reply::json(
                 QJsonObject{{"error", "Error validating transaction: output already been spent."}}, 400);
         },
         true},
        {"accepted without a hash",
         [](BtcWorld& w) {
             // The status reports success, but tx is a number and not an object, so there is no
             // hash to read from it.
             w.pushReply = Reply::json(QJsonObject{{"tx", 1}}, 201);
         }},
        {"an error text of 64 characters",
         [](BtcWorld& w) {
             // The text is padded to the length of a transaction id, so a test of length alone
             // would take it for a hash. This function replaces the call to the provider and must
             // record the bytes itself.
             w.services.pushBitcoin = [&w](QByteArray raw) -> QCoro::Task<QString> {
                 w.pushes.append(raw);
                 co_return QStringLiteral("API not responding. reason : ")
                     .leftJustified(64, QLatin1Char('.'));
             };
         }},
    };
    for (const auto& end : ends) {
        for (const bool known : {true, false}) {
            SCOPED_TRACE(std::string(end.name) + (known ? " / known" : " / not known"));
            BtcWorld world;
            end.push(world);
            QStringList asked;
            // No wait between lookups, as the runs where the transaction stays unknown ask three
            // times.
            world.services.lookupSpacingMs = 0;
            world.services.findBitcoinTransaction = [&asked, known](QString hash) -> QCoro::Task<bool> {
                asked.append(hash);
                co_return known;
            };
            const SendOutcome outcome = world.send();

            ASSERT_EQ(world.pushes.size(), 1);
            const QString own = btcTransactionHash(world.pushes.first());
            // The id is worked out here again with Qt's SHA-256, so btcTransactionHash() is not
            // checked against itself.
            QByteArray id = sha256(sha256(world.pushes.first()));
            std::reverse(id.begin(), id.end());
            EXPECT_EQ(own, ruv_web3::hexEncode(id));
            // One lookup is enough when the provider knows the transaction; otherwise there are
            // three, and each must ask for the same id.
            EXPECT_EQ(asked, QStringList(known ? 1 : 3, own));
            if (end.refusedUnlessKnown && !known) {
                EXPECT_EQ(outcome.status, SendOutcome::Status::Failed);
                // The user sees the provider's own reason, not a message that it failed to
                // respond.
                EXPECT_TRUE(outcome.error.contains("already been spent")) << outcome.error.toStdString();
                EXPECT_FALSE(outcome.error.contains("API not responding")) << outcome.error.toStdString();
                EXPECT_FALSE(world.bench.addressRow("020000000003", world.request.recipientText));
                continue;
            }
            // The hash comes from the signed bytes, as none of these pushes returned a usable one.
            EXPECT_EQ(outcome.hash, own);
            EXPECT_EQ(outcome.status, known ? SendOutcome::Status::Sent : SendOutcome::Status::Unsettled)
                << outcome.error.toStdString();
            // An unsettled send is filed like a sent one, under its own hash, unlike the refusal
            // above, which leaves no row.
            EXPECT_TRUE(world.bench.addressRow("020000000003", world.request.recipientText));
            EXPECT_FALSE(world.bench.overlay.showing);
        }
    }
}
