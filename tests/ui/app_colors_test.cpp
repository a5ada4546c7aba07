/*
 * Pins the palette values and the helpers of AppColors as exact numbers, so a changed shade, alpha
 * or text size shows up as a failed test. The parsing cases run as one parameterised test. The
 * others read the static swatches and text themes directly and need no set-up, so they can run in
 * any order. Colours are compared as 0xAARRGGBB values.
 */
#include <gtest/gtest.h>

#include "app/defines/app_colors.h"

namespace {

struct ParseCase {
    const char* name;
    QString text;
    QRgb colour;
};

class AppColorsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AppColorsParse, GivesAnOpaqueColour)
{
    EXPECT_EQ(AppColors::parse(GetParam().text), GetParam().colour);
}

// The expected values show the rule: short text is filled with F on the left up to six digits, and
// longer text keeps its last six. "abc" becomes FFFABC, the long hash ends in 52b855, and alpha FF
// goes in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppColorsParse,
    ::testing::Values(ParseCase{"SixDigits", "503bbb", 0xFF503BBB},
                      ParseCase{"UpperCaseWithHexHeading", "0x503BBB", 0xFF503BBB},
                      ParseCase{"ThreeCharactersPaddedWithF", "abc", 0xFFFFFABC},
                      ParseCase{"NonHexCountsAsF", "12zz34", 0xFF12FF34},
                      ParseCase{"EmptyIsWhite", "", 0xFFFFFFFF},
                      ParseCase{"HashTakesLastSix",
                                "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                                0xFF52B855}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppColors, SwatchesShareTheirPrimaries)
{
    EXPECT_EQ(AppColors::themeColor[500], AppColors::primaryColor);
    EXPECT_EQ(AppColors::themeColorDark[600], AppColors::primaryColorDark);
    EXPECT_EQ(AppColors::themeColorDark[500], 0xFF9E9E9Eu);
    EXPECT_EQ(AppColors::themeColorDark[300], 0xFFE0E0E0u);
    EXPECT_EQ(AppColors::themeColor[50], 0xFF9F93DAu);
    EXPECT_EQ(AppColors::themeColor[900], 0xFF302370u);
    // A key that is no shade gives the primary colour.
    EXPECT_EQ(AppColors::themeColor[550], AppColors::primaryColor);
}

TEST(AppColors, AlphaOfTheTranslucentColours)
{
    // qAlpha reads the top byte: 0xDE is 222 of 255 and 0xD9 is 217, so the two constants are not
    // interchangeable.
    EXPECT_EQ(qAlpha(AppColors::colorBlackA85), 0xDE);
    EXPECT_EQ(qAlpha(AppColors::colorNeroA85), 0xD9);
    EXPECT_EQ(qAlpha(AppColors::transparencyColor), 0);
    EXPECT_EQ(qAlpha(AppColors::backgroundColor), 0xFF);
}

TEST(AppColors, TextThemesDifferOnlyInColour)
{
    const TextTheme& light = AppColors::textTheme;
    const TextTheme& dark = AppColors::textThemeDark;
    EXPECT_EQ(light.headline1.size, 28);
    EXPECT_EQ(light.caption.size, 10);
    EXPECT_EQ(light.body1.weight, 400);
    EXPECT_EQ(dark.button.weight, 700);
    EXPECT_EQ(light.headline1.color, 0xFF263238u);
    EXPECT_EQ(dark.headline1.color, 0xFFECEFF1u);
    EXPECT_EQ(light.subtitle2.size, dark.subtitle2.size);
    // A style added to or taken from the map has to change this count too.
    EXPECT_EQ(light.toVariantMap().size(), 13);
}

TEST(AppColors, SwitchThemeModePicksByBrightness)
{
    // Both arguments come from the dark swatch on purpose: only their position decides, and Light
    // must give the first.
    EXPECT_EQ(AppColors::switchThemeMode(Brightness::Light, AppColors::themeColorDark[50],
                                         AppColors::themeColorDark[700]),
              0xFFFAFAFAu);
    const TextStyle& style = AppColors::switchThemeMode(Brightness::Dark, AppColors::textTheme.body1,
                                                        AppColors::textThemeDark.body1);
    EXPECT_EQ(style.color, AppColors::textThemeDark.body1.color);
}

} // namespace
