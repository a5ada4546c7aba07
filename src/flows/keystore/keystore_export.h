#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "flows/keystore/keystore_export_context.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

// Keystore files: the UTF-8 text of one compact JSON array of keystore records,
// named "export_" or "backup_" + local time "yyyyMMddHHmmss" + ".ruvkey" and
// written to the documents folder under "Pexlo Exports" ("export" on macOS). The
// folder is shown once the file is written, and the toast before it names the
// file's whole path (unless the caller says itself where the file went). An export holds the
// keystores re-encrypted under a password of its own; a backup holds them as
// stored. Files are created for the user alone (0600) and never replace another
// file: a second file within the same second gets "_2" (then "_3", …) before
// ".ruvkey".

// What an export or backup tells its caller. With the file written: "path",
// "fileName" and "contents" (the whole file text); when writing failed:
// "contents" alone; when nothing was attempted (no keystores, a sheet dismissed
// or left empty, a wrong password): empty.
using KeystoreFileResult = QMap<QString, QString>;
namespace keystore_file_result {
inline const QString path = QStringLiteral("path");
inline const QString fileName = QStringLiteral("fileName");
inline const QString contents = QStringLiteral("contents");
} // namespace keystore_file_result

inline const QString kKeystoreFileExtension = QStringLiteral(".ruvkey");

// prefix + local time as "yyyyMMddHHmmss" + ".ruvkey".
QString keystoreFileName(const QString& prefix, const QDateTime& localTime);

enum class KeystoreFilePlatform { MacOS, Windows, Linux };
inline constexpr KeystoreFilePlatform kKeystoreFilePlatform =
#if defined(Q_OS_MACOS)
    KeystoreFilePlatform::MacOS;
#elif defined(Q_OS_WIN)
    KeystoreFilePlatform::Windows;
#else
    KeystoreFilePlatform::Linux;
#endif

// The documents folder joined with "export" on macOS, "Pexlo Exports" elsewhere.
QString keystoreExportFolder(KeystoreFilePlatform platform = kKeystoreFilePlatform);
// The program, then its arguments, that shows `folder` after a file is written:
// `open <folder>` on macOS, `cmd /c explorer <folder>` on Windows, `xdg-open
// <folder>` on Linux.
QStringList keystoreFolderOpener(KeystoreFilePlatform platform, const QString& folder);

struct KeystoreFileWrite {
    bool success = false;
    QString path;     // the file written (empty on failure)
    QString fileName; // its name, which may carry a "_N" suffix
    QString reason;   // why writing failed
    bool diskFull = false;
};
// Creates a new file in `folder` (which must exist) for the user alone and writes
// `contents`, verified (utils/verified_file.h). An existing file is never
// replaced: a taken name gets the next free "_N" suffix. Nothing is left behind
// by a failure.
KeystoreFileWrite writeKeystoreFile(const QString& folder, const QString& fileName,
                                    const QByteArray& contents);

// The export from the settings: asks for the wallet password (checked against the
// first keystore) and a new password typed twice, re-encrypts copies of all
// keystores under it one after another and writes an "export_" file. A keystore
// that does not open with the wallet password stops the export before anything is
// written. The caller's keystores and the keystore table are not changed.
// `context` must outlive the task.
QCoro::Task<KeystoreFileResult> exportKeystoreToPlatformFileSystem(KeystoreFileContext& context,
                                                                   QList<ruv_keystore::Keystore> keystores);

// Who tells the user where a written file went: the write step (its toast, then
// the folder shown), or the caller, which says so itself (a failure is still
// reported by the write step).
enum class KeystoreFileReport { Toast, ByCaller };

// The backup after key creation: writes the keystores as stored into a "backup_"
// file, asking nothing.
QCoro::Task<KeystoreFileResult>
backupKeystoreToPlatformFileSystem(KeystoreFileContext& context, QList<ruv_keystore::Keystore> keystores,
                                   KeystoreFileReport report = KeystoreFileReport::Toast);

// Whether a "backup_" keystore file in `folder` holds exactly this keystore alone
// (as backupKeystoreToPlatformFileSystem writes it). Files that do not read are
// passed over.
bool keystoreBackupExists(const QString& folder, const ruv_keystore::Keystore& keystore);
