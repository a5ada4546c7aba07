/*
 * Defines the light and dark swatches and text themes and converts them, with the flat colours,
 * into maps of QColor values. The tables are positional: a swatch's shades follow kShadeKeys, and
 * a theme's thirteen colours follow the member order of TextTheme. Colours stay 32-bit ARGB
 * numbers until a map is built, and text input is reduced to an opaque colour of the same form.
 */
#include "app/defines/app_colors.h"

namespace {
// The index of a key here is the index of its shade in ColorSwatch::shades, so both must keep the
// same order and length.
constexpr std::array<int, 10> kShadeKeys = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};

QVariantMap styleMap(const TextStyle& style)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
    return {{QStringLiteral("size"), style.size},
            {QStringLiteral("weight"), style.weight},
            {QStringLiteral("color"), QColor::fromRgba(style.color)}};
}

// Both themes share sizes and weights; only the colours differ.
TextTheme makeTextTheme(const std::array<QRgb, 13>& c)
{
    // Filled by position, so reordering the members of TextTheme would silently give styles the
    // wrong values: c[5] goes to headline6, c[8] to body1 and c[12] to overline.
    return TextTheme{
        {28, 700, c[0]},  {26, 700, c[1]},  {24, 700, c[2]},  {22, 700, c[3]}, {20, 700, c[4]},
        {18, 700, c[5]},  {16, 700, c[6]},  {16, 700, c[7]},  {14, 400, c[8]}, {12, 400, c[9]},
        {10, 400, c[10]}, {14, 700, c[11]}, {14, 700, c[12]},
    };
}
} // namespace

QRgb ColorSwatch::shade(int key) const
{
    // Keys must match exactly, with no rounding to a neighbour: 500 is found at index 5, while 550
    // falls through to the primary colour.
    for (size_t i = 0; i < kShadeKeys.size(); ++i) {
        if (kShadeKeys[i] == key)
            return shades[i];
    }
    return primary;
}

QVariantMap TextTheme::toVariantMap() const
{
    return {
        {QStringLiteral("headline1"), styleMap(headline1)},
        {QStringLiteral("headline2"), styleMap(headline2)},
        {QStringLiteral("headline3"), styleMap(headline3)},
        {QStringLiteral("headline4"), styleMap(headline4)},
        {QStringLiteral("headline5"), styleMap(headline5)},
        {QStringLiteral("headline6"), styleMap(headline6)},
        {QStringLiteral("subtitle1"), styleMap(subtitle1)},
        {QStringLiteral("subtitle2"), styleMap(subtitle2)},
        {QStringLiteral("body1"), styleMap(body1)},
        {QStringLiteral("body2"), styleMap(body2)},
        {QStringLiteral("caption"), styleMap(caption)},
        {QStringLiteral("button"), styleMap(button)},
        {QStringLiteral("overline"), styleMap(overline)},
    };
}

// The primary colour sits at index 5, so shade(500) and an unknown key give the same colour.
const ColorSwatch AppColors::themeColor{AppColors::primaryColor,
                                        {0xFF9F93DA, 0xFF9689D6, 0xFF8576CF, 0xFF7362C9, 0xFF614FC2,
                                         AppColors::primaryColor, 0xFF4835A8, 0xFF402F96, 0xFF382983,
                                         0xFF302370}};

// Here the primary colour sits at index 6, which is key 600, not 500 as in the light swatch.
const ColorSwatch AppColors::themeColorDark{AppColors::primaryColorDark,
                                            {0xFFFAFAFA, 0xFFF5F5F5, 0xFFEEEEEE, 0xFFE0E0E0, 0xFFBDBDBD,
                                             0xFF9E9E9E, AppColors::primaryColorDark, 0xFF616161, 0xFF424242,
                                             0xFF212121}};

// Set by a call to a function that is not constexpr, so a static initialiser in another source
// file must not rely on this value being ready.
const TextTheme AppColors::textTheme =
    makeTextTheme({0xFF263238, 0xFF37474F, 0xFF455A64, 0xFF546E7A, 0xFF607D8B, 0xFF78909C, 0xFF455A64,
                   0xFF546E7A, 0xFF607D8B, 0xFF78909C, 0xFF90A4AE, 0xFFECEFF1, 0xFF607D8B});

const TextTheme AppColors::textThemeDark =
    makeTextTheme({0xFFECEFF1, 0xFFCFD8DC, 0xFFB0BEC5, 0xFF90A4AE, 0xFF90A4AE, 0xFF90A4AE, 0xFFCFD8DC,
                   0xFFB0BEC5, 0xFFCFD8DC, 0xFFB0BEC5, 0xFFECEFF1, 0xFFECEFF1, 0xFF607D8B});

QRgb AppColors::parse(const QString& text)
{
    // Cutting to six characters drops a leading "#" and alpha digits: "#80503BBB" becomes
    // "503BBB". A text of six characters or fewer keeps its "#", which the loop turns into "f".
    QString hex = text.size() > 6 ? text.right(6) : text;
    for (QChar& ch : hex) {
        const char16_t c = ch.unicode();
        const bool isHex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!isHex)
            ch = QLatin1Char('f');
    }
    // Example: "#12" has become "f12", is padded to "ffff12" and gives 0xFFFFFF12.
    hex = hex.rightJustified(6, QLatin1Char('f'));
    // The text is now exactly six hex digits, so the conversion cannot fail and needs no success
    // flag; the OR fills the alpha byte.
    return 0xFF000000u | hex.toUInt(nullptr, 16);
}

// The names are written out by hand, so a colour added to the class reaches this map only with an
// entry of its own. Translucent colours keep their alpha, such as 0xB3 for colorBlackA70.
QVariantMap AppColors::palette()
{
    const auto c = [](QRgb rgba) { return QVariant::fromValue(QColor::fromRgba(rgba)); };
    return {
        {QStringLiteral("transparencyColor"), c(transparencyColor)},
        {QStringLiteral("colorElectricPurple"), c(colorElectricPurple)},
        {QStringLiteral("colorBlackA70"), c(colorBlackA70)},
        {QStringLiteral("colorBlackA85"), c(colorBlackA85)},
        {QStringLiteral("colorAliceBlueA50"), c(colorAliceBlueA50)},
        {QStringLiteral("colorAliceBlue"), c(colorAliceBlue)},
        {QStringLiteral("colorBotticelli"), c(colorBotticelli)},
        {QStringLiteral("colorRuby"), c(colorRuby)},
        {QStringLiteral("colorWhiteSmoke"), c(colorWhiteSmoke)},
        {QStringLiteral("colorNeroA85"), c(colorNeroA85)},
        {QStringLiteral("colorNero"), c(colorNero)},
        {QStringLiteral("colorBrinkPink"), c(colorBrinkPink)},
        {QStringLiteral("colorOxfordBlueA70"), c(colorOxfordBlueA70)},
        {QStringLiteral("colorOxfordBlue"), c(colorOxfordBlue)},
        {QStringLiteral("colorHeather"), c(colorHeather)},
        {QStringLiteral("colorBermudaGrey"), c(colorBermudaGrey)},
        {QStringLiteral("colorPattensBlue"), c(colorPattensBlue)},
        {QStringLiteral("yellowColor"), c(yellowColor)},
        {QStringLiteral("whiteColorA85"), c(whiteColorA85)},
        {QStringLiteral("whiteColor"), c(whiteColor)},
        {QStringLiteral("pinkAccentColor"), c(pinkAccentColor)},
        {QStringLiteral("primaryColor"), c(primaryColor)},
        {QStringLiteral("primaryColorDark"), c(primaryColorDark)},
        {QStringLiteral("backgroundColor"), c(backgroundColor)},
        {QStringLiteral("backgroundColorDark"), c(backgroundColorDark)},
    };
}
