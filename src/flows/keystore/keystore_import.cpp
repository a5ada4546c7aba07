#include "flows/keystore/keystore_import.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QStringList>

#include "database/disk_space.h"
#include "database/services_db.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_parallel.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/keystores.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"
#include "utils/end_with_checker.h"
#include "utils/log_print.h"

using ruv_keystore::Crypto;
using ruv_keystore::Keystore;
using ruv_keystore::Keystores;

namespace {

constexpr int kShortToastMs = 1000;
constexpr int kRefusedToastMs = 3000;

const QString kPasswordCheckErrorFor = QStringLiteral("wallet_send_input_password_check_error_for");

// A password check of the sheet against one keystore: a block that cannot be
// checked at all counts as wrong (its reason goes to the log).
std::function<QCoro::Task<bool>(QString)> checkAgainst(Keystore keystore)
{
    return [keystore = std::move(keystore)](QString password) -> QCoro::Task<bool> {
        try {
            co_return co_await keystore.crypto().asyncVerify(password);
        } catch (const ruv_keystore::KeystoreException& error) {
            logPrint(QStringLiteral("import: keystore cannot be checked : ") +
                     QString::fromUtf8(error.what()));
            co_return false;
        }
    };
}
const QString kImporting = QStringLiteral("importing_keystores");

void showError(KeystoreFileContext& context, OverlayNotice notice, int durationMs = kShortToastMs)
{
    context.showToast(FilePickContext::ToastKind::Error, std::move(notice), durationMs, false);
}

// Long enough to read a file's reason.
constexpr int kFailureToastMs = 5000;

// What the failure is about: the file that was read, or the wallet's own storage.
enum class FailureOf { File, Storage };

// A failure that ends the import, in the user's words: a file that cannot be used
// with its reason; a full disk says so; any other failure is named with its text.
void showFailure(KeystoreFileContext& context, const std::exception& error, FailureOf of)
{
    const QString reason = QString::fromUtf8(error.what());
    OverlayNotice notice{QStringLiteral("importing_keystores_fail"), reason};
    if (disk_space::isDiskFull(error))
        notice = {disk_space::kNotEnoughDiskSpace, {}};
    else if (of == FailureOf::File)
        notice = {QStringLiteral("can_not_use"), reason};
    showError(context, std::move(notice), kFailureToastMs);
}

// The system picker for one keystore file, with the app lock paused around it.
// A failing picker counts as no file.
QCoro::Task<std::optional<QString>> pickKeystoreFile(KeystoreFileContext& context)
{
    std::optional<QString> path;
    co_await context.pauseAppLock();
    try {
        path = co_await context.pickFile({QStringLiteral("ruvkey")});
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("file picker failed : ") + QString::fromUtf8(error.what()));
        path.reset();
    }
    co_await context.resumeAppLock();
    co_return path;
}

Keystores readKeystoreFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            (QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString())
                .toStdString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ruv_web3::FormatException(QStringLiteral("The keystore file is not UTF-8 text."));
    // The kept copy of a new key's pending registration holds its one keystore
    // under "keystore".
    const QJsonValue kept = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("keystore"));
    if (kept.isObject())
        return Keystores::fromJsonString(
            QString::fromUtf8(QJsonDocument(kept.toObject()).toJson(QJsonDocument::Compact)));
    return Keystores::fromJsonString(text);
}

QString pubHashList(const Keystores& keystores)
{
    QStringList hashes;
    for (const Keystore& keystore : keystores)
        hashes.append(keystore.pubHash());
    return QStringLiteral("[") + hashes.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// True when both texts name the same address: one leading "0x" ignored, any
// letter case.
bool sameAddress(QString stored, const QString& derived)
{
    if (stored.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        stored = stored.mid(2);
    return stored.compare(derived, Qt::CaseInsensitive) == 0;
}

// The outcome of converting one record.
struct Conversion {
    std::optional<Keystore> keystore; // sealed under the wallet password
    QString refusal;                  // why the record was refused
};

// Opens one record with the file password (MAC first), checks that the key is
// the record's, and seals it under the wallet password with a fresh block. Failures
// of the record itself become a refusal; nothing is decrypted with a key whose MAC
// did not match.
QCoro::Task<Conversion> convertRecord(Keystore keystore, QString filePassword, QString walletPassword)
{
    QByteArray derived;
    QByteArray secret;
    QByteArray sealingKey;
    Conversion conversion;
    try {
        derived = co_await keystore.crypto().asyncDeriveKey(filePassword);
        if (!keystore.crypto().verifyWithKdf(derived)) {
            conversion.refusal = QStringLiteral("wrong password");
        } else {
            secret = co_await keystore.crypto().asyncDecrypt(derived);
            if (const std::optional<QString> mismatch = keystoreRecordMismatch(keystore, secret)) {
                conversion.refusal = *mismatch;
            } else {
                const Crypto fresh = Crypto::newInstance();
                sealingKey = co_await fresh.asyncDeriveKey(walletPassword);
                const QByteArray ciphertext = fresh.getCipherParams().encrypt(sealingKey, secret);
                keystore.crypto() = Crypto(fresh.getCipherParams(), ciphertext, fresh.getKdfParams(),
                                           Crypto::makeMac(sealingKey, ciphertext));
                conversion.keystore = std::move(keystore);
            }
        }
    } catch (const std::exception& error) {
        conversion.refusal = QString::fromUtf8(error.what());
    }
    ruv_keystore::wipeBytes(derived);
    ruv_keystore::wipeBytes(secret);
    ruv_keystore::wipeBytes(sealingKey);
    co_return conversion;
}

// convertRecord into a slot of its own; never ends the run of conversions.
QCoro::Task<bool> convertInto(Keystore keystore, QString filePassword, QString walletPassword,
                              std::optional<Conversion>& slot)
{
    slot = co_await convertRecord(std::move(keystore), std::move(filePassword), std::move(walletPassword));
    co_return true;
}

} // namespace

std::optional<QString> keystoreRecordMismatch(const Keystore& keystore, const QByteArray& privateKey)
{
    try {
        const ruv_web3::ECKeyPair pair(privateKey);
        if (keystore.pubHash().isEmpty() || keystore.pubHash() != ruv_web3::hexEncode(pair.pubKeyHash()))
            return QStringLiteral("pubHash does not match the key");
        const QString ethereum = ruv_keystore::Ethereum::fromPrivateKey(privateKey).address();
        if (!keystore.address().isEmpty() && !sameAddress(keystore.address(), ethereum))
            return QStringLiteral("address does not match the key");
        if (keystore.ethereum() && !keystore.ethereum()->address().isEmpty() &&
            !sameAddress(keystore.ethereum()->address(), ethereum))
            return QStringLiteral("ethereum address does not match the key");
        if (keystore.bitcoin() && !keystore.bitcoin()->getMainNet().isEmpty() &&
            keystore.bitcoin()->getMainNet() !=
                ruv_keystore::Bitcoin::fromPrivateKey(privateKey).getMainNet())
            return QStringLiteral("bitcoin address does not match the key");
    } catch (const std::exception& error) {
        // Not a usable private key at all.
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

QCoro::Task<KeystoreImportResult> importKeystoreFromPlatformFile(KeystoreFileContext& context, ServicesDb& db)
{
    const std::optional<QString> path = co_await pickKeystoreFile(context);
    if (!path)
        co_return {};
    if (!EndWithChecker::checkEndWith({kKeystoreFileExtension}, *path)) {
        context.showToast(FilePickContext::ToastKind::Info, {QStringLiteral("can_not_use"), *path},
                          kShortToastMs, false);
        co_return {};
    }
    co_return co_await importKeystoreFromFile(context, db, *path);
}

QCoro::Task<KeystoreImportResult> importKeystoreFromFile(KeystoreFileContext& context, ServicesDb& db,
                                                         QString path)
{
    Keystores keystores;
    try {
        keystores = readKeystoreFile(path);
        logPrint(QStringLiteral("parsedKeystores : ") + QString::number(keystores.length()) +
                 QLatin1Char(' ') + pubHashList(keystores));
        if (keystores.isEmpty())
            throw ruv_web3::FormatException(QStringLiteral("The keystore file holds no keystore."));
    } catch (const std::exception& error) {
        showFailure(context, error, FailureOf::File);
        throw;
    }

    // The sheets check what is typed and stay open until it is right: the file's
    // password against its first record, the wallet password against the first
    // stored keystore. A new wallet password is typed twice.
    const std::optional<QString> filePassword = co_await askNonEmptyPassword(
        context, {.message = QStringLiteral("importing_keystores_input_password"),
                  .check = checkAgainst(keystores[0]),
                  .wrongNotice = {kPasswordCheckErrorFor, QFileInfo(path).fileName()}});
    if (!filePassword)
        co_return {};

    // From here on the loading overlay may be up: any failure removes it first.
    std::exception_ptr failure;
    bool finished = false;
    KeystoreImportResult result;
    try {
        const QList<KeystoreData> rows = co_await db.allKeystoreList().get();

        std::optional<QString> walletPassword;
        if (rows.isEmpty()) {
            walletPassword = co_await askNonEmptyPassword(
                context,
                {.message = QStringLiteral("importing_keystores_input_new_password"), .confirm = true});
        } else {
            const Keystore first =
                Keystore::fromJson(QJsonDocument::fromJson(rows.first().body.toUtf8()).object());
            walletPassword = co_await askNonEmptyPassword(
                context, {.deviceUnlock = true,
                          .message = QStringLiteral("importing_keystores_input_verify_password"),
                          .check = checkAgainst(first),
                          .wrongNotice = {kPasswordCheckErrorFor, first.name()}});
        }
        if (!walletPassword)
            co_return {};
        context.showLoading(kImporting);

        const std::optional<std::optional<qint64>> latest =
            co_await db.latestKeystorePriority().getSingleOrNull();
        qint64 priority = latest && *latest ? **latest + 1 : 0;

        // The records not stored yet are converted several at once on workers;
        // they are then stored one by one in file order, each checked again
        // against the table (a record may repeat in the file).
        std::vector<std::optional<Conversion>> conversions(std::size_t(keystores.length()));
        QList<qsizetype> toConvert;
        quint64 bytesPerRecord = scryptMemoryBytes(ruv_keystore::ScryptKdfParams::defaults());
        for (qsizetype i = 0; i < keystores.length(); ++i) {
            if (co_await db.findKeystore(keystores[i].pubHash()).getSingleOrNull())
                continue;
            toConvert.append(i);
            bytesPerRecord =
                std::max(bytesPerRecord, scryptMemoryBytes(keystores[i].crypto().getKdfParams()));
        }
        co_await runKeystoreJobs(
            toConvert.size(), keystoreParallelism(toConvert.size(), bytesPerRecord),
            [&](qsizetype job) {
                const qsizetype i = toConvert[job];
                return convertInto(keystores[i], *filePassword, *walletPassword, conversions[std::size_t(i)]);
            },
            [&context](qsizetype done, qsizetype total) {
                context.showLoadingProgress(kImporting, done, total);
            });

        qsizetype written = 0;
        qsizetype present = 0;
        QStringList refused;
        for (qsizetype i = 0; i < keystores.length(); ++i) {
            const Keystore& keystore = keystores[i];
            if (co_await db.findKeystore(keystore.pubHash()).getSingleOrNull()) {
                logPrint(QStringLiteral("import skipped, already stored : ") + keystore.pubHash());
                ++present;
                continue;
            }
            const std::optional<Conversion>& converted = conversions[std::size_t(i)];
            const Conversion conversion =
                converted ? *converted : Conversion{std::nullopt, QStringLiteral("not converted")};
            if (!conversion.keystore) {
                logPrint(QStringLiteral("import refused : ") + keystore.pubHash() + QStringLiteral(" : ") +
                         conversion.refusal);
                refused.append(keystore.name().isEmpty() ? keystore.pubHash() : keystore.name());
                continue;
            }
            co_await db.insertOnConflictUpdate(
                db.keystore(), KeystoreData{.pubHash = conversion.keystore->pubHash(),
                                            .priority = priority,
                                            .body = conversion.keystore->toJson().toJsonText()});
            logPrint(QStringLiteral("import stored : ") + keystore.pubHash() + QStringLiteral(" priority ") +
                     QString::number(priority));
            ++priority;
            ++written;
        }
        logPrint(QStringLiteral("import : ") + QString::number(written) + QStringLiteral(" stored, ") +
                 QString::number(present) + QStringLiteral(" present, ") + QString::number(refused.size()) +
                 QStringLiteral(" refused"));

        co_await context.dismissLoading();
        if (!refused.isEmpty()) {
            // Shown before the caller's closing toast, which would replace it.
            showError(context,
                      {QStringLiteral("importing_keystores_refused"), refused.join(QLatin1Char('\n'))},
                      kRefusedToastMs);
            co_await context.delay(kRefusedToastMs);
        }
        finished = true;
        result = {written, present};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!finished) {
        co_await context.dismissLoading();
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            showFailure(context, error, FailureOf::Storage);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    co_return result;
}
