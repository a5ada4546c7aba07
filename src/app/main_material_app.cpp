#include "app/main_material_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QResource>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

#include "app/composition_root.h"
#include "app/window_objects.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/navigator/desktop_back_keys.h"
#include "widget/overlay/overlay_service.h"
#include "widget/remote_load_policy.h"
#include "widget/variable_ink_splash.h"
#include "widget/vector_image/vector_image_provider.h"

namespace {
// Adds one bundled font to the process's font database. A font stored in the
// resources uncompressed is handed over in place: FreeType reads it from the
// mapped library, and only the pages it touches are ever loaded, where a copy on
// the heap would hold the whole file (twice, once for the database and once for
// the face) for the life of the process.
int addBundledFont(const QString& path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
    }
    return QFontDatabase::addApplicationFont(path);
}

// The icon font ("Material Icons") is the system's, and its package installs it
// three times: as TrueType, WOFF and WOFF2. Fontconfig lists all three and the
// font database keeps the last, the WOFF2 file, which FreeType has to unpack onto
// the heap for every face it opens (about 300 KiB each), where the TrueType file is
// read in place. So, where the TrueType file is there, the process's fontconfig
// configuration leaves its web copies aside. This runs before the font database
// first reads the configuration; where anything fails, the system's stays.
void preferPlainIconFont()
{
    const QString trueType = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
    if (trueType.isEmpty())
        return;
    static const char rules[] = R"(<?xml version="1.0"?>
<fontconfig><selectfont><rejectfont>
<glob>*/material-design-icons-iconfont/*.woff</glob>
<glob>*/material-design-icons-iconfont/*.woff2</glob>
</rejectfont></selectfont></fontconfig>)";
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return;
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules), FcTrue) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config); // takes a reference of its own
    FcConfigDestroy(config);
}

// The bundled fonts go into the process's font database once, whichever engine asks
// first; later engines get the family that load found.
QString loadBundledFont()
{
    static const QString loaded = [] {
        preferPlainIconFont();
        QString family;
        for (const char* file : {":/resources/fonts/SpoqaHanSansNeo-Regular.otf",
                                 ":/resources/fonts/SpoqaHanSansNeo-Bold.otf"}) {
            const int id = addBundledFont(QString::fromLatin1(file));
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (family.isEmpty() && !families.isEmpty())
                family = families.first();
        }
        // Without the bundled font, a system font that covers Hangul.
        return family.isEmpty() ? QStringLiteral("Noto Sans CJK KR") : family;
    }();
    return loaded;
}
} // namespace

MainMaterialApp* MainMaterialApp::create(QQmlEngine* engine, QJSEngine*)
{
    MainMaterialApp& app = instance();
    app.attachEngine(engine);
    QQmlEngine::setObjectOwnership(&app, QQmlEngine::CppOwnership);
    return &app;
}

bool MainMaterialApp::start(QQmlApplicationEngine& engine)
{
    QQuickWindow* window = loadWindow(engine);
    return window && loadContent(*window);
}

QQuickWindow* MainMaterialApp::loadWindow(QQmlApplicationEngine& engine)
{
    composition_root::attach(engine);
    // Nothing the window shows loads from anywhere but https (and this machine).
    static RemoteLoadPolicy policy;
    if (!engine.networkAccessManagerFactory())
        engine.setNetworkAccessManagerFactory(&policy);
    engine.load(kMainQml);
    return engine.rootObjects().isEmpty() ? nullptr
                                          : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
}

bool MainMaterialApp::loadContent(QQuickWindow& window)
{
    instance().loadFonts();
    // Escape, Alt+Left, the mouse's back button and Ctrl+Q.
    new DesktopBackKeys(window, window_objects::navigator(), window_objects::overlay());
    // The window's loader builds the application at once when activated.
    window.setProperty("contentActive", true);
    return window.property("navigator").value<QQuickItem*>() != nullptr;
}

MainMaterialApp& MainMaterialApp::instance()
{
    thread_local MainMaterialApp* t_app = nullptr;
    if (!t_app)
        t_app = new MainMaterialApp();
    return *t_app;
}

MainMaterialApp::MainMaterialApp()
{
    updateDarkMode();
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

void MainMaterialApp::loadFonts()
{
    const QString family = loadBundledFont();
    // Plain texts and popups take the application font; the other controls take
    // the application element's, which names the same family.
    if (qGuiApp && QGuiApplication::font().family() != family) {
        QFont font = QGuiApplication::font();
        font.setFamily(family);
        QGuiApplication::setFont(font);
    }
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    emit fontFamilyChanged();
}

void MainMaterialApp::attachEngine(QQmlEngine* engine)
{
    // The first screens' pictures ("image://vector/...").
    VectorImageProvider::installOn(engine);
    // Texts follow the chosen locale at once.
    connect(&AppLocalization::instance(), &AppLocalization::localeChanged, engine, &QQmlEngine::retranslate,
            Qt::UniqueConnection);
}

bool MainMaterialApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        updateDarkMode();
    return QObject::eventFilter(watched, event);
}

void MainMaterialApp::updateDarkMode()
{
    const bool dark = qGuiApp && QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark == m_darkMode)
        return;
    m_darkMode = dark;
    emit darkModeChanged();
}

QColor MainMaterialApp::swatchShade(bool dark, int shade) const
{
    return QColor::fromRgba((dark ? AppColors::themeColorDark : AppColors::themeColor).shade(shade));
}

QVariantMap MainMaterialApp::textTheme(bool dark) const
{
    return (dark ? AppColors::textThemeDark : AppColors::textTheme).toVariantMap();
}

QColor MainMaterialApp::parseColor(const QString& text) const
{
    return QColor::fromRgba(AppColors::parse(text));
}

void MainMaterialApp::applyInkSplashFactories()
{
    // Light theme: text buttons use the 150 ms factory, the theme its override;
    // dark theme: both overrides. Every one of them sets 150 ms.
    VariableInkSplash::androidSplashFactory();
    VariableInkSplash::overrideSplashFactory(150);
    VariableInkSplash::overrideSplashFactory(150);
    VariableInkSplash::overrideSplashFactory(150);
}
