#pragma once

#include <optional>
#include <stdexcept>

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace pexlo {

// Entry point of the window's engine: brings the process-wide services up and
// starts the UI. `args` are the program's real command-line arguments (without
// the program name); they never reach Qt's own option parsing.
// A second instance ends it with ExitRequested(0) after handing its link over.
QCoro::Task<> main(QStringList args);

// Entry point of the headless engine that takes deep links. Runs on a thread that
// has a current EngineContext.
QCoro::Task<> background();

// Reopens the configuration, the user agent and the endpoint list, switches the
// deep-link watch off and restores the display state, in this order; stops at the
// first step that fails and passes its error on.
QCoro::Task<> resetMainConfigs();

// The first text when it is a deep link the wallet accepts, else nothing: a
// "type=" payload, a link whose scheme is exactly "ruvelant", or an http(s) link
// whose host is the wallet site or the deep-link site.
std::optional<QString> findScheme(const QStringList& args);

// Queues the link for the deep-link receiver (stores it in the local store),
// without waiting.
void _deliverScheme(const QString& link);

// This instance's id: its start time in milliseconds, set once by main().
QString instanceId();

// "Main Isolate [" / "Background Isolate [" + thread name + ":" + identity hash + "]".
QString isolateBanner(const QString& prefix);

// Thrown by main() when the process must end now with the given exit code, as a
// second instance does after handing its link over.
class ExitRequested : public std::runtime_error {
public:
    explicit ExitRequested(int code);
    int exitCode;
};

} // namespace pexlo
