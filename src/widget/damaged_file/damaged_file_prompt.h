#pragma once

#include <functional>

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

// What the window does when a data file is found damaged after the start (the
// splash names the files it meets itself): the file is named, with two choices.
// Move it aside: it is renamed "<file>.damaged-<UTC time>" (never deleted) and
// the wallet starts again, making a new file with the rest of its data intact.
// Continue: the wallet goes on without what that file holds (figures it held
// show as "-"). One question per file at a time.
class DamagedFilePrompt {
public:
    enum class Choice { MoveAside, Continue };

    struct Actions {
        // The route on top ("/" is the splash).
        std::function<QString()> currentRoute;
        // Asks the user; `heldKeystores`: the file is the one of the keystores.
        std::function<QCoro::Task<Choice>(QString file, bool heldKeystores)> ask;
        // Moves the file aside; yields where it went; throws when it cannot.
        std::function<QString(QString file)> moveAside;
        // Opens the configuration anew and starts again at "/".
        std::function<QCoro::Task<>()> restart;
        // An error toast with a plain text.
        std::function<void(QString text)> showError;
        // Whether the file is the one that holds the keystores.
        std::function<bool(QString file)> holdsKeystores = [](const QString&) { return false; };
    };

    explicit DamagedFilePrompt(Actions actions) : m_actions(std::move(actions)) {}

    // A database named this file damaged.
    QCoro::Task<> report(QString file);

private:
    Actions m_actions;
    QSet<QString> m_asking;
};
