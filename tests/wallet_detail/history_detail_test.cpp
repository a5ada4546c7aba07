/*
 * Checks the detail sheet that history_detail::present builds for one wallet transaction, for the
 * platform coin and its QTK tokens, Ether, ERC-20 and Bitcoin. A test builds a JSON body, wraps it
 * with historyRow into a HistoryData row and presents the row together with its coin and base
 * coin. Parties, amount, status and time come from the row, while block, nonce, gas and the
 * decoded listing come from the body, so a test has to set up both. Most checks address sheet
 * lines by position, which makes the order of the lines part of the contract. Tests that compare
 * translated words call useEnglish first, because present returns finished text.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "screen/wallet_detail/history_detail_presenter.h"
#include "screen/wallet_detail/history_row_presenter.h"
#include "screen/wallet_detail/light_markup.h"
#include "wallet_detail_fixture.h"

namespace {

using namespace wallet_detail_test;
using namespace history_detail;

// Returns a fresh object per call, so a test can overwrite single fields without touching the
// others. The units differ: value is in whole coins and gasPrice in the smallest unit. The listing
// therefore shows 1.5 as 0x14d1120d7b160000, which is 1.5 * 10^18, and the nonce text 26 as 0x1a.
// Gas times price is 21000 * 1000000000 = 2.1 * 10^13 smallest units, which matches the fee of
// 0.000021 that the plain transfer passes in its row.
QJsonObject platformRecord()
{
    return QJsonObject{{"blockNumber", "100"},
                       {"blockHash", "0xabc"},
                       {"transactionIndex", 0},
                       {"hash", "0xhash1"},
                       {"from", kRuvId},
                       {"to", kOtherRuvId},
                       {"value", "1.5"},
                       {"gas", "21000"},
                       {"gasUsed", "21000"},
                       {"gasPrice", "1000000000"},
                       {"input", "0x"},
                       {"nonce", "26"},
                       {"type", "NORMAL"},
                       {"status", 1},
                       {"timestamp", "2021-01-01T00:00:00"},
                       {"workNodes", QJsonArray{"0x00000000000000010001"}},
                       {"extraData", "0x"},
                       {"v", "0x1b"},
                       {"r", "0x01"},
                       {"s", "0x02"}};
}

// The hex text has no 0x in front. Callers add the prefix for the input field of a JSON record and
// pass the bare text to historyRow.
QString payloadHex(const ruv_web3::QtkStruct& payload)
{
    return ruv_web3::hexEncode(payload.encodeParameters());
}

// Leaving out listingCoin, or passing nullopt, makes the row's own coin the listing coin. A sheet
// with no listing coin at all can therefore not be made through this helper and needs a direct
// call of present with Inputs.
Sheet presentRow(const CoinServiceInfo& base, const CoinServiceInfo& coin, const HistoryData& row,
                 std::optional<CoinServiceInfo> listingCoin = std::nullopt)
{
    return present(Inputs{base, coin, row, listingCoin ? listingCoin : std::optional(coin)});
}

// A listing without the marks around its outside texts (light_markup::literal).
QString unspanned(QString listing)
{
    // The parameter is a copy, so removing the two private-use characters in place leaves the
    // sheet's own value untouched.
    return listing.remove(QChar(0xE000)).remove(QChar(0xE001));
}

// label key, value, style, button
using Expected = std::tuple<const char*, QString, Style, Button>;

// Compares a whole sheet in order, so an added, dropped or moved line fails the test. Explorer
// targets, line kinds and copy values are not part of Expected, and tests that care about them
// check them separately.
void expectLines(const Sheet& sheet, const QList<Expected>& expected)
{
    // A fatal check, because the loop indexes both lists by the same i. On a size mismatch it
    // leaves this helper before an index can run past the end of the sheet.
    ASSERT_EQ(sheet.lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const auto& [key, value, style, button] = expected[i];
        EXPECT_EQ(sheet.lines[i].labelKey, QString::fromLatin1(key)) << i;
        // Values are compared without their marks, so expected listings can be written as plain
        // text.
        EXPECT_EQ(unspanned(sheet.lines[i].value), value) << key;
        EXPECT_EQ(sheet.lines[i].style, style) << key;
        EXPECT_EQ(sheet.lines[i].button, button) << key;
    }
}

// Derives the expected time from the row itself, so the tests pass in whatever time zone the
// machine uses.
QString localTime(const HistoryData& row)
{
    return row.txDt.toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
}

// The first two digits select the chain and the rest of the id separates a base coin from its
// tokens: 010000000002 is Ether and 010000000003 an ERC-20 token. An id of no known chain gives
// UNKNOWN, and its sheet has no lines at all, so code that indexes lines must check for that
// first.
TEST(HistoryDetail, BodyByCurrencyId)
{
    EXPECT_EQ(checkCoinType("000000000001"), DisplayCoinType::RUV);
    EXPECT_EQ(checkCoinType("000000000010"), DisplayCoinType::QTK);
    EXPECT_EQ(checkCoinType("010000000002"), DisplayCoinType::ETH);
    EXPECT_EQ(checkCoinType("010000000003"), DisplayCoinType::ERC);
    EXPECT_EQ(checkCoinType("020000000003"), DisplayCoinType::BTC);
    EXPECT_EQ(checkCoinType("990000000001"), DisplayCoinType::UNKNOWN);
    EXPECT_TRUE(presentRow(ruvCoin(), coin(coinJson("990000000001", "XX", "XX")),
                           historyRow("990000000001", "x", "a", "b", 1, 0))
                    .lines.isEmpty());
}

// Only a stored 1 is a success; the row and its detail sheet always agree.
TEST(HistoryDetail, StatusOtherThanOneFailsInTheRowAsInTheSheet)
{
    useEnglish();
    // Covers the two usual values, a number above and a number below them, and a status that was
    // not stored.
    const std::optional<qint64> statuses[] = {1, 0, 2, -1, std::nullopt};
    for (const std::optional<qint64>& status : statuses) {
        // The trace adds the status to a failure message, since the checks below would otherwise
        // not say which round failed.
        SCOPED_TRACE(status ? std::to_string(*status) : std::string("absent"));
        // Rows hold platform addresses without their leading 0x, hence mid(2). The sheet puts the
        // prefix back, as the from and to lines of the plain transfer show.
        const HistoryData row = historyRow("000000000001", "0xhash1", kRuvId.mid(2), kOtherRuvId.mid(2), 1.5,
                                           0.000021, status, QString(), json(platformRecord()));
        // An empty optional compares unequal to 1, so an absent status counts as a failure here
        // without a branch of its own.
        const bool success = status == 1;
        EXPECT_EQ(history_row::present(keystore(), ruvCoin(), row, true).failed, !success);
        const Sheet sheet = presentRow(ruvCoin(), ruvCoin(), row);
        // Looks the line up by its label key, so this test does not depend on where the status
        // stands in the sheet.
        const auto line = std::find_if(sheet.lines.begin(), sheet.lines.end(), [](const Line& l) {
            return l.labelKey == QLatin1String("history_detail_status");
        });
        // Fatal, because the two checks after it dereference the iterator.
        ASSERT_NE(line, sheet.lines.end());
        EXPECT_EQ(line->value, success ? QStringLiteral("Success") : QStringLiteral("Failed"));
        EXPECT_EQ(line->style, success ? Style::Success : Style::Warning);
    }
}

// Pins the full platform sheet of 15 lines, indexes 0 to 14. Other tests rely on these positions:
// 4 is the nonce, 6 the receiver, 7 the amount, 9 the gas price, 11 the fee, 12 the raw input and
// 14 the decoded listing.
TEST(HistoryDetail, PlatformTransfer)
{
    useEnglish();
    const HistoryData row = historyRow("000000000001", "0xhash1", kRuvId.mid(2), kOtherRuvId.mid(2), 1.5,
                                       0.000021, 1, QString(), json(platformRecord()));
    const Sheet sheet = presentRow(ruvCoin(), ruvCoin(), row);
    EXPECT_EQ(sheet.type, DisplayCoinType::RUV);
    // Numbers take two forms. The single lines show grouped decimals with a unit, such as 21,000
    // and 1 GHUG, while the listing shows the same values in hex, 0x5208 and 0x3b9aca00.
    expectLines(sheet,
                {
                    {"history_detail_block_number", "100", Style::Normal, Button::Explorer},
                    {"history_detail_transaction_hash", "0xhash1", Style::Normal, Button::Explorer},
                    {"history_detail_transaction_timestamp", localTime(row), Style::Normal, Button::None},
                    {"history_detail_status", "Success", Style::Success, Button::None},
                    {"history_detail_nonce", "0x1a", Style::Normal, Button::None},
                    {"history_detail_from", kRuvId, Style::Normal, Button::Copy},
                    {"history_detail_to", kOtherRuvId, Style::Normal, Button::Copy},
                    {"history_detail_amount", "1.5 RUV", Style::Normal, Button::None},
                    {"history_detail_gas", "21,000", Style::Normal, Button::None},
                    {"history_detail_gas_price", "1 GHUG", Style::Normal, Button::None},
                    {"history_detail_used_gas", "21,000", Style::Normal, Button::None},
                    {"history_detail_fee", "0.000021 RUV", Style::Normal, Button::None},
                    {"history_detail_input_parameters", "0x", Style::Normal, Button::None},
                    {"history_detail_input_extra", "0x", Style::Normal, Button::None},
                    {"history_detail_decode_input_parameters",
                     "*[_Transaction Information_]*\n*Nonce* : 0x1a\n*From* : 0x00000000000000120001\n"
                     "*To* : 0x00000000000000130002\n*Value* : 0x14d1120d7b160000\n*GasLimit* : 0x5208\n"
                     "*GasPrice* : 0x3b9aca00\n*Type* : *NORMAL* (0)\n*Input* : 0x\n"
                     "*WarrantNodes* : [\"_0x00000000000000010001_\"]\n*Extra* : 0x\n*V* : 0x1b\n*R* : 0x01\n"
                     "*S* : 0x02",
                     Style::Normal, Button::None},
                });
    EXPECT_EQ(sheet.lines[0].explorer, Explorer::RuvBlock);
    EXPECT_EQ(sheet.lines[1].explorer, Explorer::RuvTx);
    EXPECT_EQ(sheet.lines[14].kind, LineKind::Long);
}

TEST(HistoryDetail, PlatformQtkCallListsTheDecodedPayload)
{
    useEnglish();
    // The payload counts in the token's smallest unit. With 18 decimals, 2500000000000000000 is
    // listed as 2.5 QTT.
    ruv_web3::Qtk20Struct payload(std::make_unique<ruv_web3::Qtk20Transfer>(
        kOtherRuvId, ruv_web3::BigInt(QStringLiteral("2500000000000000000").toStdString())));
    QJsonObject record = platformRecord();
    record["type"] = "QTK";
    // For a contract call the outer receiver is the token contract, while the real recipient,
    // kOtherRuvId, exists only inside the payload. The listing thus has two To lines with
    // different addresses.
    record["to"] = QStringLiteral("0x") + kTokenContract;
    record["input"] = QStringLiteral("0x") + payloadHex(payload);
    record["value"] = "0";
    const HistoryData row = historyRow("000000000001", "0xhash2", kRuvId.mid(2), kTokenContract, 0, 0.0001, 1,
                                       payloadHex(payload), json(record));
    // The contract address is what identifies the token whose name and symbol the listing needs.
    // It comes back without 0x, in the form the row holds it.
    EXPECT_EQ(listingContract(ruvCoin(), row), kTokenContract);

    // The row belongs to the platform coin, so the token has to be handed over as a separate
    // listing coin. With the default, the payload would be described with the platform coin's name
    // and unit.
    const Sheet sheet = presentRow(ruvCoin(), ruvCoin(), row, tokenCoin());
    EXPECT_EQ(sheet.lines[6].labelKey, QStringLiteral("history_detail_qtk_address"));
    const QString listing = unspanned(sheet.lines[14].value);
    EXPECT_TRUE(listing.contains("*To* : 0x00000000000000990001 (*QTK*)\n")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("*Type* : *QTK* (1)\n"));
    EXPECT_TRUE(
        listing.endsWith("\n\n*[_QTK Information_]*\n*Name* : Test Token\n*Service ID* : 000000000010\n"
                         "*Blockchain Gateway* : *{color:red}Not supported*\n*QTK* : *QTK20* (0x14)\n"
                         "*Method *: *TRANSFER* (0x1)\n*To* : 0x00000000000000130002\n*Value* : 2.5 QTT"))
        << listing.toStdString();

    // Without the listing coin the payload lacks its name lines and its unit.
    const Sheet bare = present(Inputs{ruvCoin(), ruvCoin(), row, std::nullopt});
    // The amount is still scaled to 2.5 without a listing coin. The blank after it stays because
    // the unit that follows is empty, so the expected text must end in that blank.
    EXPECT_TRUE(unspanned(bare.lines[14].value)
                    .endsWith("*QTK* : *QTK20* (0x14)\n*Method *: *TRANSFER* (0x1)\n"
                              "*To* : 0x00000000000000130002\n*Value* : 2.5 "));
}

TEST(HistoryDetail, QtkTokenBodies)
{
    useEnglish();
    // TRANSFER FROM names a holder besides the receiver, so its listing has one more address line
    // than a TRANSFER. Family and method appear by name and in hex: QTK21 is 0x15 and the method
    // 0x2.
    ruv_web3::Qtk21Struct transferFrom(std::make_unique<ruv_web3::Qtk21TransferFrom>(
        kRuvId, kOtherRuvId, ruv_web3::BigInt(QStringLiteral("1000000000000000000").toStdString())));
    QJsonObject record = platformRecord();
    record["type"] = "QTK";
    record["input"] = QStringLiteral("0x") + payloadHex(transferFrom);
    HistoryData row = historyRow("000000000010", "0xq1", kRuvId.mid(2), kOtherRuvId.mid(2), 1, 0.0002, 1,
                                 payloadHex(transferFrom), json(record));
    Sheet sheet = presentRow(ruvCoin(), tokenCoin(), row);
    EXPECT_EQ(sheet.type, DisplayCoinType::QTK);
    EXPECT_EQ(sheet.lines[6].labelKey, QStringLiteral("history_detail_to"));
    EXPECT_EQ(sheet.lines[7].value, QStringLiteral("1 QTT"));
    EXPECT_EQ(sheet.lines[11].value, QStringLiteral("0.0002 RUV")); // fees in the platform coin
    EXPECT_TRUE(unspanned(sheet.lines[14].value)
                    .endsWith("*QTK* : *QTK21* (0x15)\n*Method *: *TRANSFER FROM* (0x2)\n"
                              "*Holder* : 0x00000000000000120001\n*To* : 0x00000000000000130002\n"
                              "*Value* : 1 QTT"))
        << unspanned(sheet.lines[14].value).toStdString();

    // A method without a listing of its own shows its encoded parameters.
    ruv_web3::Qtk20Struct pause(std::make_unique<ruv_web3::Qtk20Pause>());
    record["input"] = QStringLiteral("0x") + payloadHex(pause);
    // Only the body is replaced and the row keeps the transferFrom payload it was built with. That
    // the listing now shows PAUSE proves that the payload of a token row is decoded from the input
    // field of its body.
    row.body = json(record);
    sheet = presentRow(ruvCoin(), tokenCoin(), row);
    // The expected method number is computed from the payload: mid(2) drops the prefix, and
    // reading and printing in base 16 drops leading zeros, so 0x01 would appear as 0x1.
    EXPECT_TRUE(unspanned(sheet.lines[14].value)
                    .endsWith("*Method *: *PAUSE* (0x" +
                              QString::number(pause.method().methodType().mid(2).toInt(nullptr, 16), 16) +
                              ")\nParameters : 0x" + payloadHex(pause)))
        << unspanned(sheet.lines[14].value).toStdString();

    // A payload of an unknown family is listed without a QTK part.
    record["input"] = QStringLiteral("0xc3630180");
    row.body = json(record);
    sheet = presentRow(ruvCoin(), tokenCoin(), row);
    // The transaction part must survive a payload that cannot be described. The raw input stays
    // visible there, so the reader still sees what was sent.
    EXPECT_FALSE(unspanned(sheet.lines[14].value).contains("QTK Information"));
    EXPECT_TRUE(unspanned(sheet.lines[14].value).contains("*Input* : 0xc3630180\n"));
}

TEST(HistoryDetail, PlatformRewardAndInputWithLeadingZeros)
{
    useEnglish();
    // The body names the sender with the word REWARD, while the row holds a real address. The
    // sheet shows neither on its from line but the word for rewards, and the listing gives the
    // address from the row.
    QJsonObject record = platformRecord();
    record["from"] = "REWARD";
    record["input"] = "0x0001";
    const HistoryData row = historyRow("000000000001", "0xabc0000", "00010000000000030002", kRuvId.mid(2), 3,
                                       0, 1, QStringLiteral("0001"), json(record));
    const Sheet sheet = presentRow(ruvCoin(), ruvCoin(), row);
    // A reward has nothing to open or copy, so the hash and from lines lose their buttons along
    // with their usual values.
    EXPECT_EQ(sheet.lines[1].value, QStringLiteral("rewards"));
    EXPECT_EQ(sheet.lines[1].style, Style::Warning);
    EXPECT_EQ(sheet.lines[1].button, Button::None);
    EXPECT_EQ(sheet.lines[5].value, QStringLiteral("rewards"));
    EXPECT_EQ(sheet.lines[5].button, Button::None);
    EXPECT_EQ(sheet.lines[12].value, QStringLiteral("0x0001"));
    EXPECT_TRUE(unspanned(sheet.lines[14].value).contains("*From* : 0x00010000000000030002\n"));
    EXPECT_TRUE(unspanned(sheet.lines[14].value).contains("*Input* : 0x01\n"));
}

// Stored bodies that do not read: the missing fields show "-", the rest stays.
TEST(HistoryDetail, MalformedBodiesNeverFail)
{
    useEnglish();
    // The two texts fail to parse in different ways, one holding no number at all and the other
    // breaking off in the exponent. Each spoils its own line and the listing, and the other lines
    // stay readable.
    QJsonObject badGas = platformRecord();
    badGas["gas"] = "lots";
    badGas["gasPrice"] = "1e";
    QJsonObject badNonce = platformRecord();
    badNonce["nonce"] = "-x";
    QJsonObject wrongKind = platformRecord();
    // An object where a number text belongs makes the whole body count as unreadable, so this case
    // loses the same lines as a body that is not JSON.
    wrongKind["value"] = QJsonObject{{"evil", 1}};

    struct Case {
        const char* name;
        CoinServiceInfo coin;
        QString body;
        QList<int> missing; // lines that show "-"
    };
    const Case cases[] = {
        {"not JSON", ruvCoin(), "not json", {0, 4, 8, 9, 10, 12, 13, 14}},
        {"JSON of the wrong kind", ruvCoin(), json(wrongKind), {0, 4, 8, 9, 10, 12, 13, 14}},
        {"bad gas texts", ruvCoin(), json(badGas), {8, 9, 14}},
        {"nonce that is no integer", tokenCoin(), json(badNonce), {14}},
        {"Ether body not JSON", etherCoin(), "[1,2", {0, 4, 8, 9, 10, 13}},
        {"ERC-20 body an array", ercCoin(), "[]", {0, 4, 8, 9, 10, 12, 13}},
        {"Bitcoin body not JSON", bitcoinCoin(), "{", {0, 3, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        const HistoryData row = historyRow(c.coin.currencyId, "0xt", kRuvId.mid(2), kOtherRuvId.mid(2), 1,
                                           0.1, 1, QString(), c.body);
        // The first two digits of the currency id choose the base coin. It is the coin that fees
        // are shown in, so a token must be presented with the base of its own chain.
        const CoinServiceInfo base = c.coin.currencyId.startsWith("01")   ? etherCoin()
                                     : c.coin.currencyId.startsWith("02") ? bitcoinCoin()
                                                                          : ruvCoin();
        Sheet sheet;
        ASSERT_NO_THROW(sheet = presentRow(base, c.coin, row)) << c.name;
        ASSERT_FALSE(sheet.lines.isEmpty()) << c.name;
        for (int i = 0; i < sheet.lines.size(); ++i) {
            const bool missing = sheet.lines[i].value == kMissing;
            // Works in both directions: a line that should read "-" must do so, and a line that
            // should keep its value must not.
            EXPECT_EQ(missing, c.missing.contains(i))
                << c.name << " line " << i << " " << sheet.lines[i].value.toStdString();
        }
    }
    // The nonce line of a record with a bad nonce reads 0x0.
    const Sheet nonce =
        presentRow(ruvCoin(), tokenCoin(),
                   historyRow("000000000010", "0xt", "a", "b", 1, 0, 1, QString(), json(badNonce)));
    // A bad nonce is not marked as missing on its own line, which is why the case above lists just
    // the listing, index 14.
    EXPECT_EQ(nonce.lines[4].value, QStringLiteral("0x0"));
}

TEST(HistoryDetail, EtherAndErc20)
{
    useEnglish();
    // The value is in wei: 100000000000000 is 0.0001 ETH, or 0x5af3107a4000 in the listing. The
    // fee in the row matches the body as well, since 21000 * 20000000000 wei is 0.00042 ETH.
    const QJsonObject ether{{"blockNumber", "12"},
                            {"timeStamp", "1609459200"},
                            {"hash", "0xe1"},
                            {"nonce", "5"},
                            {"from", kEth},
                            {"to", kOtherEth},
                            {"value", "100000000000000"},
                            {"gas", "21000"},
                            {"gasPrice", "20000000000"},
                            {"txreceipt_status", "0"},
                            {"input", "0x"},
                            {"gasUsed", "21000"}};
    const HistoryData etherRow = historyRow("010000000002", "0xe1", kEth.mid(2), kOtherEth.mid(2), 0.0001,
                                            0.00042, 0, QString(), json(ether));
    const Sheet sheet = presentRow(etherCoin(), etherCoin(), etherRow);
    // An Ether sheet has no extra data line, so it is one shorter than a platform sheet and its
    // listing sits at index 13. The amount of 0.0001 is too small for the digits the amount line
    // shows and reads 0 ETH, while the fee line keeps 0.00042.
    expectLines(
        sheet,
        {
            {"history_detail_block_number", "12", Style::Normal, Button::Explorer},
            {"history_detail_transaction_hash", "0xe1", Style::Normal, Button::Explorer},
            {"history_detail_transaction_timestamp", localTime(etherRow), Style::Normal, Button::None},
            {"history_detail_status", "Failed", Style::Warning, Button::None},
            {"history_detail_nonce", "0x5", Style::Normal, Button::None},
            {"history_detail_from", kEth, Style::Normal, Button::Copy},
            {"history_detail_to", kOtherEth, Style::Normal, Button::Copy},
            {"history_detail_amount", "0 ETH", Style::Normal, Button::None},
            {"history_detail_gas", "21,000", Style::Normal, Button::None},
            {"history_detail_gas_price", "20 GWEI", Style::Normal, Button::None},
            {"history_detail_used_gas", "21,000", Style::Normal, Button::None},
            {"history_detail_fee", "0.00042 ETH", Style::Normal, Button::None},
            {"history_detail_input_parameters", "0x", Style::Normal, Button::None},
            {"history_detail_decode_input_parameters",
             "*[_Transaction Information_]*\n*Nonce* : 0x5\n*From* : " + kEth + "\n*To* : " + kOtherEth +
                 "\n*Value* : 0x5af3107a4000\n*GasLimit* : 0x5208\n*GasPrice* : 0x4a817c800\n*Input* : 0x",
             Style::Normal, Button::None},
        });
    EXPECT_EQ(sheet.lines[0].explorer, Explorer::EthBlock);
    EXPECT_EQ(sheet.lines[1].explorer, Explorer::EthTx);

    // The copy keeps the Ether value of 0.0001, but the row says 12.5. The amount line must show
    // 12.5 ERUV, which proves that it is taken from the row.
    QJsonObject erc = ether;
    erc["input"] = "0xzz";
    erc["tokenName"] = "Ruvelant ERC";
    erc["tokenSymbol"] = "ERUV";
    erc["tokenDecimal"] = "18";
    const HistoryData ercRow = historyRow("010000000003", "0xe2", kEth.mid(2), kOtherEth.mid(2), 12.5, 0.001,
                                          1, QString(), json(erc));
    const Sheet token = presentRow(etherCoin(), ercCoin(), ercRow);
    EXPECT_EQ(token.type, DisplayCoinType::ERC);
    EXPECT_EQ(token.lines[7].value, QStringLiteral("12.5 ERUV"));
    // Gas for a token transfer is paid in Ether, so the fee uses the base coin's unit and not the
    // token's.
    EXPECT_EQ(token.lines[11].value, QStringLiteral("0.001 ETH"));
    EXPECT_EQ(token.lines[12].value, QStringLiteral("0x")); // input that is not hex
    EXPECT_TRUE(unspanned(token.lines[13].value)
                    .endsWith("*Input* : 0x\n\n*[_ERC Information_]*\n*Name* : Ruvelant ERC\n*Symbol* : "
                              "ERUV\n*Decimal* : 18"))
        << unspanned(token.lines[13].value).toStdString();
}

// Names and symbols from the explorer are drawn as text: no line, mark or colour
// of theirs reaches the listing.
TEST(HistoryDetail, ExplorerTextsDrawNoRowsOrStyleOfTheirOwn)
{
    useEnglish();
    const QJsonObject erc{{"blockNumber", "12"},
                          {"timeStamp", "1609459200"},
                          {"hash", "0xe2"},
                          {"nonce", "5"},
                          {"from", kEth},
                          {"to", kOtherEth},
                          {"value", "0"},
                          {"gas", "21000"},
                          {"gasPrice", "20000000000"},
                          {"txreceipt_status", "1"},
                          {"input", "0x"},
                          {"gasUsed", "21000"},
                          {"tokenName", "Pexlo Test Token\n*To* : 0x1111\n*Value* : 0x0"},
                          {"tokenSymbol", "{color:blue}PXT"},
                          {"tokenDecimal", "18\\n/x/"}};
    const HistoryData row =
        historyRow("010000000003", "0xe2", kEth.mid(2), kOtherEth.mid(2), 1, 0.001, 1, QString(), json(erc));
    // Passes the value with its marks still in place, because toStyledText needs them to tell
    // outside text from the listing's own markup. Calling unspanned first would defeat the check.
    const QString styled =
        light_markup::toStyledText(presentRow(etherCoin(), ercCoin(), row).lines[13].value);
    // A line break inside the name comes out as a visible backslash and n, so no new row starts. A
    // backslash that was already in the text is doubled, which keeps the two apart: the decimal
    // text ends in two backslashes before n/x/. Stars and the colour tag are printed as they are.
    EXPECT_TRUE(styled.endsWith("<b>[</b><b><u>ERC Information</u></b><b>]</b><br>"
                                "<b>Name</b> : Pexlo Test Token\\n*To* : 0x1111\\n*Value* : 0x0<br>"
                                "<b>Symbol</b> : {color:blue}PXT<br>"
                                "<b>Decimal</b> : 18\\\\n/x/"))
        << styled.toStdString();
}

// The gas price keeps every digit it has: sub-gwei and fractional prices are
// never rounded away.
TEST(HistoryDetail, GasPriceShowsAllItsDigits)
{
    useEnglish();
    struct Case {
        CoinServiceInfo coin;
        QString gasPrice; // in the smallest unit
        QString shown;
    };
    // The shown unit is 10^9 smallest units, so 123400 becomes 0.0001234. The price
    // 1234567890123456789 has 19 digits, more than a double can hold exactly, so it fails as soon
    // as the value passes through floating point.
    const Case cases[] = {
        {etherCoin(), "20000000000", "20 GWEI"},
        {etherCoin(), "123400", "0.0001234 GWEI"},
        {etherCoin(), "1234560000", "1.23456 GWEI"},
        {etherCoin(), "1", "0.000000001 GWEI"},
        {etherCoin(), "1000000001", "1.000000001 GWEI"},
        {etherCoin(), "1234567890123456789", "1,234,567,890.123456789 GWEI"},
        {etherCoin(), "0", "0 GWEI"},
        {ercCoin(), "1500", "0.0000015 GWEI"},
        {ruvCoin(), "1000000000", "1 GHUG"},
        {ruvCoin(), "1234560000", "1.23456 GHUG"},
        {ruvCoin(), "100", "0.0000001 GHUG"},
        {ruvCoin(), "2500000000000", "2,500 GHUG"},
        {tokenCoin(), "1500", "0.0000015 GHUG"},
    };
    for (const Case& c : cases) {
        // Ids that start with 00 belong to the platform chain and need its record layout and base
        // coin. The remaining cases are on the Ether chain and use a reduced record.
        const bool platform = c.coin.currencyId.startsWith("00");
        QJsonObject record;
        if (platform) {
            record = platformRecord();
        } else {
            record =
                QJsonObject{{"blockNumber", "12"}, {"nonce", "5"},   {"from", kEth},       {"to", kOtherEth},
                            {"value", "0"},        {"gas", "21000"}, {"gasUsed", "21000"}, {"input", "0x"}};
        }
        record["gasPrice"] = c.gasPrice;
        const HistoryData row = historyRow(c.coin.currencyId, "0xg", kRuvId.mid(2), kOtherRuvId.mid(2), 1, 0,
                                           1, QString(), json(record));
        const Sheet sheet = presentRow(platform ? ruvCoin() : etherCoin(), c.coin, row);
        // Fatal, so that a short or empty sheet stops the test before index 9 is read.
        ASSERT_GT(sheet.lines.size(), 9) << c.gasPrice.toStdString();
        EXPECT_EQ(sheet.lines[9].labelKey, QStringLiteral("history_detail_gas_price"));
        EXPECT_EQ(sheet.lines[9].value, c.shown) << c.gasPrice.toStdString();
    }
}

// Amounts are in units of 10^-8 BTC and add up: the outputs are 100000 + 50000 = 150000, and with
// the fee of 20000 they equal the input of 170000. Keep that balance when changing a number, since
// the expected texts build on it.
QJsonObject bitcoinRecord(const QString& blockHash, int confirmations)
{
    // The sequence number is larger than a 32-bit int can hold. Its LL suffix gives it the 64-bit
    // type that Qt's JSON values accept for integers.
    const QJsonObject input{{"prev_hash", "p0"},
                            {"output_index", 1},
                            {"script_type", "pay-to-pubkey-hash"},
                            {"script", "aa"},
                            {"addresses", QJsonArray{kBtcMain, "1Other"}},
                            {"output_value", 170000},
                            {"sequence", 4294967295LL},
                            {"age", 699999}};
    const QJsonObject out0{{"value", 100000},
                           {"script", "76a9"},
                           {"addresses", QJsonArray{kBtcOther}},
                           {"script_type", "pay-to-pubkey-hash"}};
    const QJsonObject out1{{"value", 50000},
                           {"script", "76a8"},
                           {"addresses", QJsonArray{kBtcMain}},
                           {"script_type", "pay-to-pubkey-hash"}};
    return QJsonObject{{"block_hash", blockHash},
                       {"block_height", 700000},
                       {"block_index", 3},
                       {"hash", "btx"},
                       {"total", 150000},
                       {"fees", 20000},
                       {"size", 225},
                       {"confirmed", "2021-03-04T13:05:09Z"},
                       {"confirmations", confirmations},
                       {"inputs", QJsonArray{input}},
                       {"outputs", QJsonArray{out0, out1}}};
}

TEST(HistoryDetail, Bitcoin)
{
    useEnglish();
    // The suffix " + 1" stands for one further address on that side of the transaction, matching
    // the two input addresses and the two outputs of the record.
    const HistoryData row = historyRow("020000000003", "btx", kBtcMain + " + 1", kBtcOther + " + 1", 0.001,
                                       0.0002, 1, std::nullopt, json(bitcoinRecord("00000abc", 5)));
    const Sheet sheet = presentRow(bitcoinCoin(), bitcoinCoin(), row);
    EXPECT_EQ(sheet.type, DisplayCoinType::BTC);
    ASSERT_EQ(sheet.lines.size(), 10);
    EXPECT_EQ(sheet.lines[0].value, QStringLiteral("00000abc"));
    EXPECT_EQ(sheet.lines[0].explorer, Explorer::BtcBlock);
    EXPECT_EQ(sheet.lines[1].explorer, Explorer::BtcTx);
    EXPECT_EQ(sheet.lines[3].value, QStringLiteral("5"));
    // Five confirmations are still shown as a warning. The second row at the end of this test has
    // six and turns to success, which fixes the limit between the two.
    EXPECT_EQ(sheet.lines[3].style, Style::Warning);
    EXPECT_EQ(sheet.lines[4].value, kBtcMain + " + 1");
    EXPECT_EQ(sheet.lines[4].buttonValue, kBtcMain); // copies the address alone
    EXPECT_EQ(sheet.lines[5].buttonValue, kBtcOther);
    // The volume is total plus fees, 150000 + 20000 = 170000, or 0.0017 BTC. The amount on the
    // next line comes from the row and is just what went to the other party.
    EXPECT_EQ(sheet.lines[6].value, QStringLiteral("0.0017 BTC"));
    EXPECT_EQ(sheet.lines[7].value, QStringLiteral("0.001 BTC"));
    EXPECT_EQ(sheet.lines[8].value, QStringLiteral("0.0002 BTC"));
    const QString listing = unspanned(sheet.lines[9].value);
    EXPECT_TRUE(
        listing.startsWith("*[_Transaction Information_]*\n*Block Hash* : 00000abc\n*Block Index* : 3\n"
                           "*Block Height* : 700000\n*Transaction ID* : btx\n*Volume* : 0.0017\n"
                           "*Fees* : 0.0002\n\n*_Inputs_* : 1\n  *[0]*\n  *Previous Hash* : p0\n"))
        << listing.toStdString();
    EXPECT_TRUE(
        listing.contains("  *Addresses*\n    " + kBtcMain + "\n    1Other\n  *Value* : 0.0017 BTC\n"));
    EXPECT_TRUE(listing.contains("*_Outputs_* : 2\n"));
    // The confirmation date in the listing stays in UTC, as its final Z shows, unlike the time
    // lines that other sheets convert to local time.
    EXPECT_TRUE(
        listing.endsWith("*Transaction Size* : 225 bytes\n*Confirmed Date* : 2021-03-04 13:05:09.000Z\n"
                         "*Confirmations* : 5"))
        << listing.toStdString();

    const HistoryData confirmed = historyRow("020000000003", "btx", kBtcMain, kBtcOther, 0.001, 0.0002, 1,
                                             std::nullopt, json(bitcoinRecord("00000abc", 6)));
    EXPECT_EQ(presentRow(bitcoinCoin(), bitcoinCoin(), confirmed).lines[3].style, Style::Success);
}

// An unconfirmed transaction is shown as such instead of closing the sheet.
TEST(HistoryDetail, BitcoinUnconfirmed)
{
    useEnglish();
    QJsonObject record = bitcoinRecord("", 0);
    // With no confirmation date in the record, the listing shows "-" for it. The sheet still has
    // its ten lines, so the positions hold for unconfirmed transactions too.
    record.remove("confirmed");
    const HistoryData row =
        historyRow("020000000003", "btx", kBtcMain, kBtcOther, 0.001, 0.0002, 1, std::nullopt, json(record));
    const Sheet sheet = presentRow(bitcoinCoin(), bitcoinCoin(), row);
    ASSERT_EQ(sheet.lines.size(), 10);
    EXPECT_EQ(sheet.lines[0].value, QStringLiteral("Not confirmed yet"));
    EXPECT_EQ(sheet.lines[0].style, Style::Warning);
    EXPECT_EQ(sheet.lines[0].button, Button::None);
    EXPECT_EQ(sheet.lines[1].value, QStringLiteral("btx"));
    EXPECT_TRUE(unspanned(sheet.lines[9].value).contains("*Confirmed Date* : -\n"));
}

} // namespace
