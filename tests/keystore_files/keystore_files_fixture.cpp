#include "keystore_files/keystore_files_fixture.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "common/test_keystore.h"
#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"

namespace keystore_files_test {

using namespace ruv_keystore;

namespace {
// The import and export flows seal what they write with fresh blocks; these tests
// are about the flows, not the cost, so those blocks are made cheap for the whole
// program. The default cost has its own test in tests/keystore.
const ScryptKdfParams::TestCost kCheapNewBlocks(1024);
} // namespace

QByteArray privateKey(int n)
{
    QByteArray key(32, '\0');
    key[30] = char((n >> 8) & 0xff);
    key[31] = char(n & 0xff);
    return key;
}

Keystore makeKeystore(const QByteArray& key, const QString& password, const QString& name)
{
    return makeTestKeystore(
        key, password,
        {.ruvAccount = key.at(31),
         .id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950") + QString::number(key.at(31) % 10),
         .name = name,
         .createdAt = 1700000000000 + key.at(31)});
}

QString useTemporaryDocumentsFolder()
{
    // Qt reads the documents folder from the user-dirs file of the (per-process)
    // config folder.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    static int calls = 0;
    const QString documents =
        QDir(config).absoluteFilePath(QStringLiteral("../documents-") + QString::number(++calls));
    QDir().mkpath(config);
    QDir().mkpath(documents);
    QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write user-dirs.dirs");
    dirs.write("XDG_DOCUMENTS_DIR=\"" + QDir::cleanPath(documents).toUtf8() + "\"\n");
    dirs.close();
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (QDir::cleanPath(location) != QDir::cleanPath(documents))
        throw std::runtime_error("documents folder not redirected");
    return QDir::cleanPath(documents);
}

QCoro::Task<std::optional<QString>> FakeKeystoreFileContext::askPassword(PasswordSheetRequest request)
{
    sheets.append(request);
    events.append(QStringLiteral("sheet"));
    // Like the sheet: a password that fails the request's check keeps it open,
    // and the next answer is typed into it.
    while (!passwords.isEmpty()) {
        const std::optional<QString> typed = passwords.takeFirst();
        if (!typed || typed->isEmpty() || !request.check || co_await request.check(*typed))
            co_return typed;
        wrong.append(request.wrongNotice);
        events.append(QStringLiteral("wrong"));
    }
    co_return std::nullopt;
}

void FakeKeystoreFileContext::showLoading(const QString& message)
{
    loadingShown = true;
    events.append(QStringLiteral("loading:") + message);
}

void FakeKeystoreFileContext::showLoadingProgress(const QString& message, qsizetype done, qsizetype total)
{
    progress.append(QStringLiteral("%1 %2/%3").arg(message).arg(done).arg(total));
}

QCoro::Task<> FakeKeystoreFileContext::dismissLoading()
{
    loadingShown = false;
    events.append(QStringLiteral("dismiss"));
    co_return;
}

void FakeKeystoreFileContext::showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked)
{
    // A toast replaces the loading overlay.
    loadingShown = false;
    toasts.append({kind, std::move(notice), durationMs, masked});
    events.append(QStringLiteral("toast"));
}

QCoro::Task<> FakeKeystoreFileContext::pauseAppLock()
{
    events.append(QStringLiteral("pause"));
    co_return;
}

QCoro::Task<> FakeKeystoreFileContext::resumeAppLock()
{
    events.append(QStringLiteral("resume"));
    co_return;
}

QCoro::Task<std::optional<QString>> FakeKeystoreFileContext::pickFile(QStringList extensions)
{
    events.append(QStringLiteral("pick"));
    picks.append(extensions.join(QLatin1Char(',')));
    if (pickerFails)
        throw std::runtime_error("picker failed");
    co_return pickedFile;
}

void FakeKeystoreFileContext::startProgram(const QString& program, const QStringList& arguments)
{
    programs.append(QStringList{program} + arguments);
}

QCoro::Task<> FakeKeystoreFileContext::delay(int ms)
{
    events.append(QStringLiteral("delay:") + QString::number(ms));
    co_return;
}

const FakeKeystoreFileContext::Toast& FakeKeystoreFileContext::onlyToast() const
{
    EXPECT_EQ(toasts.size(), 1);
    if (toasts.isEmpty())
        throw std::runtime_error("no toast was shown");
    return toasts.first();
}

} // namespace keystore_files_test
