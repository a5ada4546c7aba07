// A bare Qt Quick window with one Text, built with the same Qt as Pexlo: what the
// start-up benchmark compares Pexlo's first frame, memory and idle frames with.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                      "Window {\n"
                                      "    width: 440; height: 780; visible: true\n"
                                      "    Text { anchors.centerIn: parent; text: \"Pexlo\" }\n"
                                      "}\n"));
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
