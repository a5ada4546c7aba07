/*
 * Runs keystore import and export as coroutines, one at a time: begin() claims the shared running
 * flag, and end() frees it before the result is signalled.
 */
#include "app/keystore_file_actions.h"

#include <exception>
#include <memory>

#include "app/app_config.h"
#include "app/wiring_sheets.h"
#include "database/services_db.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_import.h"
#include "utils/log_print.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"

QCoro::Task<> KeystoreFileActions::runImport()
{
    // A call made while either flow runs is dropped and emits no finished signal.
    if (!begin())
        co_return;
    bool imported = false;
    try {
        // Held in the coroutine's frame, so the database object outlives the suspension below,
        // which uses it by reference.
        std::shared_ptr<ServicesDb> db = serviceDb();
        imported = co_await importKeystoreFromPlatformFile(windowKeystoreFileContext(), *db);
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[KeystoreFiles] import failed : ") + QString::fromUtf8(e.what()));
    }
    // Freed before the signal, so a directly connected handler can start the next flow at once.
    end();
    emit importFinished(imported);
}

QCoro::Task<> KeystoreFileActions::runExport()
{
    if (!begin())
        co_return;
    // Stays empty when an exception is caught, so exportFinished still reports the end.
    QString path;
    try {
        std::shared_ptr<ServicesDb> db = serviceDb();
        const QList<ruv_keystore::Keystore> keystores = co_await readKeystoreList(*db);
        const KeystoreFileResult result =
            co_await exportKeystoreToPlatformFileSystem(windowKeystoreFileContext(), keystores);
        path = result.value(keystore_file_result::path);
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[KeystoreFiles] export failed : ") + QString::fromUtf8(e.what()));
    }
    end();
    emit exportFinished(path);
}

bool KeystoreFileActions::begin()
{
    if (m_running)
        return false;
    m_running = true;
    emit runningChanged();
    return true;
}

void KeystoreFileActions::end()
{
    m_running = false;
    emit runningChanged();
}
