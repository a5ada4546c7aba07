#pragma once

#include <array>

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// The light or dark variant of the theme in force.
enum class Brightness { Light, Dark };

// A primary colour with its ten shades, keyed 50, 100, 200, ... 900.
struct ColorSwatch {
    QRgb primary;
    std::array<QRgb, 10> shades; // 50, 100, 200, 300, 400, 500, 600, 700, 800, 900

    // The shade for a key; an unknown key gives the primary colour.
    QRgb shade(int key) const;
    QRgb operator[](int key) const { return shade(key); }
};

// One style of a text theme. No style names a font family: the themes supply it.
struct TextStyle {
    int size;   // logical pixels
    int weight; // 400 regular, 700 bold
    QRgb color;
};

// The thirteen styles of a text theme, in their usual order.
struct TextTheme {
    TextStyle headline1, headline2, headline3, headline4, headline5, headline6;
    TextStyle subtitle1, subtitle2, body1, body2, caption, button, overline;

    // name → {size, weight, color}; names as above ("headline1" … "overline").
    QVariantMap toVariantMap() const;
};

// The application's named colours, swatches and text themes. Values are 32-bit
// ARGB; every screen takes its colours from here.
class AppColors {
public:
    AppColors() = delete;

    static constexpr QRgb transparencyColor = 0x00000000;
    static constexpr QRgb colorElectricPurple = 0xFFAA00FF;
    static constexpr QRgb colorBlackA70 = 0xB3000000;
    static constexpr QRgb colorBlackA85 = 0xDE000000;
    static constexpr QRgb colorAliceBlueA50 = 0x7FECEFF1;
    static constexpr QRgb colorAliceBlue = 0xFFECEFF1;
    static constexpr QRgb colorBotticelli = 0xFF90A4AE;
    static constexpr QRgb colorRuby = 0xFFE91E63;
    static constexpr QRgb colorWhiteSmoke = 0xFFF5F5F5;
    static constexpr QRgb colorNeroA85 = 0xD9161616;
    static constexpr QRgb colorNero = 0xFF161616;
    static constexpr QRgb colorBrinkPink = 0xFFFF647C;
    static constexpr QRgb colorOxfordBlueA70 = 0xB3263238;
    static constexpr QRgb colorOxfordBlue = 0xFF263238;
    static constexpr QRgb colorHeather = 0xFFB0BEC5;
    static constexpr QRgb colorBermudaGrey = 0xFF78909C;
    static constexpr QRgb colorPattensBlue = 0xFFCFD8DC;
    static constexpr QRgb yellowColor = 0xFFFFFF00;
    static constexpr QRgb whiteColorA85 = 0xDEFFFFFF;
    static constexpr QRgb whiteColor = 0xFFFFFFFF;
    static constexpr QRgb pinkAccentColor = 0xFFFF4081;

    static constexpr QRgb primaryColor = 0xFF503BBB;
    static constexpr QRgb primaryColorDark = 0xFF737373;
    // A cool near-white that suits the blue-grey text of the light text theme.
    static constexpr QRgb backgroundColor = 0xFFF7F8FA;
    static constexpr QRgb backgroundColorDark = 0xFF121212;

    static const ColorSwatch themeColor;
    static const ColorSwatch themeColorDark;
    static const TextTheme textTheme;
    static const TextTheme textThemeDark;

    // The light or the dark value, for the brightness of the theme in force.
    template <typename T>
    static const T& switchThemeMode(Brightness brightness, const T& light, const T& dark)
    {
        return brightness == Brightness::Light ? light : dark;
    }

    // An opaque colour from hex text: the last six characters, each non-hex
    // character read as "f", padded on the left with "f" (so "" is white).
    static QRgb parse(const QString& text);

    // Every flat and theme colour by its member name, for the screens.
    static QVariantMap palette();
};
