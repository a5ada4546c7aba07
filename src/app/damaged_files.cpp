/*
 * Connects the damaged-file prompt to the window: a reported path goes to the calling thread's
 * prompt, which is handed callbacks for the route, the question, moving the file, the restart and
 * error messages.
 */
#include "app/damaged_files.h"

#include <memory>

#include <QUrl>
#include <QVariantMap>

#include "app/entry_points.h"
#include "app/window_objects.h"
#include "database/database.h"
#include "database/services_db.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

DamagedFilePrompt& prompt()
{
    // Built on a thread's first report and kept until that thread ends, so threads share no
    // prompt.
    thread_local DamagedFilePrompt one(DamagedFilePrompt::Actions{
        .currentRoute = [] { return window_objects::navigator().currentRoute(); },
        .ask = askAboutDamagedFile,
        .moveAside = [](QString file) { return moveDatabaseAside(file); },
        .restart = []() -> QCoro::Task<> {
            // The configuration is reopened before the navigator restarts; if this throws, the
            // restart is not reached.
            co_await pexlo::resetMainConfigs();
            window_objects::navigator().restart(QStringLiteral("/"));
        },
        .showError = [](QString text) { window_objects::overlay().showError(text); },
        .holdsKeystores = [](QString file) { return ServicesDb::isServicesFile(file); },
    });
    return one;
}

} // namespace

void reportDamagedFile(const QString& file)
{
    prompt().report(file);
}

QCoro::Task<DamagedFilePrompt::Choice> askAboutDamagedFile(QString file, bool heldKeystores)
{
    const QVariant answer = co_await window_objects::overlay().showDialog(
        QUrl(QStringLiteral("qrc:/qml/widget/damaged_file/DamagedFileDialog.qml")),
        {{QStringLiteral("file"), file}, {QStringLiteral("heldKeystores"), heldKeystores}},
        {{QStringLiteral("dismissible"), false}});
    // Only the exact text "moveAside" chooses MoveAside; any other answer, an invalid QVariant
    // included (it converts to an empty string), means Continue.
    co_return answer.toString() == QLatin1String("moveAside") ? DamagedFilePrompt::Choice::MoveAside
                                                              : DamagedFilePrompt::Choice::Continue;
}
