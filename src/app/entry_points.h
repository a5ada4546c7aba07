#pragma once

#include <QStringList>
#include <QString>

#include <QCoro/QCoroTask>

namespace pexlo {

// Entry point of the window's engine: brings the process-wide services up and
// starts the UI. `args` are the program's real command-line arguments (without
// the program name); they never reach Qt's own option parsing.
QCoro::Task<> main(QStringList args);

// Entry point of the headless engine that takes deep links.
QCoro::Task<> background();

// "Main Isolate [" / "Background Isolate [" + thread name + ":" + identity hash + "]".
QString isolateBanner(const QString& prefix);

} // namespace pexlo
