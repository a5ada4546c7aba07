#include <gtest/gtest.h>

#include "data/number_ext.h"
#include "ruv_web3/utils/errors.h"
#include "widget/input_formatter/amount_input_formatter.h"
#include "widget/input_formatter/fixed_length_input_formatter.h"

namespace {

AmountInputFormatter sendAmount()
{
    return AmountInputFormatter(
        NumberFormat::fromPattern(AmountInputFormatter::kSendPattern, QLocale(QLocale::English)));
}

struct AmountCase {
    const char* name;
    QString typed; // the field's new text, caret at `caret`
    int caret;
    QString shown;
    int shownCaret;
};

class AmountTyping : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTyping, ShowsGroupedTextWithCaretBesideTypedCharacter)
{
    const AmountCase& c = GetParam();
    AmountInputFormatter formatter = sendAmount();
    const TextEditingValue out =
        formatter.formatEditUpdate(TextEditingValue{}, TextEditingValue::withCaret(c.typed, c.caret));
    EXPECT_EQ(out.text, c.shown);
    EXPECT_EQ(out.selectionBase, c.shownCaret);
    EXPECT_EQ(out.selectionExtent, c.shownCaret);
    EXPECT_EQ(out.composingStart, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountTyping,
    ::testing::Values(AmountCase{"Groups", "1234567", 7, "1,234,567", 9},
                      AmountCase{"LeadingZerosVanish", "0012", 4, "12", 2},
                      AmountCase{"EmptyStaysEmpty", "", 0, "", 0},
                      AmountCase{"LoneSeparatorReadAsZeroPoint", ".", 1, "0.", 2},
                      AmountCase{"LeadingSeparatorReadAsZeroPoint", ".5", 2, "0.5", 3},
                      AmountCase{"TrailingSeparatorKept", "12.", 3, "12.", 3},
                      AmountCase{"SecondSeparatorShownThenDropped", "1.5.", 4, "1.5.", 4},
                      AmountCase{"DigitAfterSecondSeparator", "1.5.3", 5, "1.53", 4},
                      AmountCase{"PastedGroupedText", "1,234.5", 7, "1,234.5", 7},
                      AmountCase{"IntegerCutTo18Digits", "12345678901234567890", 20,
                                 "123,456,789,012,345,678", 23},
                      AmountCase{"FractionCutToNine", "0.1234567891", 12, "0.123456789", 11},
                      AmountCase{"LetterDropped", "12a", 3, "12", 2},
                      AmountCase{"MinusDroppedCaretStays", "1-2", 2, "12", 1},
                      AmountCase{"CaretAtEnd", "1234", 4, "1,234", 5},
                      AmountCase{"CaretAfterFirstDigit", "1234", 1, "1,234", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AmountInputFormatter, ItsOwnTextReportedBackIsReturnedUnchanged)
{
    AmountInputFormatter formatter = sendAmount();
    const TextEditingValue typed = TextEditingValue::withCaret(QStringLiteral("1234"), 4);
    const TextEditingValue shown = formatter.formatEditUpdate({}, typed);
    EXPECT_EQ(shown.text, QStringLiteral("1,234"));
    // The field reports the shown text again (for example a selection change).
    const TextEditingValue again = TextEditingValue::withCaret(shown.text, 2);
    EXPECT_EQ(formatter.formatEditUpdate(shown, again), again);
}

// Typing on past the 18th integer digit, key by key: every further digit is cut,
// also when the field reports the same text twice in a row, and the groups stay
// groups of three (32 nines once showed "999,999,999,999,999,9999").
TEST(AmountInputFormatter, DigitsBeyondTheLimitStayCutKeyByKey)
{
    AmountInputFormatter formatter = sendAmount();
    TextEditingValue value;
    for (int i = 0; i < 32; ++i) {
        const TextEditingValue next =
            TextEditingValue::withCaret(value.text + QLatin1Char('9'), value.text.size() + 1);
        value = formatter.formatEditUpdate(value, next);
    }
    EXPECT_EQ(value.text, QStringLiteral("999,999,999,999,999,999"));
    EXPECT_EQ(formatter.lastRefusal(), AmountInputFormatter::Refusal::IntegerDigits);
}

// What the field refuses is said, as the user types; an edit that only removes
// characters refuses nothing.
TEST(AmountInputFormatter, RefusalsAreNamed)
{
    using Refusal = AmountInputFormatter::Refusal;
    struct Case {
        const char* name;
        QString before;
        QString after;
        QString shown;
        Refusal refusal;
    };
    const Case cases[] = {
        {"MinusTyped", "", "-", "", Refusal::Sign},
        {"MinusPasted", "", "-5", "5", Refusal::Sign},
        {"PlusTyped", "5", "+5", "5", Refusal::Sign},
        {"LetterTyped", "12", "12a", "12", Refusal::NotANumber},
        {"TenthFractionDigit", "0.123456789", "0.1234567891", "0.123456789", Refusal::FractionDigits},
        {"NineteenthIntegerDigit", "123,456,789,012,345,678", "123,456,789,012,345,6789",
         "123,456,789,012,345,678", Refusal::IntegerDigits},
        {"GroupedPasteIsFine", "", "1,234.5", "1,234.5", Refusal::None},
        {"DigitTaken", "1", "12", "12", Refusal::None},
        {"Deletion", "1,234", "1,23", "123", Refusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmountInputFormatter formatter = sendAmount();
        const TextEditingValue out =
            formatter.formatEditUpdate(TextEditingValue::withCaret(c.before, int(c.before.size())),
                                       TextEditingValue::withCaret(c.after, int(c.after.size())));
        EXPECT_EQ(out.text, c.shown);
        EXPECT_EQ(formatter.lastRefusal(), c.refusal);
    }
}

// A group separator counts only where it groups (three digits after it, before the
// decimal point); where the locale writes a decimal comma the comma is that point.
// Anywhere else it stays in the field, refused, and the text names no amount: the
// digits around it are never joined into a larger number. Pasted or typed key by
// key, the field ends the same.
TEST(AmountInputFormatter, CommasAreReadExactlyOrRefused)
{
    struct Case {
        const char* text;
        QString shown;
        const char* units; // the amount read from the shown text at 9 decimals; none: refused
    };
    const struct {
        QLocale locale;
        std::vector<Case> cases;
    } tables[] = {
        {QLocale(QLocale::English),
         {{"0,5", "0,5", nullptr},
          {"1,25", "1,25", nullptr},
          {"1,000", "1,000", "1000000000000"},
          {"1,000.5", "1,000.5", "1000500000000"},
          {"1,00", "1,00", nullptr},
          {",5", ",5", nullptr},
          {"1,,000", "1,,000", nullptr},
          {"1,234,567", "1,234,567", "1234567000000000"},
          {"1.000,5", "1.000,5", nullptr}}},
        {QLocale(QLocale::German, QLocale::Germany),
         {{"0,5", "0,5", "500000000"},
          {"1,25", "1,25", "1250000000"},
          {"1,000", "1,000", "1000000000"},
          {"1,000.5", "1,000.5", nullptr},
          {"1,00", "1,00", "1000000000"},
          {",5", "0,5", "500000000"},
          {"1,,000", "1,000", "1000000000"},
          {"1.000", "1.000", "1000000000000"},
          {"0.5", "0.5", nullptr}}},
    };
    using Refusal = AmountInputFormatter::Refusal;
    for (const auto& table : tables) {
        for (const Case& c : table.cases) {
            const QString text = QString::fromUtf8(c.text);
            SCOPED_TRACE(table.locale.name().toStdString() + " " + c.text);
            AmountInputFormatter pasting(
                NumberFormat::fromPattern(AmountInputFormatter::kSendPattern, table.locale));
            const TextEditingValue pasted =
                pasting.formatEditUpdate({}, TextEditingValue::withCaret(text, int(text.size())));
            AmountInputFormatter typing(
                NumberFormat::fromPattern(AmountInputFormatter::kSendPattern, table.locale));
            TextEditingValue typed;
            for (const QChar key : text)
                typed = typing.formatEditUpdate(
                    typed, TextEditingValue::withCaret(typed.text + key, int(typed.text.size() + 1)));
            for (const auto& [formatter, out] : {std::pair{&pasting, pasted}, std::pair{&typing, typed}}) {
                EXPECT_EQ(out.text.toStdString(), c.shown.toStdString());
                EXPECT_EQ(out.selectionExtent, out.text.size());
                EXPECT_EQ(formatter->lastRefusal() == Refusal::Grouping, c.units == nullptr);
                if (c.units) {
                    EXPECT_EQ(ValueConverter::decimalStringToBigInt(out.text, 9, table.locale),
                              BigInt(c.units));
                } else {
                    EXPECT_THROW(ValueConverter::decimalStringToBigInt(out.text, 9, table.locale),
                                 ruv_web3::FormatException);
                }
            }
        }
    }
}

// Mending a refused comma, or moving the field's own groups by typing digits,
// gives the grouped amount again.
TEST(AmountInputFormatter, OwnGroupsFollowTheDigits)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        QString shown;
    };
    const Case cases[] = {
        {"DigitTypedBehindTheGroup", "1,234", "1,2345", "12,345"},
        {"GroupDigitDeleted", "1,234", "1,34", "134"},
        {"RefusedCommaDeleted", "0,5", "05", "5"},
        {"RefusedCommaMadeAPoint", "0,5", "0.5", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmountInputFormatter formatter = sendAmount();
        formatter.formatEditUpdate({}, TextEditingValue::withCaret(c.before, int(c.before.size())));
        const TextEditingValue out =
            formatter.formatEditUpdate(TextEditingValue::withCaret(c.before, int(c.before.size())),
                                       TextEditingValue::withCaret(c.after, int(c.after.size())));
        EXPECT_EQ(out.text, c.shown);
        EXPECT_NE(formatter.lastRefusal(), AmountInputFormatter::Refusal::Grouping);
    }
}

TEST(AmountInputFormatter, SelectionSplitsTheFilter)
{
    // "1x|23|4" with "23" selected: the letter before the selection is dropped and
    // the selection stays on the kept characters.
    AmountInputFormatter formatter = sendAmount();
    TextEditingValue value{QStringLiteral("1x234"), 2, 4};
    const TextEditingValue out = formatter.formatEditUpdate({}, value);
    EXPECT_EQ(out.text, QStringLiteral("1,234"));
    EXPECT_EQ(out.selectionExtent, 4);
}

TEST(AmountInputFormatter, PatternLimitsFractionDigits)
{
    const NumberFormat edit =
        NumberFormat::fromPattern(AmountInputFormatter::kAmountEditPattern, QLocale(QLocale::English));
    EXPECT_EQ(edit.maximumFractionDigits, 18);
    EXPECT_EQ(edit.groupingSize, 3);
    AmountInputFormatter formatter(edit);
    EXPECT_EQ(formatter.formatPattern(QStringLiteral("0.12345678901234567899")),
              QStringLiteral("0.123456789012345678"));
}

TEST(AmountInputFormatter, KoreanUsesTheSameSeparators)
{
    AmountInputFormatter formatter(NumberFormat::fromPattern(AmountInputFormatter::kSendPattern,
                                                             QLocale(QLocale::Korean, QLocale::SouthKorea)));
    EXPECT_EQ(formatter.formatPattern(QStringLiteral("1234.5")), QStringLiteral("1,234.5"));
}

struct AddressCase {
    const char* name;
    QString currencyId;
    QString typed; // typed key by key into the empty field
    QString shown;
};

class AddressTyping : public ::testing::TestWithParam<AddressCase> {};

// One character at a time the field keeps its prefix and the allowed characters.
TEST_P(AddressTyping, KeepsPrefixAndAllowedCharacters)
{
    const AddressCase& c = GetParam();
    FixedLengthInputFormatter formatter =
        FixedLengthInputFormatter::forCurrency(c.currencyId, QStringLiteral("지원하지 않음 (N/A)"));
    TextEditingValue value = formatter.formatEditUpdate({}, TextEditingValue::withCaret(QString(), 0));
    for (const QChar key : c.typed) {
        const int at = value.selectionExtent;
        value = formatter.formatEditUpdate(
            value, TextEditingValue::withCaret(value.text.left(at) + key + value.text.mid(at), at + 1));
        EXPECT_FALSE(formatter.keptAsGiven());
    }
    EXPECT_EQ(value.text, c.shown);
    EXPECT_LE(value.selectionBase, value.text.size());
}

const QString kHex42 = QStringLiteral("0123456789abcdef0123456789ABCDEF0123456789");

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressTyping,
    ::testing::Values(
        AddressCase{"EthereumTyped", "010000000002", "ab", "0xab"},
        AddressCase{"EthereumTypedCutTo40", "010000000002", "0x" + kHex42, "0x" + kHex42.left(40)},
        AddressCase{"EthereumNoHexAtAll", "010000000002", "zz", "0xzz"},
        AddressCase{"EthereumMixedKeepsHex", "010000000003", "0xg1h2", "0x12"},
        AddressCase{"RuvelantCutTo20", "000000000001", "0x" + kHex42, "0x" + kHex42.left(20)},
        AddressCase{"RuvelantWithHexHeadingInId", "0x000000000001", "ab", "0xab"},
        AddressCase{"BitcoinNoPrefix", "020000000003", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT!",
                    "1BoatSLRHtKNngkdXEeobR76b53LETtpyT"},
        AddressCase{"BitcoinCutTo50", "020000000003", QString(60, QLatin1Char('a')),
                    QString(50, QLatin1Char('a'))},
        AddressCase{"UnsupportedShowsOnlyItsText", "990000000001", "0xabc", "지원하지 않음 (N/A)"},
        AddressCase{"UnsupportedEmpty", "", "", "지원하지 않음 (N/A)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixedLengthInputFormatter, DeletingTheXKeepsTheDigits)
{
    FixedLengthInputFormatter formatter =
        FixedLengthInputFormatter::forCurrency(QStringLiteral("010000000002"), {});
    const TextEditingValue out =
        formatter.formatEditUpdate(TextEditingValue::withCaret(QStringLiteral("0x12"), 2),
                                   TextEditingValue::withCaret(QStringLiteral("012"), 1));
    EXPECT_EQ(out.text, QStringLiteral("0x012"));
}

// A paste or a dropped text is never rewritten into another address: what the
// formatter would change stays exactly as given, for the sheet to read or refuse.
TEST(FixedLengthInputFormatter, PastesAreNeverRewritten)
{
    const QString ruv = QStringLiteral("00000000000012ab0099");
    const QString eth = QStringLiteral("e78a0f7e598cc8b0bb87894b0f60dd2a88d6a8ab");
    const QString share = QStringLiteral("https://wallet.ruvelant.io/share?wid=000000000001&t=") + ruv +
                          QStringLiteral("&v=de0b6b3a7640000");
    struct Case {
        const char* name;
        QString currencyId;
        QString before; // the field's text, caret at its end
        QString pasted;
        QString shown;
        bool kept;
    };
    const Case cases[] = {
        {"ShareLinkIntoEmptyField", "000000000001", "", share, share, true},
        {"ShareLinkBehindTheBarePrefix", "000000000001", "0x", share, share, true},
        {"BitcoinAddressIntoRuv", "000000000001", "", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT",
         "1BoatSLRHtKNngkdXEeobR76b53LETtpyT", true},
        {"TypoLetterInside", "010000000002", "", "0x" + eth.left(20) + "g" + eth.mid(21),
         "0x" + eth.left(20) + "g" + eth.mid(21), true},
        {"OneDigitTooMany", "000000000001", "", "0x" + ruv + "1", "0x" + ruv + "1", true},
        {"BlanksAround", "000000000001", "", " 0x" + ruv + "\n", " 0x" + ruv + "\n", true},
        {"BlankInside", "000000000001", "", "0x0000000000 0012ab0099", "0x0000000000 0012ab0099", true},
        {"AddressAsItShouldBe", "010000000002", "", "0x" + eth, "0x" + eth, false},
        {"AddressWithoutItsPrefix", "000000000001", "", ruv, "0x" + ruv, false},
        {"AddressBehindTheBarePrefix", "000000000001", "0x", "0x" + ruv, "0x" + ruv, false},
        {"DigitsBehindTheBarePrefix", "000000000001", "0x", ruv, "0x" + ruv, false},
        {"BitcoinAddress", "020000000003", "", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT",
         "1BoatSLRHtKNngkdXEeobR76b53LETtpyT", false},
        {"UnsupportedShowsOnlyItsText", "990000000001", "", "0xabc", "N/A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedLengthInputFormatter formatter = FixedLengthInputFormatter::forCurrency(c.currencyId, "N/A");
        const TextEditingValue before = TextEditingValue::withCaret(c.before, int(c.before.size()));
        const TextEditingValue out = formatter.formatEditUpdate(
            before, TextEditingValue::withCaret(c.before + c.pasted, int(c.before.size() + c.pasted.size())));
        EXPECT_EQ(out.text.toStdString(), c.shown.toStdString());
        EXPECT_EQ(formatter.keptAsGiven(), c.kept);
        EXPECT_EQ(out.selectionExtent, out.text.size());
    }
}

// Pasted in front of the prefix the field shows, the text takes the prefix's place.
TEST(FixedLengthInputFormatter, APasteInFrontOfTheBarePrefixReplacesIt)
{
    FixedLengthInputFormatter formatter =
        FixedLengthInputFormatter::forCurrency(QStringLiteral("000000000001"), {});
    const QString link = QStringLiteral("ruvelant://transaction?wid=000000000001&t=00000000000012ab0099");
    const TextEditingValue out = formatter.formatEditUpdate(
        TextEditingValue::withCaret(QStringLiteral("0x"), 0),
        TextEditingValue::withCaret(link + QStringLiteral("0x"), int(link.size())));
    EXPECT_EQ(out.text, link);
    EXPECT_TRUE(formatter.keptAsGiven());
}

// A text kept as given is edited as the user types, never filtered, until the
// field is emptied.
TEST(FixedLengthInputFormatter, AKeptTextIsEditedAsItIs)
{
    FixedLengthInputFormatter formatter =
        FixedLengthInputFormatter::forCurrency(QStringLiteral("000000000001"), {});
    const QString kept = QStringLiteral("1BoatSLRHtKNngkdXEeobR76b53LETtpyT");
    TextEditingValue value =
        formatter.formatEditUpdate({}, TextEditingValue::withCaret(kept, int(kept.size())));
    ASSERT_EQ(value.text, kept);
    // Backspace at the end: the letters stay, nothing turns it into "0x1Bad…".
    value =
        formatter.formatEditUpdate(value, TextEditingValue::withCaret(kept.chopped(1), int(kept.size()) - 1));
    EXPECT_EQ(value.text, kept.chopped(1));
    EXPECT_TRUE(formatter.keptAsGiven());
    value = formatter.formatEditUpdate(value, TextEditingValue::withCaret(QString(), 0));
    EXPECT_EQ(value.text, QStringLiteral("0x"));
    EXPECT_FALSE(formatter.keptAsGiven());
}

TEST(FixedLengthInputFormatter, CaretBeyondTheTextMovesToItsEnd)
{
    FixedLengthInputFormatter formatter(QStringLiteral("0x"), 4,
                                        QRegularExpression(QStringLiteral("[0-9a-f]")));
    // A fifth digit typed at the end is cut; the caret stays at the end.
    const TextEditingValue out =
        formatter.formatEditUpdate(TextEditingValue::withCaret(QStringLiteral("0x1234"), 6),
                                   TextEditingValue::withCaret(QStringLiteral("0x12345"), 7));
    EXPECT_EQ(out.text, QStringLiteral("0x1234"));
    EXPECT_EQ(out.selectionBase, 6);
    EXPECT_EQ(out.selectionExtent, 6);

    const TextEditingValue inside =
        formatter.formatEditUpdate(TextEditingValue::withCaret(QStringLiteral("0x2"), 2),
                                   TextEditingValue::withCaret(QStringLiteral("0x12"), 3));
    EXPECT_EQ(inside.selectionBase, 3);
}

// Typing an address key by key into the empty field: the prefix comes in front and
// the caret stays behind the last character typed, so the address reads as typed.
TEST(FixedLengthInputFormatter, TypingKeyByKeyKeepsTheOrder)
{
    for (const QString& typed : {QStringLiteral("00000000000012ab0099"), QStringLiteral("x0y1")}) {
        SCOPED_TRACE(typed.toStdString());
        FixedLengthInputFormatter formatter =
            FixedLengthInputFormatter::forCurrency(QStringLiteral("000000000001"), {});
        TextEditingValue value = TextEditingValue::withCaret(QString(), 0);
        for (const QChar key : typed) {
            const int at = value.selectionExtent;
            const QString next = value.text.left(at) + key + value.text.mid(at);
            value = formatter.formatEditUpdate(value, TextEditingValue::withCaret(next, at + 1));
        }
        QString expected = typed;
        expected.remove(QRegularExpression(QStringLiteral("[^0-9a-fA-F]")));
        EXPECT_EQ(value.text, QStringLiteral("0x") + expected);
        EXPECT_EQ(value.selectionExtent, value.text.size());
    }
}

// The user types the address with its own "0x", key by key, or pastes it behind
// the "0x" the field already shows: that "0x" is the prefix, never a digit "0" of
// the address (which would shift every digit and cut the last one off).
TEST(FixedLengthInputFormatter, TheAddressOwnPrefixIsNeverTakenForADigit)
{
    const QString ruv = QStringLiteral("00000000000001010002");
    const QString eth = QStringLiteral("e78a0f7e598cc8b0bb87894b0f60dd2a88d6a8ab");
    struct Case {
        const char* name;
        QString currencyId;
        QString shownBefore; // the field's text, caret at its end
        QString keys;        // typed one by one; a paste when `paste`
        bool paste;
        QString shown;
    };
    const Case cases[] = {
        {"RuvTypedWithPrefix", "000000000001", "", "0x" + ruv, false, "0x" + ruv},
        {"EthTypedWithPrefix", "010000000002", "", "0x" + eth, false, "0x" + eth},
        {"RuvPastedBehindShownPrefix", "000000000001", "0x", "0x" + ruv, true, "0x" + ruv},
        {"EthPastedIntoEmptyField", "010000000002", "", "0x" + eth, true, "0x" + eth},
        {"DigitZeroFirstStaysADigit", "000000000001", "", ruv, false, "0x" + ruv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedLengthInputFormatter formatter = FixedLengthInputFormatter::forCurrency(c.currencyId, {});
        TextEditingValue value = TextEditingValue::withCaret(c.shownBefore, int(c.shownBefore.size()));
        const QStringList edits = c.paste ? QStringList{c.keys} : c.keys.split(QString(), Qt::SkipEmptyParts);
        for (const QString& edit : edits) {
            const int at = value.selectionExtent;
            const QString next = value.text.left(at) + edit + value.text.mid(at);
            value =
                formatter.formatEditUpdate(value, TextEditingValue::withCaret(next, at + int(edit.size())));
        }
        EXPECT_EQ(value.text.toStdString(), c.shown.toStdString());
        EXPECT_EQ(value.selectionExtent, value.text.size());
    }
}

} // namespace
