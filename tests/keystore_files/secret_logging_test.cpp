#include <cstdio>
#include <functional>
#include <iostream>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThreadPool>

#include "common/task_helpers.h"
#include "database/services_db.h"
#include "flows/key_derivation_method.h"
#include "flows/keystore/keystore_import.h"
#include "keystore_files/keystore_files_fixture.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "ruv_keystore_loader/src/utils/log_print.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/log_print.h"

// The wallet's own flows, run with every log gate open, must never print a secret:
// not the passwords, not a private key, not a key derived from a password.
using namespace keystore_files_test;

namespace {

void setEveryGate(bool on)
{
    setLogPrintEnabled(on);
    ruv_keystore::setNeedPrint(on);
    ruv_web3::setNeedPrint(on);
    ruv_web3::eth::setNeedPrint(on);
    btc::setNeedPrint(on);
}

// Runs the function once on every thread of the global pool: each call holds its
// thread until all have started. The threads stay (waitForDone would end them).
void onEveryPoolThread(const std::function<void()>& function)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore started;
    QSemaphore release;
    QSemaphore finished;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            function();
            started.release();
            release.acquire();
            finished.release();
        });
    }
    started.acquire(threads);
    release.release(threads);
    finished.acquire(threads);
}

// The gates belong to each thread. Opens them on this thread and on every thread
// of the global pool (where keys are derived), keeps those threads alive, and turns
// every Qt logging category fully on, until the object goes.
class EveryGateOpen {
public:
    EveryGateOpen()
    {
        setEveryGate(true);
        m_expiry = QThreadPool::globalInstance()->expiryTimeout();
        QThreadPool::globalInstance()->setExpiryTimeout(-1);
        onEveryPoolThread([] { setEveryGate(true); });
        m_previousFilter = QLoggingCategory::installFilter([](QLoggingCategory* category) {
            category->setEnabled(QtDebugMsg, true);
            category->setEnabled(QtInfoMsg, true);
        });
    }
    ~EveryGateOpen()
    {
        QLoggingCategory::installFilter(m_previousFilter);
        onEveryPoolThread([] { setEveryGate(false); });
        QThreadPool::globalInstance()->setExpiryTimeout(m_expiry);
        setEveryGate(false);
    }
    EveryGateOpen(const EveryGateOpen&) = delete;
    EveryGateOpen& operator=(const EveryGateOpen&) = delete;

private:
    int m_expiry = 0;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
};

// Everything this process writes to standard output and standard error (from any
// thread), and every Qt message, while it lives.
class OutputCapture {
public:
    OutputCapture()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::cout.flush();
        std::cerr.flush();
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/pexlo-output-XXXXXX"));
        EXPECT_TRUE(m_file.open());
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
        {
            QMutexLocker lock(&s_mutex);
            s_messages = &m_messages;
        }
        m_previousHandler = qInstallMessageHandler(&OutputCapture::record);
    }
    ~OutputCapture() { restore(); }

    // Stops capturing and yields all that was written.
    QByteArray text()
    {
        restore();
        QFile file(m_file.fileName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll() + m_messages.join(QLatin1Char('\n')).toUtf8();
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        if (s_messages)
            s_messages->append(message);
    }

    void restore()
    {
        if (m_savedOut < 0)
            return;
        qInstallMessageHandler(m_previousHandler);
        {
            QMutexLocker lock(&s_mutex);
            s_messages = nullptr;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        std::cout.flush();
        std::cerr.flush();
        ::dup2(m_savedOut, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_savedOut);
        ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
    }

    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
    QStringList m_messages;
    QtMessageHandler m_previousHandler = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList* s_messages = nullptr;
};

// The forms a secret could take in a log line.
QList<QByteArray> spellings(const QByteArray& secret)
{
    return {secret.toHex(), secret.toHex().toUpper(), secret.toBase64()};
}

} // namespace

TEST(SecretLogging, ImportUnlockAndSignPrintNoSecretWithEveryGateOpen)
{
    const QString filePassword = QStringLiteral("file-secret-Pw7");
    const QString walletPassword = QStringLiteral("wallet-secret-Qx9");
    const QByteArray key = privateKey(0x4d2);
    const ruv_keystore::Keystore fileRecord = makeKeystore(key, filePassword, QStringLiteral("logged"));
    const QByteArray fileDerived = fileRecord.crypto().getKdfParams().deriveKey(filePassword, true);

    QTemporaryDir folder;
    ServicesDb db{Network::MAIN_NET, folder.path()};
    FakeKeystoreFileContext context;
    QFile file(folder.filePath(QStringLiteral("backup.ruvkey")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileRecord.toJson().toJson());
    file.close();
    context.pickedFile = file.fileName();
    context.passwords = {filePassword, walletPassword};

    // The flow runs with its output captured; what it yields is checked after, so
    // that a failure is reported in the open.
    struct Outcome {
        bool imported = false;
        qsizetype storedRows = 0;
        bool passwordBack = false;
        bool keyBack = false;
        QByteArray walletDerived;
        QByteArray signedTransaction;
        KeyDerivationMethod::DeviceUnlockRecord deviceUnlock;
    } outcome;
    QByteArray output;
    {
        const EveryGateOpen gates;
        OutputCapture capture;
        // Import: the file's record is opened with its password and sealed anew
        // under the wallet password.
        outcome.imported = runTask(importKeystoreFromPlatformFile(context, db));
        const QList<KeystoreData> rows = runTask(db.allKeystoreList().get());
        outcome.storedRows = rows.size();
        if (rows.size() == 1) {
            const ruv_keystore::Keystore stored =
                ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(rows[0].body.toUtf8()).object());

            // Unlock: the wallet password is kept for device unlock and opens the key.
            outcome.deviceUnlock = KeyDerivationMethod::sealPassword(walletPassword);
            outcome.passwordBack =
                KeyDerivationMethod::openPassword(outcome.deviceUnlock.crypto,
                                                  outcome.deviceUnlock.authentication) == walletPassword;
            outcome.walletDerived = runTask(stored.crypto().asyncDeriveKey(walletPassword));
            QByteArray opened = runTask(stored.crypto().asyncDecrypt(outcome.walletDerived));
            outcome.keyBack = opened == key;

            // Sign: a coin transfer with the opened key.
            ruv_web3::RuvTransaction transaction;
            transaction.from = QStringLiteral("0x00000000000012ab04d2");
            transaction.to = QStringLiteral("0x1a2b3c4d5e6f7a8b0102");
            transaction.nonce = 7;
            transaction.gasPrice = 1000;
            transaction.gasLimit = 21000;
            transaction.value = 5;
            outcome.signedTransaction = ruv_web3::ECKeyPair(opened).signMessage(
                transaction.parameters(), 1, 1, ruv_web3::HashAlgorithm::SHA3_256);
            opened.fill('\0');
        }
        output = capture.text();
    }
    EXPECT_TRUE(outcome.imported);
    ASSERT_EQ(outcome.storedRows, 1);
    EXPECT_TRUE(outcome.passwordBack);
    EXPECT_TRUE(outcome.keyBack);
    EXPECT_FALSE(outcome.signedTransaction.isEmpty());
    // The gates were open: the flows did write their lines, on this thread and on
    // the workers.
    EXPECT_TRUE(output.contains("import stored")) << output.toStdString();
    EXPECT_TRUE(output.contains("key derived success.")) << output.toStdString();

    struct Secret {
        const char* name;
        QList<QByteArray> forms;
    };
    const Secret secrets[] = {
        {"file password", {filePassword.toUtf8()}},
        {"wallet password", {walletPassword.toUtf8()}},
        {"private key", spellings(key)},
        {"key derived from the file password", spellings(fileDerived)},
        {"key derived from the wallet password", spellings(outcome.walletDerived)},
        {"device-unlock key",
         {outcome.deviceUnlock.authentication.toUtf8(),
          outcome.deviceUnlock.authentication.toUtf8().toUpper()}},
    };
    for (const Secret& secret : secrets) {
        for (const QByteArray& form : secret.forms)
            EXPECT_FALSE(output.contains(form)) << secret.name << " appears in the output:\n"
                                                << output.toStdString();
    }
}
