/*
 * Checks the QTK method classes against a table of expected values. Each row holds a builder for a
 * typed call together with the type, name, codes, gas figures and payload bytes that call must
 * have. One loop builds the call, compares it with its row, encodes it, parses the bytes back and
 * compares the result with both the row and the first object. Because the expected bytes are
 * literals, an encoder and a parser that share the same mistake still fail. A new method needs
 * only a new row, plus a fixed value below if it takes a structured argument.
 */
#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/qtk/qtk22_struct.h"
#include "ruv_web3/qtk/qtk30_struct.h"
#include "ruv_web3/qtk/qtk40_struct.h"
#include "ruv_web3/qtk/qtk50_struct.h"
#include "ruv_web3/qtk/qtk51_struct.h"

// Every method of every QTK family, one row each: the payload a typed call builds
// (bytes worked out by hand from the RLP rules, independent of the encoder), its
// name, code, parameter count and gas, and the same call read back from the bytes.
using namespace ruv_web3;

namespace {

// Ten bytes after the "0x", so in a payload it appears as 8a (80 plus length 10) followed by the
// bytes. It differs from kB so that swapped address arguments change the payload.
const QString kA = QStringLiteral("0x1a2b3c4d5e6f7a8b0102");
const QString kB = QStringLiteral("0x0102030405060708090a");
// Two to the power 80 does not fit in 64 bits. Its shortest form is 01 followed by ten zero bytes,
// eleven in all, which gives 8b0100000000000000000000 and shows that large amounts are not cut.
const BigInt kBig = BigInt(1) << 80;

// One-letter texts and the number 1 are single bytes below 80 and stand for themselves, so the
// item is the list c6 61 62 01 63 64 65. In the payload that list is wrapped again as a string of
// seven bytes, hence the 87 before each c6.
Qtk30Item item()
{
    return Qtk30Item("a", "b", 1, "c", "d", "e");
}

// Covers the other field shapes: "c1" becomes 82 6331, 300 becomes 82 012c and the empty text
// becomes 80. The fields take ten bytes, giving the list head ca, and the eleven bytes of that
// list are wrapped as a string with 8b.
Qtk40Coupon coupon()
{
    return Qtk40Coupon("c1", "n", 300, "", "u", "v");
}

// The numbers differ from each other so that fields in the wrong order show up in the bytes; the
// zero is there to be encoded as 80. The fields take 33 bytes, so the list starts with e1, and its
// 34 bytes are wrapped as a string starting with a2.
Qtk51Poll poll()
{
    return Qtk51Poll(1, 2, "Q", "A", kA, 3, 0, kB, 5, 6, 7, 8, 9);
}

using Builder = std::function<std::unique_ptr<QtkStruct>()>;

// S and M are named by the caller and the argument types are deduced. The result is a builder and
// not an object, so a row can be copied into the table although the struct it makes is held by a
// unique_ptr.
template <class S, class M, class... Args> Builder make(Args... args)
{
    // Captures the arguments by value, as the temporaries in a table row are gone before the loop
    // runs. A call passes the copies on unchanged, so the builder can be used more than once, and
    // std::function converts the pointer to S into one to QtkStruct.
    return [=] { return std::make_unique<S>(std::make_unique<M>(args...)); };
}

// Fields are filled by position in the table, so a change of their order must be made in every row
// as well. Neighbouring gas figures have the same type, and the compiler would not notice a swap.
struct MethodCase {
    Builder build;
    // Family code as hexadecimal text; its value is the first element of the payload, so "0x14"
    // appears there as the byte 14.
    const char* qtkType;
    // A reference, since type_info cannot be copied. The object that typeid names lives until the
    // program ends, so the reference stays valid.
    const std::type_info& method;
    const char* name;
    // Method code within the family, the second payload element. Codes are reused between
    // families: "0x03" is APPROVE in Qtk20 but MINT in Qtk22. Code "0x00" is encoded as the number
    // zero, which is 80 and not 00.
    const char* methodType;
    // Counts the elements of the parameter list, not the constructor's arguments: one vector of
    // two items counts as 2, and a single Qtk51Result as 7.
    int parameterCount;
    long long defaultGas;
    long long methodGas;
    // Default gas plus method gas plus 680 for each payload byte. PAUSE has four bytes: 49000 +
    // 4000 + 2720 = 55720. In the rows with a list of two items or creators the byte part is
    // doubled: CREATE_ITEM has 20 bytes, so 49000 + 30000 + 2 * 13600 = 106200.
    long long gas;
    // Lower-case hexadecimal without "0x", the form hexOf returns.
    const char* payload;
};

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

} // namespace

// A single test for the whole table. The checks in the loop are non-fatal, so one wrong row does
// not keep the others from being compared.
TEST(QtkMethods, EveryMethodBuildsParsesAndPricesAsItsTableSays)
{
    // Reading the first payload: d9 opens a list of 25 bytes, 14 is the family and 80 the code
    // zero. Then d6 opens the parameter list of 22 bytes: 83 416263 is "Abc", 83 414243 is "ABC",
    // 82 03e8 is 1000, and 8a leads the ten address bytes.
    const MethodCase cases[] = {
        {make<Qtk20Struct, Qtk20Create>(QString("Abc"), QString("ABC"), BigInt(1000), kA), "0x14",
         typeid(Qtk20Create), "CREATE", "0x00", 4, 8000000, 49000, 8066680,
         "d91480d683416263834142438203e88a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk20Struct, Qtk20Transfer>(kA, BigInt(123456789)), "0x14", typeid(Qtk20Transfer), "TRANSFER",
         "0x01", 2, 49000, 7000, 69600, "d31401d08a1a2b3c4d5e6f7a8b010284075bcd15"},
        {make<Qtk20Struct, Qtk20TransferFrom>(kA, kB, BigInt(5)), "0x14", typeid(Qtk20TransferFrom),
         "TRANSFER_FROM", "0x02", 3, 49000, 9000, 76360,
         "da1402d78a1a2b3c4d5e6f7a8b01028a0102030405060708090a05"},
        {make<Qtk20Struct, Qtk20Approve>(kB, BigInt(0)), "0x14", typeid(Qtk20Approve), "APPROVE", "0x03", 2,
         49000, 7000, 66880, "cf1403cc8a0102030405060708090a80"},
        {make<Qtk20Struct, Qtk20DecreaseApprove>(kA, BigInt(256)), "0x14", typeid(Qtk20DecreaseApprove),
         "DECREASE_APPROVE", "0x04", 2, 49000, 7000, 68240, "d11404ce8a1a2b3c4d5e6f7a8b0102820100"},
        {make<Qtk20Struct, Qtk20Mint>(kA, kBig), "0x14", typeid(Qtk20Mint), "MINT", "0x05", 2, 49000, 7000,
         74360, "da1405d78a1a2b3c4d5e6f7a8b01028b0100000000000000000000"},
        {make<Qtk20Struct, Qtk20Burn>(kB, BigInt(1)), "0x14", typeid(Qtk20Burn), "BURN", "0x06", 2, 49000,
         7000, 66880, "cf1406cc8a0102030405060708090a01"},
        {make<Qtk20Struct, Qtk20Pause>(), "0x14", typeid(Qtk20Pause), "PAUSE", "0x07", 0, 49000, 4000, 55720,
         "c31407c0"},
        {make<Qtk20Struct, Qtk20UnPause>(), "0x14", typeid(Qtk20UnPause), "UNPAUSE", "0x08", 0, 49000, 4000,
         55720, "c31408c0"},
        {make<Qtk20Struct, Qtk20TransferOwner>(kB), "0x14", typeid(Qtk20TransferOwner), "TRANSFER_OWNER",
         "0x09", 1, 49000, 4000, 63200, "ce1409cb8a0102030405060708090a"},
        {make<Qtk21Struct, Qtk21Create>(QString("Abc"), QString("ABC"), BigInt(18), BigInt(1000), kA), "0x15",
         typeid(Qtk21Create), "CREATE", "0x00", 5, 8000000, 50000, 8068360,
         "da1580d78341626383414243128203e88a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk21Struct, Qtk21Transfer>(kA, BigInt(1)), "0x15", typeid(Qtk21Transfer), "TRANSFER", "0x01",
         2, 49000, 8000, 67880, "cf1501cc8a1a2b3c4d5e6f7a8b010201"},
        {make<Qtk21Struct, Qtk21TransferFrom>(kA, kB, BigInt(5)), "0x15", typeid(Qtk21TransferFrom),
         "TRANSFER_FROM", "0x02", 3, 49000, 10000, 77360,
         "da1502d78a1a2b3c4d5e6f7a8b01028a0102030405060708090a05"},
        {make<Qtk21Struct, Qtk21Approve>(kB, BigInt(0)), "0x15", typeid(Qtk21Approve), "APPROVE", "0x03", 2,
         49000, 8000, 67880, "cf1503cc8a0102030405060708090a80"},
        {make<Qtk21Struct, Qtk21DecreaseApprove>(kA, BigInt(256)), "0x15", typeid(Qtk21DecreaseApprove),
         "DECREASE_APPROVE", "0x04", 2, 49000, 8000, 69240, "d11504ce8a1a2b3c4d5e6f7a8b0102820100"},
        {make<Qtk21Struct, Qtk21Mint>(kA, kBig), "0x15", typeid(Qtk21Mint), "MINT", "0x05", 2, 49000, 8000,
         75360, "da1505d78a1a2b3c4d5e6f7a8b01028b0100000000000000000000"},
        {make<Qtk21Struct, Qtk21Burn>(kB, BigInt(1)), "0x15", typeid(Qtk21Burn), "BURN", "0x06", 2, 49000,
         8000, 67880, "cf1506cc8a0102030405060708090a01"},
        {make<Qtk21Struct, Qtk21Pause>(), "0x15", typeid(Qtk21Pause), "PAUSE", "0x07", 0, 49000, 4000, 55720,
         "c31507c0"},
        {make<Qtk21Struct, Qtk21UnPause>(), "0x15", typeid(Qtk21UnPause), "UNPAUSE", "0x08", 0, 49000, 4000,
         55720, "c31508c0"},
        {make<Qtk21Struct, Qtk21TransferOwner>(kB), "0x15", typeid(Qtk21TransferOwner), "TRANSFER_OWNER",
         "0x09", 1, 49000, 4000, 63200, "ce1509cb8a0102030405060708090a"},
        {make<Qtk21Struct, Qtk21LockTransfer>(kA, BigInt(0), kBig), "0x15", typeid(Qtk21LockTransfer),
         "LOCK_TRANSFER", "0x0a", 3, 49000, 9000, 77040,
         "db150ad88a1a2b3c4d5e6f7a8b0102808b0100000000000000000000"},
        {make<Qtk21Struct, Qtk21UnLockAmount>(kA, BigInt(7)), "0x15", typeid(Qtk21UnLockAmount),
         "UNLOCK_AMOUNT", "0x0b", 2, 49000, 9000, 68880, "cf150bcc8a1a2b3c4d5e6f7a8b010207"},
        {make<Qtk21Struct, Qtk21RestoreLockAmount>(kB, BigInt(8)), "0x15", typeid(Qtk21RestoreLockAmount),
         "RESTORE_LOCK_AMOUNT", "0x0c", 2, 49000, 9000, 68880, "cf150ccc8a0102030405060708090a08"},
        {make<Qtk21Struct, Qtk21AddLockAmount>(BigInt(5)), "0x15", typeid(Qtk21AddLockAmount),
         "ADD_LOCK_AMOUNT", "0x0d", 1, 49000, 6000, 58400, "c4150dc105"},
        {make<Qtk21Struct, Qtk21SubLockAmount>(BigInt(6)), "0x15", typeid(Qtk21SubLockAmount),
         "SUB_LOCK_AMOUNT", "0x0e", 1, 49000, 6000, 58400, "c4150ec106"},
        {make<Qtk21Struct, Qtk21AccountLock>(kA), "0x15", typeid(Qtk21AccountLock), "ACCOUNT_LOCK", "0x0f", 1,
         49000, 7000, 66200, "ce150fcb8a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk21Struct, Qtk21AccountUnLock>(kB), "0x15", typeid(Qtk21AccountUnLock), "ACCOUNT_UNLOCK",
         "0x10", 1, 49000, 7000, 66200, "ce1510cb8a0102030405060708090a"},
        {make<Qtk22Struct, Qtk22Create>(QString("Abc"), QString("ABC"), BigInt(1000), kA), "0x16",
         typeid(Qtk22Create), "CREATE", "0x00", 4, 8000000, 49000, 8066680,
         "d91680d683416263834142438203e88a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk22Struct, Qtk22Transfer>(kA, BigInt(123456789)), "0x16", typeid(Qtk22Transfer), "TRANSFER",
         "0x01", 2, 49000, 7000, 69600, "d31601d08a1a2b3c4d5e6f7a8b010284075bcd15"},
        {make<Qtk22Struct, Qtk22TransferFrom>(kA, kB, BigInt(5)), "0x16", typeid(Qtk22TransferFrom),
         "TRANSFER_FROM", "0x02", 3, 49000, 9000, 76360,
         "da1602d78a1a2b3c4d5e6f7a8b01028a0102030405060708090a05"},
        {make<Qtk22Struct, Qtk22Mint>(kA, kBig), "0x16", typeid(Qtk22Mint), "MINT", "0x03", 2, 49000, 7000,
         74360, "da1603d78a1a2b3c4d5e6f7a8b01028b0100000000000000000000"},
        {make<Qtk22Struct, Qtk22Burn>(kB, BigInt(1)), "0x16", typeid(Qtk22Burn), "BURN", "0x04", 2, 49000,
         7000, 66880, "cf1604cc8a0102030405060708090a01"},
        {make<Qtk22Struct, Qtk22Pause>(), "0x16", typeid(Qtk22Pause), "PAUSE", "0x05", 0, 49000, 4000, 55720,
         "c31605c0"},
        {make<Qtk22Struct, Qtk22UnPause>(), "0x16", typeid(Qtk22UnPause), "UNPAUSE", "0x06", 0, 49000, 4000,
         55720, "c31606c0"},
        {make<Qtk22Struct, Qtk22TransferOwner>(kB), "0x16", typeid(Qtk22TransferOwner), "TRANSFER_OWNER",
         "0x07", 1, 49000, 4000, 63200, "ce1607cb8a0102030405060708090a"},
        {make<Qtk22Struct, Qtk22SetAuthority>(), "0x16", typeid(Qtk22SetAuthority), "SET_AUTHORITY", "0x08",
         0, 49000, 4000, 55720, "c31608c0"},
        {make<Qtk30Struct, Qtk30Create>(QString("Abc"), QString("ABC"), kA), "0x1e", typeid(Qtk30Create),
         "CREATE", "0x00", 3, 8000000, 79000, 8094640, "d61e80d383416263834142438a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk30Struct, Qtk30CreateItem>(std::vector{item(), item()}), "0x1e", typeid(Qtk30CreateItem),
         "CREATE_ITEM", "0x01", 2, 49000, 30000, 106200, "d31e01d087c661620163646587c6616201636465"},
        {make<Qtk30Struct, Qtk30Transfer>(kA, BigInt(2)), "0x1e", typeid(Qtk30Transfer), "TRANSFER", "0x02",
         2, 49000, 14000, 73880, "cf1e02cc8a1a2b3c4d5e6f7a8b010202"},
        {make<Qtk30Struct, Qtk30TransferFrom>(kA, kB, BigInt(3)), "0x1e", typeid(Qtk30TransferFrom),
         "TRANSFER_FROM", "0x03", 3, 49000, 16000, 83360,
         "da1e03d78a1a2b3c4d5e6f7a8b01028a0102030405060708090a03"},
        {make<Qtk30Struct, Qtk30Approve>(kB, BigInt(4)), "0x1e", typeid(Qtk30Approve), "APPROVE", "0x04", 2,
         49000, 14000, 73880, "cf1e04cc8a0102030405060708090a04"},
        {make<Qtk30Struct, Qtk30ItemPause>(BigInt(5)), "0x1e", typeid(Qtk30ItemPause), "ITEM_PAUSE", "0x05",
         1, 49000, 9000, 61400, "c41e05c105"},
        {make<Qtk30Struct, Qtk30ItemUnPause>(BigInt(6)), "0x1e", typeid(Qtk30ItemUnPause), "ITEM_UNPAUSE",
         "0x06", 1, 49000, 9000, 61400, "c41e06c106"},
        {make<Qtk30Struct, Qtk30TransferOwner>(kA), "0x1e", typeid(Qtk30TransferOwner), "TRANSFER_OWNER",
         "0x07", 1, 49000, 4000, 63200, "ce1e07cb8a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk40Struct, Qtk40Create>(QString("Abc"), QString("ABC"), BigInt(1000), kA), "0x28",
         typeid(Qtk40Create), "CREATE", "0x00", 4, 8000000, 79000, 8096680,
         "d92880d683416263834142438203e88a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk40Struct, Qtk40CreateCoupon>(std::vector{coupon()}), "0x28", typeid(Qtk40CreateCoupon),
         "CREATE_COUPON", "0x01", 1, 49000, 30000, 89880, "cf2801cc8bca8263316e82012c807576"},
        {make<Qtk40Struct, Qtk40Transfer>(kA, BigInt(2)), "0x28", typeid(Qtk40Transfer), "TRANSFER", "0x02",
         2, 49000, 14000, 73880, "cf2802cc8a1a2b3c4d5e6f7a8b010202"},
        {make<Qtk40Struct, Qtk40TransferFrom>(kA, kB, BigInt(3)), "0x28", typeid(Qtk40TransferFrom),
         "TRANSFER_FROM", "0x03", 3, 49000, 16000, 83360,
         "da2803d78a1a2b3c4d5e6f7a8b01028a0102030405060708090a03"},
        {make<Qtk40Struct, Qtk40Approve>(kB, BigInt(4)), "0x28", typeid(Qtk40Approve), "APPROVE", "0x04", 2,
         49000, 14000, 73880, "cf2804cc8a0102030405060708090a04"},
        {make<Qtk40Struct, Qtk40CouponUse>(BigInt(7)), "0x28", typeid(Qtk40CouponUse), "COUPON_USE", "0x05",
         1, 49000, 9000, 61400, "c42805c107"},
        {make<Qtk40Struct, Qtk40CouponPause>(BigInt(300)), "0x28", typeid(Qtk40CouponPause), "COUPON_PAUSE",
         "0x06", 1, 49000, 9000, 62760, "c62806c382012c"},
        {make<Qtk40Struct, Qtk40CouponUnPause>(BigInt(0)), "0x28", typeid(Qtk40CouponUnPause),
         "COUPON_UNPAUSE", "0x07", 1, 49000, 9000, 61400, "c42807c180"},
        {make<Qtk40Struct, Qtk40TransferOwner>(kA), "0x28", typeid(Qtk40TransferOwner), "TRANSFER_OWNER",
         "0x08", 1, 49000, 40000, 99200, "ce2808cb8a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk50Struct, Qtk50Create>(QString("abc"), kA, kB), "0x32", typeid(Qtk50Create), "CREATE",
         "0x00", 3, 0, 0, 20400, "dd3280da836162638a1a2b3c4d5e6f7a8b01028a0102030405060708090a"},
        {make<Qtk50Struct, Qtk50AddPollCreators>(QStringList{kA, kB}), "0x32", typeid(Qtk50AddPollCreators),
         "ADD_POLL_CREATORS", "0x01", 2, 0, 0, 35360, "d93201d68a1a2b3c4d5e6f7a8b01028a0102030405060708090a"},
        {make<Qtk50Struct, Qtk50RemovePollCreators>(QStringList{kA}), "0x32", typeid(Qtk50RemovePollCreators),
         "REMOVE_POLL_CREATORS", "0x02", 1, 0, 0, 10200, "ce3202cb8a1a2b3c4d5e6f7a8b0102"},
        {make<Qtk51Struct, Qtk51Create>(std::vector{poll()}), "0x33", typeid(Qtk51Create), "CREATE_POLL",
         "0x00", 1, 0, 0, 26520,
         "e63380e3a2e1010251418a1a2b3c4d5e6f7a8b010203808a0102030405060708090a0506070809"},
        {make<Qtk51Struct, Qtk51VoteInPoll>(BigInt(3), true), "0x33", typeid(Qtk51VoteInPoll), "VOTE_IN_POLL",
         "0x01", 2, 0, 0, 4080, "c53301c20301"},
        {make<Qtk51Struct, Qtk51UnStakeTokens>(BigInt(9)), "0x33", typeid(Qtk51UnStakeTokens),
         "UNSTAKE_TOKENS", "0x02", 1, 0, 0, 3400, "c43302c109"},
        {make<Qtk51Struct, Qtk51EmergencyStopPoll>(), "0x33", typeid(Qtk51EmergencyStopPoll),
         "EMERGENCY_STOP_POLL", "0x03", 0, 0, 0, 2720, "c33303c0"},
        {make<Qtk51Struct, Qtk51FinishPoll>(), "0x33", typeid(Qtk51FinishPoll), "FINISH_POLL", "0x04", 0, 0,
         0, 2720, "c33304c0"},
        {make<Qtk51Struct, Qtk51WritePollResult>(Qtk51Result({1, 2, 3, 4, 5, 6, 7})), "0x33",
         typeid(Qtk51WritePollResult), "WRITE_POLL_RESULTS", "0x05", 7, 0, 0, 7480, "ca3305c701020304050607"},
    };
    for (const MethodCase& c : cases) {
        // Adds family and method name to failure messages; without it they would show only the
        // shared line in the loop. Both parts are needed, as names such as TRANSFER occur in
        // several families.
        SCOPED_TRACE(std::string(c.qtkType) + " " + c.name);
        const auto built = c.build();
        const QtkMethod& method = built->method();
        // On a reference to a polymorphic base, typeid gives the type of the actual object, so
        // this tells which method class was built.
        EXPECT_EQ(typeid(method), c.method);
        EXPECT_EQ(built->type(), c.qtkType);
        // The family is asked of the method as well as of the struct, so a method paired with the
        // wrong struct is noticed.
        EXPECT_EQ(method.qtkType(), c.qtkType);
        EXPECT_EQ(method.name(), c.name);
        EXPECT_EQ(method.methodType(), c.methodType);
        EXPECT_EQ(method.getParameterCount(), c.parameterCount);
        // The methods that take nothing carry no parameter list at all.
        EXPECT_EQ(method.params().has_value(), c.parameterCount > 0);
        EXPECT_EQ(method.getDefaultGas(), BigInt(c.defaultGas));
        EXPECT_EQ(method.getMethodGas(), BigInt(c.methodGas));
        // The total is worked out from the struct, not the method alone, because the size of the
        // encoded payload is part of the price.
        EXPECT_EQ(calcQtkNeedGas(*built), BigInt(c.gas));
        // The parameter list is written even when the method has no parameters: PAUSE ends in c0,
        // the empty list, giving c31407c0.
        const QByteArray bytes = built->encodeParameters();
        EXPECT_EQ(hexOf(bytes), c.payload);

        // Parses the bytes just produced, with no hint of the expected class; family and method
        // must be recognised from the first two elements.
        const auto parsed = QtkStruct::fromRawData(bytes);
        const QtkStruct& parsedStruct = *parsed;
        const QtkStruct& builtStruct = *built;
        const QtkMethod& parsedMethod = parsed->method();
        // Compares the actual struct classes through base references, so a result of the wrong
        // family fails even if its texts agree.
        EXPECT_EQ(typeid(parsedStruct), typeid(builtStruct));
        EXPECT_EQ(typeid(parsedMethod), c.method);
        EXPECT_EQ(parsed->type(), c.qtkType);
        EXPECT_EQ(parsed->method().name(), c.name);
        EXPECT_EQ(parsed->method().methodType(), c.methodType);
        // Equal parameters after the round trip show that no value was lost or changed in kind
        // while it was read back.
        EXPECT_EQ(parsed->method().getParams(), method.getParams());
        EXPECT_EQ(parsed->toJson(), built->toJson());
        // Encoding the parsed object must give the same bytes again, so reading and writing a
        // payload leaves it unchanged.
        EXPECT_EQ(hexOf(parsed->encodeParameters()), c.payload);
        // The price must be the same for a call read from bytes, including the rows where it
        // depends on how many list elements were parsed.
        EXPECT_EQ(calcQtkNeedGas(*parsed), BigInt(c.gas));
    }
}
