/*
 * Tells the user why the program could not start, in a small window whose QML source is compiled
 * in as text. The texts go to QML as context properties, then the source is loaded, and the
 * function returns while the window is still open. The done callback runs when the last window
 * closes, or straight away when the platform shows no windows or loading yields none.
 */
#include "runner/startup_failure_window.h"

#include <QGuiApplication>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>

#include "widget/localization/app_localization.h"

namespace {

// failureTitle, failureReason and closeText are not declared here: showStartupFailure sets them
// under exactly these names. The plain text format keeps a reason containing < or & from being
// read as markup.
const char kWindow[] = R"(
import QtQuick
import QtQuick.Window

Window {
    id: window
    objectName: "startupFailureWindow"
    visible: true
    width: 460
    height: Math.max(220, content.implicitHeight + 48)
    minimumWidth: 320
    title: "Pexlo"
    color: "#ffffff"

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            width: parent.width
            text: failureTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.bold: true
            color: "#263238"
        }
        Text {
            width: parent.width
            text: failureReason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#37474f"
        }
        Rectangle {
            objectName: "startupFailureClose"
            width: 96
            height: 36
            radius: 6
            color: "#402f96"
            Text {
                anchors.centerIn: parent
                text: closeText
                textFormat: Text.PlainText
                color: "#ffffff"
                font.pixelSize: 14
            }
            MouseArea {
                anchors.fill: parent
                onClicked: window.close()
            }
        }
    }
}
)";

// A lookup that yields nothing or just echoes the key counts as untranslated: "close" coming back
// for the key "close" becomes "Close".
QString translated(const char* key, const char* fallback)
{
    const QString text = AppLocalization::tr(QString::fromLatin1(key));
    return text.isEmpty() || text == QLatin1String(key) ? QString::fromLatin1(fallback) : text;
}

} // namespace

void showStartupFailure(const QString& reason, std::function<void()> done)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        done();
        return;
    }
    // Closing this window ends the program with the failure's exit code, which
    // `done` sets; not with the quit of the last closed window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // On the heap because the engine owns the window, which outlasts this function.
    auto* engine = new QQmlApplicationEngine;
    engine->rootContext()->setContextProperty(QStringLiteral("failureTitle"),
                                              translated("startup_failed_title", "Pexlo could not start"));
    engine->rootContext()->setContextProperty(QStringLiteral("failureReason"), reason);
    engine->rootContext()->setContextProperty(QStringLiteral("closeText"), translated("close", "Close"));
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, engine, [engine, done] {
        // Deletion is left to the event loop, since the engine is the context of the connection
        // now running.
        engine->deleteLater();
        done();
    });
    engine->loadData(QByteArray(kWindow));
    // Without a root object there is no window whose closing could call done.
    if (engine->rootObjects().isEmpty()) {
        engine->deleteLater();
        done();
    }
}
