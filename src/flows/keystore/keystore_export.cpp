/*
 * Writes keystores to new files in the export folder, either re-encrypted under a new password or
 * as stored. The export first gathers and checks passwords, then renews its copies in parallel
 * jobs, and goes on to the file only if no job failed; the backup goes there directly. Both end in
 * the same write step, which picks a free name, closes the loading overlay, reports the outcome
 * and may open the folder. The check for an existing backup relies on the same serialization
 * giving the same bytes.
 */
#include "flows/keystore/keystore_export.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "database/disk_space.h"
#include "flows/keystore/keystore_parallel.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/keystores.h"
#include "utils/log_print.h"
#include "utils/verified_file.h"

using ruv_keystore::Keystore;

namespace {

constexpr int kErrorToastMs = 1000;
constexpr int kCompletedToastMs = 2000;
// Candidate names tried after the first before a write gives up.
constexpr int kMaxNameSuffix = 1000;

const QString kEmptyList = QStringLiteral("exporting_keystores_empty_list");
const QString kPasswordCheckError = QStringLiteral("wallet_send_input_password_check_error");
const QString kPasswordCheckErrorFor = QStringLiteral("wallet_send_input_password_check_error_for");

void showError(KeystoreFileContext& context, OverlayNotice notice)
{
    context.showToast(KeystoreFileContext::ToastKind::Error, std::move(notice), kErrorToastMs, false);
}

// The exception type covers other keystore errors too, so the exact text tells a wrong password
// apart. If that text changes in the keystore code, it must change here, or the user sees the raw
// error in place of the password notice.
bool isWrongPassword(const std::exception& error)
{
    return dynamic_cast<const ruv_keystore::KeystoreException*>(&error) &&
           QLatin1String(error.what()) == QLatin1String("invalid mac.");
}

// The file name with "_n" before the extension: "export_20240131235959_2.ruvkey".
QString numberedName(const QString& fileName, int n)
{
    // The first candidate is the plain name, so the first suffix in use is "_2".
    if (n <= 1)
        return fileName;
    QString base = fileName;
    QString extension;
    // A name without the extension gets the suffix at its very end.
    if (base.endsWith(kKeystoreFileExtension)) {
        base.chop(kKeystoreFileExtension.size());
        extension = kKeystoreFileExtension;
    }
    return base + QLatin1Char('_') + QString::number(n) + extension;
}

// Renews one keystore under the new password; a failure is kept in `failure`
// and ends the run of renewals.
QCoro::Task<bool> renewKeystore(Keystore& keystore, QString password, QString newPassword,
                                std::exception_ptr& failure)
{
    // Nothing thrown by the renewal leaves this coroutine: the caller finds it in `failure`, and
    // false tells the job runner to stop. `keystore` and `failure` are references and must outlive
    // the job.
    try {
        co_await keystore.crypto().asyncRenewKey(std::move(password), std::move(newPassword));
    } catch (...) {
        failure = std::current_exception();
        co_return false;
    }
    co_return true;
}

// Shared end of the export and the backup: write the file, report, and show the
// folder where the desktop does so.
QCoro::Task<KeystoreFileResult> writeStep(KeystoreFileContext& context, QByteArray contents, QString fileName,
                                          KeystoreFileReport report = KeystoreFileReport::Toast)
{
    const QString folder = keystoreExportFolder();
    if (!QFileInfo(folder).isDir()) {
        logPrint(QStringLiteral("create work directory : ") + folder);
        // Creates the last folder level only; the documents folder above it has to exist already.
        QDir().mkdir(folder);
    }
    const KeystoreFileWrite write = writeKeystoreFile(folder, fileName, contents);

    // Closed on success and failure alike, before any toast is shown.
    co_await context.dismissLoading();
    logPrint(QStringLiteral("exportFile : ") +
             (write.success ? write.path : QDir(folder).filePath(fileName)));

    KeystoreFileResult result;
    // Set before the outcome is looked at, so a caller still gets the file's text when writing
    // failed.
    result.insert(keystore_file_result::contents, QString::fromUtf8(contents));
    if (write.success) {
        result.insert(keystore_file_result::path, write.path);
        result.insert(keystore_file_result::fileName, write.fileName);
        // Leaves before the toast, the pause and the folder. Failures do not pass here and are
        // reported below whatever `report` says.
        if (report == KeystoreFileReport::ByCaller)
            co_return result;
        // The whole path: where the file is, not only its name.
        context.showToast(KeystoreFileContext::ToastKind::Success,
                          {QStringLiteral("exporting_keystores_completed"), write.path}, kCompletedToastMs,
                          true);
        // Waits as long as the toast lasts, so the path can be read before the folder window
        // appears.
        co_await context.delay(kCompletedToastMs);
        const QStringList opener = keystoreFolderOpener(kKeystoreFilePlatform, folder);
        if (!opener.isEmpty())
            context.startProgram(opener.first(), opener.mid(1));
    } else {
        logPrint(QStringLiteral("reason : ") + write.reason);
        showError(context, write.diskFull ? OverlayNotice{disk_space::kNotEnoughDiskSpace, {}}
                                          : OverlayNotice{{}, write.reason});
    }
    co_return result;
}

} // namespace

QString keystoreFileName(const QString& prefix, const QDateTime& localTime)
{
    // 23:59:59 on 31 January 2024 with "export_" gives "export_20240131235959.ruvkey". The name is
    // only as fine as one second, so writeKeystoreFile must handle a name already taken.
    return prefix + localTime.toString(QStringLiteral("yyyyMMddHHmmss")) + kKeystoreFileExtension;
}

QString keystoreExportFolder(KeystoreFilePlatform platform)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(platform == KeystoreFilePlatform::MacOS ? QStringLiteral("export")
                                                          : QStringLiteral("Pexlo Exports"));
}

QStringList keystoreFolderOpener(KeystoreFilePlatform platform, const QString& folder)
{
    switch (platform) {
    case KeystoreFilePlatform::MacOS:
        return {QStringLiteral("open"), folder};
    case KeystoreFilePlatform::Windows:
        // Explorer expects backslashes, while Qt paths use "/": "C:/a/b" is passed as "C:\a\b".
        return {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("explorer"),
                QDir::toNativeSeparators(folder)};
    case KeystoreFilePlatform::Linux:
        return {QStringLiteral("xdg-open"), folder};
    }
    // Reached only by a value outside the enum; writeStep takes an empty list as nothing to start.
    return {};
}

KeystoreFileWrite writeKeystoreFile(const QString& folder, const QString& fileName,
                                    const QByteArray& contents)
{
    KeystoreFileWrite write;
    const QDir dir(folder);
    // Pass 1 tries the plain name and passes 2 to 1001 the suffixes, which makes 1000 numbered
    // candidates.
    for (int n = 1; n <= kMaxNameSuffix + 1; ++n) {
        const QString name = numberedName(fileName, n);
        const QString path = dir.filePath(name);
        try {
            // Keep refuses a name that exists, also one that appears meanwhile.
            verified_file::writeVerified(path, contents, verified_file::Existing::Keep);
        } catch (const verified_file::WriteError& error) {
            // Only a taken name is worth another try. Any other write error, a full disk included,
            // would meet the next name as well, so it ends the search.
            if (error.exists())
                continue;
            write.reason = QString::fromUtf8(error.what());
            write.diskFull = error.isDiskFull();
            return write;
        }
        write.success = true;
        write.path = path;
        write.fileName = name;
        return write;
    }
    write.reason = QStringLiteral("No free file name for ") + fileName;
    return write;
}

QCoro::Task<KeystoreFileResult> exportKeystoreToPlatformFileSystem(KeystoreFileContext& context,
                                                                   QList<Keystore> keystores)
{
    if (keystores.isEmpty()) {
        showError(context, {kEmptyList, {}});
        co_return KeystoreFileResult();
    }

    // The sheet checks the wallet password against the first keystore and stays
    // open until it is right or dismissed.
    const Keystore first = keystores.first();
    // Carries the reason out of the check below, which can answer only true or false. It lives in
    // this coroutine's frame, which stays alive while the sheet is open.
    std::optional<QString> unusable;
    const std::optional<QString> password = co_await askNonEmptyPassword(
        context, {.deviceUnlock = true,
                  .message = QStringLiteral("exporting_keystores_input_verify_password"),
                  .check = [first, &unusable](QString typed) -> QCoro::Task<bool> {
                      try {
                          co_return co_await first.crypto().asyncVerify(typed);
                      } catch (const std::exception& error) {
                          // A block that cannot be checked at all (no ciphertext).
                          unusable = QString::fromUtf8(error.what());
                          // True closes the sheet, since no password could ever pass; `unusable`
                          // then ends the export.
                          co_return true;
                      }
                  },
                  .wrongNotice = {kPasswordCheckErrorFor, first.name()}});
    // Has to come before the password is used: in this case the sheet returned one that was never
    // verified.
    if (unusable) {
        showError(context, {kPasswordCheckError, *unusable});
        co_return KeystoreFileResult();
    }
    if (!password)
        co_return KeystoreFileResult();

    const std::optional<QString> newPassword = co_await askNonEmptyPassword(
        context, {.message = QStringLiteral("exporting_keystores_input_new_password"), .confirm = true});
    if (!newPassword)
        co_return KeystoreFileResult();

    const QString exporting = QStringLiteral("exporting_keystores");
    context.showLoading(exporting);
    // Several at once on workers. Each renewal checks the wallet password against
    // that keystore's MAC first; a keystore under another password starts no
    // further renewal and stops the export before anything is written. The first
    // failing keystore in list order is the one reported.
    keystores.detach();
    // One slot per keystore, so parallel jobs never write to the same one. The vector is not
    // resized afterwards, which keeps the references to its slots valid.
    std::vector<std::exception_ptr> failures(std::size_t(keystores.size()));
    // The largest need among the default parameters and each keystore's own stands for every job:
    // with 16 MiB by default and one keystore at 256 MiB, the parallelism is worked out with 256
    // MiB.
    quint64 bytesPerKeystore = scryptMemoryBytes(ruv_keystore::ScryptKdfParams::defaults());
    for (const Keystore& keystore : std::as_const(keystores))
        bytesPerKeystore = std::max(bytesPerKeystore, scryptMemoryBytes(keystore.crypto().getKdfParams()));
    co_await runKeystoreJobs(
        keystores.size(), keystoreParallelism(keystores.size(), bytesPerKeystore),
        [&keystores, &failures, &password, &newPassword](qsizetype i) {
            // Each job changes the local copy in place, so the list holds the re-encrypted
            // keystores once all jobs are done.
            return renewKeystore(keystores[i], *password, *newPassword, failures[std::size_t(i)]);
        },
        [&context, &exporting](qsizetype done, qsizetype total) {
            context.showLoadingProgress(exporting, done, total);
        });
    for (qsizetype i = 0; i < keystores.size(); ++i) {
        if (!failures[std::size_t(i)])
            continue;
        const Keystore& keystore = keystores[i];
        logPrint(QStringLiteral("export stopped at pubHash : ") + keystore.pubHash());
        try {
            std::rethrow_exception(failures[std::size_t(i)]);
        } catch (const std::exception& error) {
            // A wrong password names the keystore it failed on; any other error shows its own
            // text.
            showError(context, isWrongPassword(error) ? OverlayNotice{kPasswordCheckErrorFor, keystore.name()}
                                                      : OverlayNotice{{}, QString::fromUtf8(error.what())});
        } catch (...) {
            showError(context, {kPasswordCheckErrorFor, keystore.name()});
        }
        co_return KeystoreFileResult();
    }

    // Reached only when every failure slot is empty, so the file cannot mix renewed keystores with
    // ones still under the old password.
    const QByteArray contents = ruv_keystore::Keystores(keystores).toJsonText();
    co_return co_await writeStep(context, contents,
                                 keystoreFileName(QStringLiteral("export_"), QDateTime::currentDateTime()));
}

QCoro::Task<KeystoreFileResult> backupKeystoreToPlatformFileSystem(KeystoreFileContext& context,
                                                                   QList<Keystore> keystores,
                                                                   KeystoreFileReport report)
{
    if (keystores.isEmpty()) {
        showError(context, {kEmptyList, {}});
        co_return KeystoreFileResult();
    }
    // No password is asked and nothing is renewed, so the file opens with the passwords the
    // keystores already have.
    const QByteArray contents = ruv_keystore::Keystores(keystores).toJsonText();
    co_return co_await writeStep(
        context, contents, keystoreFileName(QStringLiteral("backup_"), QDateTime::currentDateTime()), report);
}

bool keystoreBackupExists(const QString& folder, const Keystore& keystore)
{
    // Serialized just as the backup does it, so a match means equal bytes. A keystore renewed
    // since its backup no longer matches, nor does a backup that holds this keystore together with
    // others.
    const QByteArray contents = ruv_keystore::Keystores(QList<Keystore>{keystore}).toJsonText();
    // Numbered files such as "backup_…_2.ruvkey" are found too, as the suffix sits before the
    // extension. A missing folder lists nothing and gives false.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("backup_*") + kKeystoreFileExtension}, QDir::Files);
    for (const QFileInfo& info : files) {
        // Comparing sizes first avoids reading files that cannot be equal.
        if (info.size() != contents.size())
            continue;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll() == contents)
            return true;
    }
    return false;
}
