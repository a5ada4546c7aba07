#include "app/entry_points.h"

#include <memory>

#include <QHash>
#include <QQmlApplicationEngine>
#include <QThread>
#include <QUrl>

#include "network/http_overrides.h"
#include "utils/log_print.h"

namespace pexlo {
namespace {
thread_local std::unique_ptr<QQmlApplicationEngine> t_windowEngine;
}

QString isolateBanner(const QString& prefix)
{
    QThread* thread = QThread::currentThread();
    const auto identity = qHash(reinterpret_cast<quintptr>(thread));
    return prefix + QStringLiteral("[") + thread->objectName() + QStringLiteral(":") +
           QString::number(identity) + QStringLiteral("]");
}

QCoro::Task<> main(QStringList args)
{
    Q_UNUSED(args);
    // Every HTTP client of the process is made under the application's configuration.
    AppHttpOverrides::install();
    printLine(isolateBanner(QStringLiteral("Main Isolate ")));

    t_windowEngine = std::make_unique<QQmlApplicationEngine>();
    t_windowEngine->load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (t_windowEngine->rootObjects().isEmpty())
        throw std::runtime_error("The main window could not be loaded.");
    co_return;
}

QCoro::Task<> background()
{
    logPrint(isolateBanner(QStringLiteral("Background Isolate ")));
    co_return;
}

} // namespace pexlo
