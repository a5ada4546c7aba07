/*
 * Turns a report of a damaged data file into one question to the user; if they choose to move the
 * file aside, it is renamed and the wallet restarts.
 */
#include "widget/damaged_file/damaged_file_prompt.h"

#include "utils/log_print.h"

QCoro::Task<> DamagedFilePrompt::report(QString file)
{
    if (m_actions.currentRoute && m_actions.currentRoute() == QLatin1String("/"))
        co_return; // the splash names it with its own choices
    // Entries last until the answer, so repeated reports meanwhile are dropped.
    if (m_asking.contains(file))
        co_return;
    m_asking.insert(file);
    logPrint(QStringLiteral("[DamagedFile] ") + file);
    const Choice choice = co_await m_actions.ask(file, m_actions.holdsKeystores(file));
    m_asking.remove(file);
    if (choice != Choice::MoveAside)
        co_return;
    bool moved = false;
    try {
        logPrint(QStringLiteral("[DamagedFile] kept as ") + m_actions.moveAside(file));
        moved = true;
    } catch (const std::exception& error) {
        m_actions.showError(QString::fromUtf8(error.what()));
    }
    // Outside the try, so showError covers only the move.
    if (moved)
        co_await m_actions.restart();
}
