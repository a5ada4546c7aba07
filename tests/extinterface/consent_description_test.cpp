// The consent sheet's rows of a transaction are what a decoder of the signed
// bytes reads: every method of the seven QTK families and the ERC-20 calls, every
// parameter by name, amounts exact, an unlimited allowance in words and marked,
// and data the wallet cannot read as hex that needs a second step.
#include <gtest/gtest.h>

#include "common/consent_samples.h"
#include "extinterface/consent_description.h"
#include "extinterface/ext_session.h"
#include "ruv_web3/protocol/call_description.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"

using extinterface::ConsentRow;
using extinterface::ConsentTransaction;
using extinterface::TokenUnits;
using ruv_web3::BigInt;
using ruv_web3::RLPList;

namespace {

// Passed as the text lookup, so labels and marks come out as catalog keys and the expectations do
// not depend on a language.
QString key(const QString& k)
{
    return k; // the catalog key itself
}

QString rowValue(const ConsentTransaction& tx, const QString& label, bool* warning = nullptr)
{
    for (const ConsentRow& row : tx.rows)
        if (row.label == QStringLiteral("external_interface_consent_") + label) {
            if (warning)
                *warning = row.warning;
            return row.value;
        }
    return QStringLiteral("<none>");
}

// One value of each kind, distinct per position, and what the sheet shows of it.
struct Sample {
    QByteArray bytes;
    QString shown;
};
// The position goes into the value, so two parameters of the same kind differ and a swapped pair
// is noticed. The flag is the exception: it is the same at any position. An unknown kind yields an
// empty sample.
Sample sample(char kind, int position)
{
    switch (kind) {
    case 'a': { // address
        // Position 2 gives 0xa2, one byte, which is then padded on the left with nine zero bytes
        // to a length of 10.
        const QByteArray bytes =
            QByteArray::fromHex(QByteArray::number(0xa0 + position, 16)).rightJustified(10, '\0');
        return {bytes, QStringLiteral("0x") + ruv_web3::hexEncode(bytes)};
    }
    case 't': // token amount: 12.5 QTK and the position
        // With 18 decimals, 12500000000000000000 is 12.5, and position 1 adds a single smallest
        // unit, so rounding through a double would lose it. The expected text uses formatUnits
        // too: this checks which amount is shown, while literal texts further down check the
        // format.
        return {ruv_web3::bigIntBytes(BigInt("12500000000000000000") + position),
                extinterface::formatUnits(BigInt("12500000000000000000") + position, 18) + " QTK"};
    case 'n':
        return {ruv_web3::bigIntBytes(BigInt(700 + position)), QString::number(700 + position)};
    case 'x':
        return {QByteArray("Name") + QByteArray::number(position), "Name" + QString::number(position)};
    case 'f':
        return {QByteArray(1, '\x01'), "true"};
    }
    return {};
}

// Builds the call as a nested RLP list: family, code, then the list of parameters. A transfer is
// [20, 1, [recipient, amount]]. Nothing is checked here, so the tests can also build calls with
// wrong codes or parameter counts.
QByteArray payload(int family, int code, const QList<QByteArray>& params)
{
    RLPList list;
    for (const QByteArray& p : params)
        list.emplace_back(p);
    return ruv_web3::encodeRlp(
        RLPList{ruv_web3::bigIntBytes(family), ruv_web3::intBytes(code), ruv_web3::RlpValue(list)});
}

// Wraps the call data in signing bytes whose sender, contract, nonce and fee are the same for each
// call, and describes them for a token named QTK with 18 decimals.
ConsentTransaction shown(const QByteArray& data)
{
    return extinterface::describeRuvSigning(consent_samples::tokenSigning(data), "Mainnet", {"QTK", 18}, key);
}

TEST(ConsentDescription, EveryQtkMethodShowsEachParameterByName)
{
    // kinds and labels run in parallel: the letter at index i gives the value and the label at
    // index i its name, so both need the same length.
    struct Method {
        int family;
        int code;
        const char* name;
        const char* kinds;  // a address, t token amount, n number, x text, f flag
        QStringList labels; // the parameters' names, in order
    };
    // A code has a meaning only within its family: 3 is APPROVE in 20 and 21, MINT in 22 and
    // TRANSFER_FROM in 30 and 40. Code 1 of family 30 takes a batch of records and has its own
    // test below.
    const QList<Method> methods = {
        {20, 0, "CREATE", "xxta", {"name", "symbol", "supply", "owner"}},
        {20, 1, "TRANSFER", "at", {"recipient", "amount"}},
        {20, 2, "TRANSFER_FROM", "aat", {"owner", "recipient", "amount"}},
        {20, 3, "APPROVE", "at", {"spender", "amount"}},
        {20, 4, "DECREASE_APPROVE", "at", {"spender", "amount"}},
        {20, 5, "MINT", "at", {"recipient", "amount"}},
        {20, 6, "BURN", "at", {"account", "amount"}},
        {20, 7, "PAUSE", "", {}},
        {20, 8, "UNPAUSE", "", {}},
        {20, 9, "TRANSFER_OWNER", "a", {"new_owner"}},
        {21, 0, "CREATE", "xxtna", {"name", "symbol", "supply", "number", "owner"}},
        {21, 1, "TRANSFER", "at", {"recipient", "amount"}},
        {21, 2, "TRANSFER_FROM", "aat", {"owner", "recipient", "amount"}},
        {21, 3, "APPROVE", "at", {"spender", "amount"}},
        {21, 4, "DECREASE_APPROVE", "at", {"spender", "amount"}},
        {21, 5, "MINT", "at", {"recipient", "amount"}},
        {21, 6, "BURN", "at", {"account", "amount"}},
        {21, 7, "PAUSE", "", {}},
        {21, 8, "UNPAUSE", "", {}},
        {21, 9, "TRANSFER_OWNER", "a", {"new_owner"}},
        {21, 10, "LOCK_TRANSFER", "atn", {"recipient", "amount", "lock"}},
        {21, 11, "UNLOCK_AMOUNT", "at", {"account", "amount"}},
        {21, 12, "RESTORE_LOCK_AMOUNT", "at", {"account", "amount"}},
        {21, 13, "ADD_LOCK_AMOUNT", "t", {"amount"}},
        {21, 14, "SUB_LOCK_AMOUNT", "t", {"amount"}},
        {21, 15, "ACCOUNT_LOCK", "a", {"account"}},
        {21, 16, "ACCOUNT_UNLOCK", "a", {"account"}},
        {22, 0, "CREATE", "xxta", {"name", "symbol", "supply", "owner"}},
        {22, 1, "TRANSFER", "at", {"recipient", "amount"}},
        {22, 2, "TRANSFER_FROM", "aat", {"owner", "recipient", "amount"}},
        {22, 3, "MINT", "at", {"recipient", "amount"}},
        {22, 4, "BURN", "at", {"account", "amount"}},
        {22, 5, "PAUSE", "", {}},
        {22, 6, "UNPAUSE", "", {}},
        {22, 7, "TRANSFER_OWNER", "a", {"new_owner"}},
        {22, 8, "SET_AUTHORITY", "", {}},
        {30, 0, "CREATE", "xxa", {"name", "symbol", "owner"}},
        {30, 2, "TRANSFER", "an", {"recipient", "item_id"}},
        {30, 3, "TRANSFER_FROM", "aan", {"owner", "recipient", "item_id"}},
        {30, 4, "APPROVE", "an", {"spender", "item_id"}},
        {30, 5, "ITEM_PAUSE", "n", {"item_id"}},
        {30, 6, "ITEM_UNPAUSE", "n", {"item_id"}},
        {30, 7, "TRANSFER_OWNER", "a", {"new_owner"}},
        {40, 0, "CREATE", "xxna", {"name", "symbol", "number", "owner"}},
        {40, 2, "TRANSFER", "an", {"recipient", "coupon_id"}},
        {40, 3, "TRANSFER_FROM", "aan", {"owner", "recipient", "coupon_id"}},
        {40, 4, "APPROVE", "an", {"spender", "coupon_id"}},
        {40, 5, "COUPON_USE", "n", {"coupon_id"}},
        {40, 6, "COUPON_PAUSE", "n", {"coupon_id"}},
        {40, 7, "COUPON_UNPAUSE", "n", {"coupon_id"}},
        {40, 8, "TRANSFER_OWNER", "a", {"new_owner"}},
        {50, 0, "CREATE", "xaa", {"name", "owner", "creator"}},
        {50, 1, "ADD_POLL_CREATORS", "a", {"creator"}},
        {50, 2, "REMOVE_POLL_CREATORS", "a", {"creator"}},
        {51, 1, "VOTE_IN_POLL", "nf", {"poll_id", "vote"}},
        {51, 2, "UNSTAKE_TOKENS", "n", {"number"}},
        {51, 3, "EMERGENCY_STOP_POLL", "", {}},
        {51, 4, "FINISH_POLL", "", {}},
        {51,
         5,
         "WRITE_POLL_RESULTS",
         "nnnnnnn",
         {"result", "result", "result", "result", "result", "result", "result"}},
    };
    for (const Method& m : methods) {
        const QString what = QStringLiteral("QTK%1 %2").arg(m.family).arg(QString::fromLatin1(m.name));
        SCOPED_TRACE(what.toStdString());
        QList<QByteArray> params;
        QStringList expected;
        // For "at" this gives an address ending in a0 under the first label and 12.5 QTK plus one
        // smallest unit under the second.
        for (int i = 0; m.kinds[i] != '\0'; ++i) {
            const Sample s = sample(m.kinds[i], i);
            params << s.bytes;
            expected << m.labels[i] + "=" + s.shown;
        }
        const ConsentTransaction tx = shown(payload(m.family, m.code, params));
        EXPECT_FALSE(tx.undecodable);
        EXPECT_EQ(tx.title, QStringLiteral("QTK%1 · %2").arg(m.family).arg(QString::fromLatin1(m.name)));
        QStringList rows;
        // Keeps the parameter rows and leaves out the fixed ones such as sender and fee. mid(33)
        // cuts off the prefix "external_interface_consent_param_", which has 33 characters.
        for (const ConsentRow& row : tx.rows)
            if (row.label.startsWith("external_interface_consent_param_"))
                rows << row.label.mid(33) + "=" + row.value;
        // Comparing whole lists catches a missing, extra or misplaced row. The seven values of
        // WRITE_POLL_RESULTS share one label, so their order shows in the numbers 700 to 706
        // alone.
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(rowValue(tx, "sender"), consent_samples::kSender);
        EXPECT_EQ(rowValue(tx, "contract"), consent_samples::kContract);
        EXPECT_EQ(rowValue(tx, "chain"), "1 / 0");
        EXPECT_EQ(rowValue(tx, "nonce"), "6");
        EXPECT_EQ(rowValue(tx, "fee"), "0.0062 RUV");
    }
}

TEST(ConsentDescription, BatchRecordsAreListedOneByOne)
{
    // Encodes one record as an RLP list of its own. The result then travels as a plain byte string
    // among the parameters, so the decoder has to decode a second time to reach the fields.
    const auto record = [](const QList<QByteArray>& fields) {
        RLPList list;
        for (const QByteArray& f : fields)
            list.emplace_back(f);
        return ruv_web3::encodeRlp(list);
    };
    const QByteArray item = record({"Sword", "SW", ruv_web3::intBytes(3), "a", "b", "c"});
    // Two identical records must give two rows, not one. rowValue would stop at the first, hence
    // the loop and the count.
    const ConsentTransaction tx = shown(payload(30, 1, {item, item}));
    ASSERT_FALSE(tx.undecodable);
    EXPECT_EQ(tx.title, "QTK30 · CREATE_ITEM");
    int items = 0;
    for (const ConsentRow& row : tx.rows)
        if (row.label == "external_interface_consent_param_item") {
            // The third field is a number and appears in decimal; the other fields are text.
            EXPECT_EQ(row.value, "Sword · SW · 3 · a · b · c");
            ++items;
        }
    EXPECT_EQ(items, 2);
}

TEST(ConsentDescription, OutsideTextsDrawNoLinesOfTheirOwn)
{
    const auto record = [](const QList<QByteArray>& fields) {
        RLPList list;
        for (const QByteArray& f : fields)
            list.emplace_back(f);
        return ruv_web3::encodeRlp(list);
    };
    const QByteArray owner = sample('a', 3).bytes;
    const struct {
        QByteArray data;
        TokenUnits token;
        const char* label;
        QString value;
    } cases[] = {
        {payload(20, 0, {"Evil\nrecipient : 0xbad", "EV", sample('t', 2).bytes, owner}),
         {"QTK", 18},
         "param_name",
         "Evil\\nrecipient : 0xbad"},
        {payload(20, 0, {"A\r\tB\\n\x1b[2J\x7f", "EV", sample('t', 2).bytes, owner}),
         {"QTK", 18},
         "param_name",
         "A\\r\\tB\\\\n\\u{001b}[2J\\u{007f}"},
        {payload(30, 1, {record({"Sword\namount : 0", "SW", ruv_web3::intBytes(3), "a", "b", "c"})}),
         {"QTK", 18},
         "param_item",
         "Sword\\namount : 0 · SW · 3 · a · b · c"},
        {payload(20, 1, {sample('a', 0).bytes, sample('t', 1).bytes}),
         {"QTK\nrecipient : 0xbad", 18},
         "param_amount",
         extinterface::formatUnits(BigInt("12500000000000000001"), 18) + " QTK\\nrecipient : 0xbad"},
    };
    // Calls describeRuvSigning directly, since shown() fixes the token and the last case needs a
    // symbol of its own.
    for (const auto& c : cases) {
        const ConsentTransaction tx =
            extinterface::describeRuvSigning(consent_samples::tokenSigning(c.data), "Mainnet", c.token, key);
        ASSERT_FALSE(tx.undecodable) << c.label;
        EXPECT_EQ(rowValue(tx, c.label), c.value) << c.label;
        // Looks at the other rows as well: a raw line break anywhere could pass for the start of a
        // new row.
        for (const ConsentRow& row : tx.rows)
            EXPECT_FALSE(row.value.contains(QLatin1Char('\n')) || row.value.contains(QLatin1Char('\r')))
                << row.value.toStdString();
    }
}

TEST(ConsentDescription, AllowancesFromTheUnlimitedOnAreSaidInWordsAndMarked)
{
    // The limit is 2^128 - 1: that amount counts as unlimited, one less does not. 10^30 looks huge
    // but is a trillion tokens at 18 decimals and stays an ordinary amount.
    const struct {
        BigInt amount;
        bool unlimited;
    } cases[] = {
        {(BigInt(1) << 256) - 1, true},
        {(BigInt(1) << 255), true},
        {(BigInt(1) << 128) - 1, true},
        {(BigInt(1) << 128) - 2, false},
        {BigInt("1000000000000000000000000000000"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount.str());
        // Code 3 is APPROVE in both of these families; in family 22 it would be a mint.
        for (int family : {20, 21}) {
            const ConsentTransaction tx =
                shown(payload(family, 3, {sample('a', 0).bytes, ruv_web3::bigIntBytes(c.amount)}));
            bool warning = false;
            const QString value = rowValue(tx, "param_amount", &warning);
            EXPECT_EQ(warning, c.unlimited);
            // The words come first and the number follows in parentheses.
            EXPECT_EQ(value.startsWith("external_interface_consent_unlimited ("), c.unlimited)
                << value.toStdString();
            // An unlimited amount still shows its exact number in smallest units, so 2^128 - 1 and
            // 2^256 - 1 can be told apart.
            EXPECT_TRUE(value.contains(QString::fromStdString(c.unlimited ? c.amount.str() : "")));
        }
    }
    // A mint of a huge amount is shown exactly, in token units.
    EXPECT_EQ(rowValue(shown(consent_samples::mint()), "param_amount"), "1000000000000 QTK");
}

TEST(ConsentDescription, BytesTheWalletCannotReadAreShownAsHex)
{
    // The readable call from which several of the cases below depart by one change. The check
    // after the loop shows that it decodes, so the change is what makes them unreadable.
    const QByteArray transfer = payload(20, 1, {sample('a', 0).bytes, sample('t', 1).bytes});
    // Leftover bytes and surplus parameters count as unreadable instead of being dropped, since
    // the rows would otherwise leave out part of what gets signed.
    const QList<QByteArray> unreadable = {
        QByteArray::fromHex("deadbeef"),
        transfer + QByteArray(1, '\0'),                                        // a byte after the payload
        payload(20, 1, {sample('a', 0).bytes, sample('t', 1).bytes, "extra"}), // a parameter too many
        payload(20, 1, {sample('a', 0).bytes}),                                // one too few
        payload(20, 99, {}),                                                   // no such method
        payload(23, 1, {sample('a', 0).bytes, sample('t', 1).bytes}),          // no such family
    };
    for (const QByteArray& data : unreadable) {
        SCOPED_TRACE(data.toHex().toStdString());
        const ConsentTransaction tx = shown(data);
        EXPECT_TRUE(tx.undecodable);
        bool warning = false;
        // The whole data is shown, with nothing shortened, in a row that carries the warning.
        EXPECT_EQ(rowValue(tx, "undecodable", &warning), "0x" + QString::fromLatin1(data.toHex()));
        EXPECT_TRUE(warning);
        // No method row either: a call that decodes in part must not look like one that was
        // understood.
        EXPECT_EQ(rowValue(tx, "method"), "<none>");
    }
    EXPECT_FALSE(shown(transfer).undecodable);
    // Signing bytes that are no transaction at all.
    EXPECT_TRUE(extinterface::describeRuvSigning("\x01\x02", "Mainnet", {}, key).undecodable);
}

TEST(ConsentDescription, EthereumCalls)
{
    // An address argument fills a 32-byte word: 12 zero bytes, then the 20 bytes of the address.
    const QByteArray spender =
        QByteArray(12, '\0') + QByteArray::fromHex("00000000000000000000000000000000bad0ff00");
    const QByteArray max(32, '\xff');
    // 0x64 is 100, which at the 6 decimals given for USDT is 0.0001.
    const QByteArray amount = QByteArray(31, '\0') + QByteArray(1, '\x64');
    // The nine fields of an Ethereum transaction before signing: nonce, gas price, gas limit,
    // recipient, value, data, chain id and two empty ones. The fee shown is price times limit:
    // 20000000000 * 60000 = 1.2 * 10^15 wei, or 0.0012 ETH.
    const auto signing = [](const QByteArray& data) {
        return ruv_web3::encodeRlp(
            RLPList{ruv_web3::intBytes(3), ruv_web3::intBytes(20000000000), ruv_web3::intBytes(60000),
                    QByteArray::fromHex("00000000000000000000000000000000000c0ffe"), QByteArray(), data,
                    ruv_web3::intBytes(1), QByteArray(), QByteArray()});
    };
    const auto eth = [&](const QByteArray& data) {
        return extinterface::describeEthSigning(signing(data), "0xsender", "Mainnet", {"USDT", 6}, key);
    };
    // The first four bytes select the function and 32-byte words follow. The maximum is 2^256 - 1,
    // well past the unlimited mark.
    ConsentTransaction tx = eth(QByteArray::fromHex("095ea7b3") + spender + max);
    EXPECT_EQ(tx.title, "ERC-20 · approve");
    EXPECT_EQ(rowValue(tx, "param_spender"), "0x00000000000000000000000000000000bad0ff00");
    bool warning = false;
    EXPECT_TRUE(rowValue(tx, "param_amount", &warning).startsWith("external_interface_consent_unlimited"));
    EXPECT_TRUE(warning);
    tx = eth(QByteArray::fromHex("a9059cbb") + spender + amount);
    EXPECT_EQ(tx.title, "ERC-20 · transfer");
    EXPECT_EQ(rowValue(tx, "param_recipient"), "0x00000000000000000000000000000000bad0ff00");
    EXPECT_EQ(rowValue(tx, "param_amount"), "0.0001 USDT");
    EXPECT_EQ(rowValue(tx, "fee"), "0.0012 ETH");
    EXPECT_EQ(rowValue(tx, "chain"), "1");
    // Another call: its selector and argument words.
    tx = eth(QByteArray::fromHex("12345678") + amount);
    // With an unknown selector the selector itself is the title and the arguments appear as raw
    // words. That still counts as decoded, because the data splits evenly into a selector and
    // whole words.
    EXPECT_EQ(tx.title, "0x12345678");
    EXPECT_EQ(rowValue(tx, "param_word"), "0x" + QString::fromLatin1(amount.toHex()));
    EXPECT_FALSE(tx.undecodable);
    // An address word with bytes above its 20, or a cut argument: unreadable.
    EXPECT_TRUE(eth(QByteArray::fromHex("a9059cbb") + max + amount).undecodable);
    // 20 bytes of the address word are left and the amount is gone, so no whole word remains.
    EXPECT_TRUE(eth(QByteArray::fromHex("a9059cbb") + spender.left(20)).undecodable);
    // No data: a plain Ether transfer.
    tx = eth(QByteArray());
    // These labels lack "param_", because recipient and amount come from the transaction's own
    // fields and not from call data. The empty value field reads as 0.
    EXPECT_EQ(rowValue(tx, "recipient"), "0x00000000000000000000000000000000000c0ffe");
    EXPECT_EQ(rowValue(tx, "amount"), "0 ETH");
}

// The mark is one text for the whole transaction, apart from the warning flag on single rows. It
// is empty when nothing stands out.
TEST(ConsentDescription, CallsThatNeedAttentionAreMarked)
{
    // As an amount this word is about 2^248, far over the unlimited limit, yet the ERC-20 transfer
    // below gets no mark: the limit matters for approvals, not for transfers.
    const QByteArray word(32, '\x01');
    const QByteArray address = QByteArray(12, '\0') + QByteArray(20, '\x0b');
    const auto eth = [](const QByteArray& data) {
        return extinterface::describeEthSigning(
                   ruv_web3::encodeRlp(RLPList{ruv_web3::intBytes(3), ruv_web3::intBytes(1),
                                               ruv_web3::intBytes(21000), QByteArray(20, '\x0c'),
                                               QByteArray(), data, ruv_web3::intBytes(1), QByteArray(),
                                               QByteArray()}),
                   "0xsender", "Mainnet", {"USDT", 6}, key)
            .mark;
    };
    const auto ruv = [](const QByteArray& payload) { return shown(payload).mark; };
    const QString prefix = QStringLiteral("external_interface_consent_mark_");
    // Two bytes are too short for a selector, so the cut call is undecodable, while a full but
    // unfamiliar selector is "unknown". The limited approval is for about 12.5 QTK and shows that
    // approving alone sets no mark.
    const struct {
        const char* what;
        QString mark;
        QString expected;
    } cases[] = {
        {"QTK unlimited approval", ruv(consent_samples::unlimitedApprove()), prefix + "unlimited_approval"},
        {"QTK limited approval", ruv(payload(20, 3, {sample('a', 0).bytes, sample('t', 1).bytes})), ""},
        {"QTK owner change", ruv(consent_samples::transferOwner()), prefix + "owner_change"},
        {"QTK mint", ruv(consent_samples::mint()), prefix + "mint"},
        {"QTK transfer", ruv(consent_samples::transfer()), ""},
        {"QTK unreadable", ruv(consent_samples::unreadable()), prefix + "undecodable"},
        {"no transaction", extinterface::describeRuvSigning("\x01\x02", "Mainnet", {}, key).mark,
         prefix + "undecodable"},
        {"ERC-20 unlimited approval", eth(QByteArray::fromHex("095ea7b3") + address + QByteArray(32, '\xff')),
         prefix + "unlimited_approval"},
        {"ERC-20 transfer", eth(QByteArray::fromHex("a9059cbb") + address + word), ""},
        {"unknown call", eth(QByteArray::fromHex("12345678") + word), prefix + "unknown"},
        {"cut call", eth(QByteArray::fromHex("1234")), prefix + "undecodable"},
        {"Ether transfer", eth(QByteArray()), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mark, c.expected) << c.what;
}

TEST(ConsentDescription, ServicesAreNamedInAscii)
{
    // A look-alike of "apple.com" with a Cyrillic "а": ASCII only.
    EXPECT_EQ(extinterface::urlOrigin("https://xn--pple-43d.com/scope"), "https://xn--pple-43d.com");
    // The bytes d0 b0 are the Cyrillic letter in UTF-8. The Unicode and the ASCII spelling give
    // the same origin, so one service cannot appear under two names, and the path is dropped.
    EXPECT_EQ(extinterface::urlOrigin(QString::fromUtf8("https://\xd0\xb0pple.com/scope")),
              "https://xn--pple-43d.com");
    // Cyrillic and Latin letters mixed in one name: no Unicode form is offered, since it would
    // look just like the name it imitates.
    EXPECT_EQ(extinterface::unicodeHostOf("https://xn--pple-43d.com"), QString());
    // One script: the Unicode form is shown beside.
    EXPECT_EQ(extinterface::unicodeHostOf("https://xn--bcher-kva.example"),
              QString::fromUtf8("b\xc3\xbc"
                                "cher.example"));
    // A plain ASCII host has no second form to show.
    EXPECT_EQ(extinterface::unicodeHostOf("https://shop.example"), QString());
    // IPv6 keeps its brackets, so the port is never part of the address.
    EXPECT_EQ(extinterface::urlOrigin("https://[2001:db8::1]:8080/x"), "https://[2001:db8::1]:8080");
    // Inside the brackets 8080 is the last group of the address, not a port. Without brackets this
    // origin and the one above would read the same.
    EXPECT_EQ(extinterface::urlOrigin("https://[2001:db8::1:8080]/x"), "https://[2001:db8::1:8080]");
}

} // namespace
