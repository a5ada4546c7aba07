#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// One running instance per user. The first instance holds an exclusive lock on
// "app.exc" in the application-support directory for its whole life; a later
// start that finds the lock held appends its deep link to "app.ipc" (one line:
// its instance id, ":" and the link) and ends; the first instance polls "app.ipc"
// every 100 ms, takes the lines written since (emptying the file) and passes each
// link on, in order. Both sides hold a lock on "app.ipc" (flock) while they use it.
namespace SingleInstanceGuard {

enum class Outcome { FirstInstance, SecondInstance };

// Runs the guard with the program's arguments. FirstInstance: this process holds
// the lock. SecondInstance: another process holds it and this one has written its
// accepted link (if any) into "app.ipc"; the caller ends the process with code 0.
// Any other failure (the directory, "app.ipc", opening or locking "app.exc" for a
// reason other than another holder) throws.
QCoro::Task<Outcome> run(QStringList args, QString instanceId);

// First instance: starts reading "app.ipc" on each change (for the life of the engine).
void subscribeReader();

// The links that the text of "app.ipc" carries for the instance `ownId`, in
// order: each line that is not this instance's own, without one leading
// "<digits>:" prefix, when findScheme accepts it.
QStringList linksFromIpcText(const QString& text, const QString& ownId);

// The two files' paths in the application-support directory.
QString exclusiveFilePath();
QString ipcFilePath();

} // namespace SingleInstanceGuard
