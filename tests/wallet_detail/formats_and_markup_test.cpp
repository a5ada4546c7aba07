/*
 * Checks the texts of the wallet detail screen: grouped numbers, exact decimals, integers and
 * times, then the light markup that styles them. The markup is parsed into runs of text with their
 * own bold, underline, italic and colour, and toStyledText turns it into the small set of tags a
 * styled text may use. Text from outside passes through literal before it is joined into markup,
 * or is escaped in the output, so it shows as text and brings no styling or tags of its own.
 */
#include <gtest/gtest.h>

#include <ctime>

#include <QRegularExpression>

#include "data/number_ext.h"
#include "screen/wallet_detail/detail_formats.h"
#include "screen/wallet_detail/light_markup.h"
#include "wallet_detail_fixture.h"

namespace {

using namespace detail_formats;

TEST(DetailFormats, GroupedNumbers)
{
    struct Case {
        double value;
        int maxFraction;
        const char* text;
    };
    // The second number is the most fraction digits shown, and trailing zeros are dropped.
    // Rounding can carry into a new group, as 999999.9996 gives 1,000,000, and a negative value
    // that rounds to zero loses its minus sign.
    const Case cases[] = {
        {1234567.891, 3, "1,234,567.891"},
        {1234.56789, 3, "1,234.568"},
        {0.0004, 3, "0"},
        {0.0005, 3, "0.001"},
        {1.5, 3, "1.5"},
        {100, 3, "100"},
        {0.000021, 9, "0.000021"},
        {0.00042, 9, "0.00042"},
        {-0.5, 3, "-0.5"},
        {-0.0001, 3, "0"},
        {999999.9996, 3, "1,000,000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grouped(std::optional<double>(c.value), c.maxFraction), QString::fromLatin1(c.text))
            << c.value;
    EXPECT_EQ(grouped(std::optional<double>()), QStringLiteral("0"));
}

TEST(DetailFormats, ExactDecimalsAndIntegers)
{
    // The sum is made on exact decimals, so no binary remainder appears in the text.
    EXPECT_EQ(exactDecimalText(DecimalExt::decimal(0.001) + DecimalExt::decimal(0.0002)),
              QStringLiteral("0.0012"));
    EXPECT_EQ(exactDecimalText(DecimalExt::decimal(2.0)), QStringLiteral("2"));
    EXPECT_EQ(readInteger(QStringLiteral("26")), BigInt(26));
    // The 0x prefix selects base 16: 1 times 16 plus 10 is 26. A fraction, a bare prefix and an
    // empty text give no value rather than 0.
    EXPECT_EQ(readInteger(QStringLiteral("0x1A")), BigInt(26));
    EXPECT_FALSE(readInteger(QStringLiteral("1.5")).has_value());
    EXPECT_FALSE(readInteger(QStringLiteral("0x")).has_value());
    EXPECT_FALSE(readInteger(QString()).has_value());
    EXPECT_EQ(hexText(0), QStringLiteral("0"));
}

// Stored instants show in the user's time zone, whatever the chain.
TEST(DetailFormats, TimesInTheLocalZone)
{
    // The time zone is a setting of the whole process, so it is saved here and put back at the
    // end. After each change tzset makes the C library read the variable again.
    const QByteArray saved = qgetenv("TZ");
    const QDateTime stored = wallet_detail_test::utc(QStringLiteral("2021-01-01T00:00:00Z"));
    qputenv("TZ", "Asia/Seoul");
    tzset();
    // Seoul is nine hours ahead of UTC, so midnight shows as 09:00.
    EXPECT_EQ(localDateTimeText(stored), QStringLiteral("2021-01-01 09:00:00.000"));
    qputenv("TZ", "UTC");
    tzset();
    EXPECT_EQ(localDateTimeText(stored), QStringLiteral("2021-01-01 00:00:00.000"));
    EXPECT_EQ(standardDateTimeText(QDateTime(QDate(2021, 3, 4), QTime(13, 5, 9), Qt::UTC)),
              QStringLiteral("2021-03-04 13:05:09.000Z"));
    // An invalid time shows as a dash.
    EXPECT_EQ(localDateTimeText(QDateTime()), QStringLiteral("-"));
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

// Builds an expected run; the default colour is an invalid QColor, which stands for no colour set.
light_markup::Run run(const char* text, bool bold = false, bool underline = false, bool italic = false,
                      QColor color = {})
{
    return light_markup::Run{QString::fromUtf8(text), bold, underline, italic, color};
}

TEST(LightMarkup, Runs)
{
    struct Case {
        const char* markup;
        QList<light_markup::Run> runs;
    };
    const QColor red(0xFF, 0, 0);
    // A sign switches its style on and the next one switches it off, so styles can nest, and an
    // unclosed underscore runs on to the end, even past a line break. Tildes vanish without
    // setting any style of the run. A backslash keeps the next sign as text, and a backslash
    // before n makes a line break.
    const Case cases[] = {
        {"*Nonce* : 0x1a", {run("Nonce", true), run(" : 0x1a")}},
        {"*[_Transaction Information_]*",
         {run("[", true), run("Transaction Information", true, true), run("]", true)}},
        {"*{color:red}word*", {run("word", true, false, false, red)}},
        {"*{color:blue}x*", {run("x", true, false, false, QColor(0, 0, 0xFF))}},
        {"*{color: green }x*", {run("x", true, false, false, QColor(0xF4, 0x43, 0x36))}},
        {"*Method *: *TRANSFER FROM* (0x2)",
         {run("Method ", true), run(": "), run("TRANSFER FROM", true), run(" (0x2)")}},
        {"ab_cd\nef", {run("ab"), run("cd\nef", false, true)}},
        {"/it/~x~", {run("it", false, false, true), run("x")}},
        {"a\\*b", {run("a*b")}},
        {"a\\nb", {run("a\nb")}},
        // A malformed attribute entry is passed over; the block is still not drawn.
        {"*{color}x*", {run("x", true)}},
        {"{a:b:c;color:red}y", {run("y", false, false, false, red)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(light_markup::parse(QString::fromUtf8(c.markup)), c.runs) << c.markup;
}

TEST(LightMarkup, OutsideTextIsDrawnAsText)
{
    using light_markup::literal;
    // A private-use character U+E001 in outside text comes back as this replacement character,
    // while the asterisks after it stay plain text.
    const QString replaced(QChar::ReplacementCharacter);
    const struct {
        QString markup;
        QList<light_markup::Run> runs;
    } cases[] = {
        {"*" + literal("{color:red}x") + "*", {run("{color:red}x", true)}},
        {"a" + literal("_b\\n\n") + "c", {run("a_b\\\\n\\nc")}},
        {literal("\\") + "*b*", {run("\\\\"), run("b", true)}},
        {"*Name* : " + literal("T\n*To* : 0x1") + "\n*V*",
         {run("Name", true), run(" : T\\n*To* : 0x1\n"), run("V", true)}},
        {literal("x" + QString(QChar(0xE001)) + "*y*"),
         {light_markup::Run{"x" + replaced + "*y*", false, false, false, {}}}},
    };
    // In the expected runs a backslash from outside shows doubled and a line break shows as a
    // backslash and n, so an outside text cannot start a line of its own. The break and the
    // asterisks written outside literal still work as markup.
    for (const auto& c : cases)
        EXPECT_EQ(light_markup::parse(c.markup), c.runs) << c.markup.toStdString();
}

TEST(LightMarkup, StyledTextEscapesEveryRun)
{
    // Runs of spaces would collapse in styled text, so the indent after the line break becomes
    // non-breaking spaces.
    EXPECT_EQ(light_markup::toStyledText(QStringLiteral("*Nonce* : 0x1a\n  *[0]*")),
              QStringLiteral("<b>Nonce</b> : 0x1a<br>&nbsp;&nbsp;<b>[0]</b>"));
    EXPECT_EQ(light_markup::toStyledText(QStringLiteral("*{color:blue}ok*")),
              QStringLiteral("<font color=\"#0000ff\"><b>ok</b></font>"));

    // Texts from the network (token names, inputs, scripts) never become tags.
    const QString hostile[] = {
        QStringLiteral("<img src=\"https://evil.example/x.png\">"),
        QStringLiteral("*Name* : <a href='https://evil.example'>click</a>"),
        QStringLiteral("</b><font color=\"#ff0000\">&amp;"),
        QStringLiteral("{color:\"><img src=x>}text"),
    };
    for (const QString& text : hostile) {
        const QString styled = light_markup::toStyledText(text);
        EXPECT_FALSE(styled.contains(QStringLiteral("<img"))) << styled.toStdString();
        EXPECT_FALSE(styled.contains(QStringLiteral("<a "))) << styled.toStdString();
        // A doubly escaped ampersand is right only when the text itself already held an escaped
        // one, as the third text does.
        EXPECT_FALSE(styled.contains(QStringLiteral("&amp;amp;")) && !text.contains(QStringLiteral("&amp;")));
        // These are the only tags the converter may write, with the colour as six lower-case hex
        // digits. Once they are removed, any remaining angle bracket must have come from the text
        // unescaped.
        static const QRegularExpression ownTags(
            QStringLiteral("</?(b|u|i)>|<br>|<font color=\"#[0-9a-f]{6}\">|</font>"));
        // The removal changes the string in place, so it works on a copy and the failure message
        // can still show the full result.
        const QString withoutOwnTags = QString(styled).remove(ownTags);
        EXPECT_FALSE(withoutOwnTags.contains(QLatin1Char('<'))) << styled.toStdString();
    }
    EXPECT_EQ(light_markup::toStyledText(QStringLiteral("a&b<c>\"")),
              QStringLiteral("a&amp;b&lt;c&gt;&quot;"));
}

} // namespace
