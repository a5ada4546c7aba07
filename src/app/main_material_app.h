#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/defines/app_colors.h"

class QJSEngine;
class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

// The application shell: the window (qrc:/qml/Main.qml) hosts MainMaterialApp.qml,
// which builds, from the outside in, the deep-link receiver, the application
// with its light and dark themes and locales, the app-lock layer, and the
// navigator with the route table (AppNavigator), starting at "/" (the splash).
//
// Starting the UI: MainMaterialApp::start(engine) loads the window
// (qrc:/qml/Main.qml) with the application in it. The shell instead loads the
// window alone (loadWindow), lets it show its first frame, then loads the
// application into it (loadContent). The QML types are the modules "Pexlo" (the
// view models, src/screen and src/widget) and "Pexlo.Shell" (this layer's), which
// "Pexlo" imports; Qt registers them when the program is loaded.
//
// Deep links: SchemeHandleableWidget::deliver(link) (widget/scheme_handleable_widget.h).
//
// This object is the QML singleton `AppShell` (module "Pexlo.Shell"): the theme mode in force
// (following the system's light or dark appearance), the font family and the
// palette values the QML theme singletons read.
class MainMaterialApp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppShell)
    QML_SINGLETON
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(QString initialRoute READ initialRoute CONSTANT)

public:
    static inline const QUrl kMainQml{QStringLiteral("qrc:/qml/Main.qml")};
    // The family the themes name; the bundled font carries it as "Spoqa Han Sans Neo".
    static inline const QString kFontFamily = QStringLiteral("SpoqaHanSansNeo");

    // Loads the window with the application in it. False when either could not be built.
    static bool start(QQmlApplicationEngine& engine);
    // Loads the window alone (it shows the splash's logo); null when it could not be built.
    static QQuickWindow* loadWindow(QQmlApplicationEngine& engine);
    // Loads the application into a window from loadWindow(). False when it could not be built.
    static bool loadContent(QQuickWindow& window);

    // This engine's shell object, made on first use.
    static MainMaterialApp& instance();
    // The singleton AppShell of a QML engine: this engine's shell, attached to it.
    static MainMaterialApp* create(QQmlEngine* engine, QJSEngine*);
    // Loads the bundled fonts (once per process) and makes their family the
    // application's font. Done before the application's screens load; the bare
    // window before them needs no text.
    void loadFonts();

    bool darkMode() const { return m_darkMode; }
    Brightness brightness() const { return m_darkMode ? Brightness::Dark : Brightness::Light; }
    QString title() const { return QStringLiteral("Pexlo"); }
    QString fontFamily() const { return m_fontFamily; }
    QString initialRoute() const { return QStringLiteral("/"); }

    // Theme values for QML.
    Q_INVOKABLE QVariantMap palette() const { return AppColors::palette(); }
    Q_INVOKABLE QColor swatchShade(bool dark, int shade) const;
    Q_INVOKABLE QVariantMap textTheme(bool dark) const;
    Q_INVOKABLE QColor parseColor(const QString& text) const;
    // Run on each build of the shell: both themes' ink splashes use 150 ms.
    Q_INVOKABLE void applyInkSplashFactories();

    // Re-reads the system's appearance (the application palette's window colour).
    void updateDarkMode();

signals:
    void darkModeChanged();
    void fontFamilyChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainMaterialApp();
    void attachEngine(QQmlEngine* engine);

    bool m_darkMode = false;
    QString m_fontFamily;
};
