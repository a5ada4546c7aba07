// Journey 5: keys. Two keystores, each funded by the faucet at its registration
// (the second made after a first wipe; the first brought back from the backup
// file its creation wrote, through the settings' import); the settings export
// them all under a password of the file's own; the developer section clears the
// wallet data after its confirmation; the intro imports the export file: the same
// keystores, in the same order, with the same addresses and balances.
#include "journey_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "app/app_config.h"
#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "database/services_db.h"
#include "flows/keystore/keystore_export.h"
#include "ruv_keystore_loader/src/keystore/keystores.h"
#include "screen/wallet/wallet_coin_list_model.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace journeys {
namespace {

const QString kExportPassword = QStringLiteral("export.Pass2");

// A keystore as the wallet list's coin row shows it, and what the table holds.
struct ShownKeystore {
    QString name;
    QString address;
    QString balance;
    QString pubHash;

    bool operator==(const ShownKeystore&) const = default;
};

void PrintTo(const ShownKeystore& k, std::ostream* os)
{
    *os << "{" << k.name.toStdString() << ", " << k.address.toStdString() << ", " << k.balance.toStdString()
        << ", " << k.pubHash.toStdString() << "}";
}

// The keystore table's rows in priority order: pubHash and name.
QList<std::pair<QString, QString>> storedKeystores()
{
    QList<std::pair<QString, QString>> rows;
    for (const KeystoreData& row : runTask(serviceDb()->allKeystoreList().get())) {
        const auto keystore =
            ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object());
        rows.append({keystore.pubHash(), keystore.name()});
    }
    return rows;
}

QStringList keystoreFiles(const QString& pattern)
{
    return QDir(keystoreExportFolder()).entryList({pattern}, QDir::Files, QDir::Name);
}

} // namespace

TEST_F(Journey, Keys)
{
    startLocalnet(false);
    startPexlo();

    // The password sheet that shows `messageKey`: the password typed (twice when
    // the sheet asks so), entered.
    const auto enterPassword = [&](const QString& messageKey, const QString& password, const QString& shot) {
        const QString message = AppLocalization::tr(messageKey);
        ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("passwordMessage")) == message; }, 15000))
            << messageKey.toStdString() << "\n"
            << describeWindow().toStdString();
        ASSERT_TRUE(type(QStringLiteral("passwordField"), password));
        if (findNow(QStringLiteral("verifyField")))
            ASSERT_TRUE(type(QStringLiteral("verifyField"), password));
        if (!shot.isEmpty())
            shoot(shot);
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* enter = findNow(QStringLiteral("enterButton"));
            return enter && enter->property("enabledTap").toBool();
        }));
        ASSERT_TRUE(tap(QStringLiteral("enterButton")));
        ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("passwordMessage")) != message; }));
    };

    // From the wallet list: the developer section opened (the version row tapped
    // ten times, the access code), clearing confirmed; the start goes on to the intro.
    const auto wipe = [&](const QString& shot) {
        ASSERT_TRUE(tap(QStringLiteral("walletSettingsButton")));
        ASSERT_TRUE(routeIs(QStringLiteral("/settings")));
        ASSERT_TRUE(scrollTo(QStringLiteral("settingsRow_version")));
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(tap(QStringLiteral("settingsRow_version")));
        // (The dialogs are popups: their items, not the popups, carry the names.)
        ASSERT_TRUE(find(QStringLiteral("developerCodeCancel"))) << describeWindow().toStdString();
        for (const QChar digit : QStringLiteral("2580"))
            ASSERT_TRUE(tap(QStringLiteral("developerCodeKey_") + digit));
        ASSERT_TRUE(waitFor([&] { return !findNow(QStringLiteral("developerCodeCancel")); }));
        // The developer mode's toast goes before the confirmation is shown.
        if (!shot.isEmpty())
            ASSERT_TRUE(waitFor([] { return !window_objects::overlay().visible(); }));
        const QString clear = QStringLiteral("developerSwitch_clear_database");
        ASSERT_TRUE(scrollTo(clear)) << describeWindow().toStdString();
        ASSERT_TRUE(tap(clear));
        ASSERT_TRUE(find(QStringLiteral("developerClearConfirm")));
        if (!shot.isEmpty())
            shoot(shot);
        ASSERT_TRUE(tap(QStringLiteral("developerClearConfirm")));
        ASSERT_TRUE(routeIs(QStringLiteral("/intro"), 30000)) << describeWindow().toStdString();
    };

    // The platform coin's row, opened: every keystore line's name, address and
    // balance, with the stored keystore's pubHash.
    const auto shownKeystores = [&] {
        QList<ShownKeystore> shown;
        QQuickItem* row = coinRow(kRuv);
        if (!row)
            return shown;
        const QList<std::pair<QString, QString>> stored = storedKeystores();
        const auto* lines =
            qobject_cast<WalletKeystoreLinesModel*>(row->property("keystores").value<QObject*>());
        for (int i = 0; lines && i < lines->count(); ++i) {
            const WalletKeystoreLine* line = lines->lineAt(i);
            shown.append({line->name, line->address, line->balanceText,
                          i < stored.size() ? stored.at(i).first : QString()});
        }
        return shown;
    };
    const auto expandPlatformCoin = [&] {
        QQuickItem* row = nullptr;
        ASSERT_TRUE(waitFor([&] { return (row = coinRow(kRuv)) != nullptr; }));
        if (!row->property("expanded").toBool())
            ASSERT_TRUE(tap(QStringLiteral("walletCoinHeader_") + row->objectName().section('_', 1)));
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* current = coinRow(kRuv);
            return current && current->property("progress").toDouble() == 1.0;
        }));
    };

    // The first keystore; its creation wrote a backup file (the keystore as
    // stored).
    createKey(QStringLiteral("Key one"));
    ASSERT_FALSE(HasFatalFailure());
    const WalletAddresses first = walletAddresses();
    ASSERT_TRUE(waitFor([&] { return coinRowText(kRuv, QStringLiteral("walletCoinTotal_")) == "100"; }))
        << describeWindow().toStdString();
    const QStringList backups = keystoreFiles(QStringLiteral("backup_*.ruvkey"));
    ASSERT_EQ(backups.size(), 1);

    // A second keystore needs the intro again: the data is cleared and a new key
    // made, which the faucet funds too.
    wipe({});
    ASSERT_FALSE(HasFatalFailure());
    createKey(QStringLiteral("Key two"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(walletAddresses().pubHash, first.pubHash);

    // The settings' import brings the first keystore back from its backup.
    ASSERT_TRUE(tap(QStringLiteral("walletSettingsButton")));
    ASSERT_TRUE(routeIs(QStringLiteral("/settings")));
    fileToPick = QDir(keystoreExportFolder()).filePath(backups.first());
    ASSERT_TRUE(tap(QStringLiteral("settingsRow_import")));
    enterPassword(QStringLiteral("importing_keystores_input_password"), QString::fromLatin1(kPassword), {});
    enterPassword(QStringLiteral("importing_keystores_input_verify_password"), QString::fromLatin1(kPassword),
                  {});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(toastShown(AppLocalization::tr(QStringLiteral("importing_keystores_completed"))))
        << describeWindow().toStdString();
    ASSERT_EQ(pickerRequests.size(), 1);
    EXPECT_EQ(pickerRequests.first(), QStringList{QStringLiteral("ruvkey")});
    ASSERT_EQ(storedKeystores().size(), 2);
    // The same file again brings nothing new, and says so.
    ASSERT_TRUE(tap(QStringLiteral("settingsRow_import")));
    enterPassword(QStringLiteral("importing_keystores_input_password"), QString::fromLatin1(kPassword), {});
    enterPassword(QStringLiteral("importing_keystores_input_verify_password"), QString::fromLatin1(kPassword),
                  {});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(toastShown(AppLocalization::tr(QStringLiteral("importing_keystores_already_present"))))
        << describeWindow().toStdString();
    ASSERT_EQ(storedKeystores().size(), 2);
    ASSERT_TRUE(tap(QStringLiteral("settingsClose")));
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main")));

    // Both keystores with what the faucet gave them, once the list is refreshed.
    ASSERT_TRUE(tap(QStringLiteral("walletRefreshButton")));
    expandPlatformCoin();
    ASSERT_FALSE(HasFatalFailure());
    QList<ShownKeystore> before;
    ASSERT_TRUE(waitFor([&] {
        before = shownKeystores();
        return before.size() == 2 && before.at(0).balance == "100 RUV" && before.at(1).balance == "100 RUV" &&
               coinRowText(kRuv, QStringLiteral("walletCoinTotal_")) == "200";
    })) << ::testing::PrintToString(shownKeystores())
        << coinRowText(kRuv, QStringLiteral("walletCoinTotal_")).toStdString();
    EXPECT_EQ(before.at(0).name, QStringLiteral("Key two"));
    EXPECT_EQ(before.at(1).name, QStringLiteral("Key one"));
    EXPECT_EQ(before.at(1).pubHash, first.pubHash);
    EXPECT_EQ(before.at(1).address, first.ruvId);
    shoot(QStringLiteral("two_keystores"));

    // The export from the settings: the wallet password, then the file's own
    // password twice.
    ASSERT_TRUE(tap(QStringLiteral("walletSettingsButton")));
    ASSERT_TRUE(routeIs(QStringLiteral("/settings")));
    shoot(QStringLiteral("settings"));
    ASSERT_TRUE(tap(QStringLiteral("settingsRow_export")));
    enterPassword(QStringLiteral("exporting_keystores_input_verify_password"), QString::fromLatin1(kPassword),
                  QStringLiteral("export_wallet_password"));
    enterPassword(QStringLiteral("exporting_keystores_input_new_password"), kExportPassword,
                  QStringLiteral("export_file_password"));
    ASSERT_FALSE(HasFatalFailure());
    // The export's toast names the export's file, by its whole path.
    const QString completed = AppLocalization::tr(QStringLiteral("exporting_keystores_completed"));
    QStringList exports;
    ASSERT_TRUE(waitFor(
        [&] { return !(exports = keystoreFiles(QStringLiteral("export_*.ruvkey"))).isEmpty(); }, 20000))
        << describeWindow().toStdString();
    ASSERT_EQ(exports.size(), 1);
    const QString exportPath = QDir(keystoreExportFolder()).filePath(exports.first());
    ASSERT_TRUE(waitFor([&] { return toasts.contains(completed + QLatin1Char('\n') + exportPath); }, 20000))
        << toasts.join(" | ").toStdString();
    shoot(QStringLiteral("exported"));
    // The toast and its mask go; the settings take taps again (their close below).
    ASSERT_TRUE(waitFor([] { return !window_objects::overlay().visible(); }, 15000))
        << describeWindow().toStdString();
    // Without a Drive sign-in the export is offered by e-mail: the mail composer
    // receives the file.
    ASSERT_TRUE(find(QStringLiteral("fileWrittenDialog"), 20000)) << describeWindow().toStdString();
    EXPECT_EQ(textOf(QStringLiteral("fileWrittenMessage")),
              AppLocalization::tr(QStringLiteral("export_written_mail_offer")));
    EXPECT_EQ(textOf(QStringLiteral("fileWrittenPath")), exportPath);
    ASSERT_TRUE(tap(QStringLiteral("mailWrittenFile")));
    ASSERT_TRUE(waitFor([&] {
        return startedPrograms.contains(
            QStringList{QStringLiteral("xdg-email"), QStringLiteral("--attach"), exportPath});
    })) << ::testing::PrintToString(startedPrograms);

    // The file holds both keystores, in the list's order, under the file's
    // password alone.
    {
        QFile file(exportPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ruv_keystore::Keystores records =
            ruv_keystore::Keystores::fromJsonString(QString::fromUtf8(file.readAll()));
        ASSERT_EQ(records.length(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            EXPECT_EQ(records[i].pubHash(), before.at(i).pubHash);
            EXPECT_EQ(records[i].name(), before.at(i).name);
            EXPECT_TRUE(runTask(records[i].crypto().asyncVerify(kExportPassword)));
            EXPECT_FALSE(runTask(records[i].crypto().asyncVerify(QString::fromLatin1(kPassword))));
        }
    }
    ASSERT_TRUE(tap(QStringLiteral("settingsClose")));
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main")));

    // The wipe: after the confirmation, no keystore is left and the intro shows.
    wipe(QStringLiteral("clear_confirmation"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(storedKeystores().isEmpty());
    shoot(QStringLiteral("intro_after_wipe"));

    // The intro's import of the export file: its password, then a new wallet
    // password.
    fileToPick = exportPath;
    ASSERT_TRUE(tap(QStringLiteral("introImport")));
    enterPassword(QStringLiteral("importing_keystores_input_password"), kExportPassword,
                  QStringLiteral("import_file_password"));
    enterPassword(QStringLiteral("importing_keystores_input_new_password"), QString::fromLatin1(kPassword),
                  {});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main"), 30000)) << describeWindow().toStdString();

    // The same keystores, names, addresses and balances.
    expandPlatformCoin();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] { return shownKeystores() == before; }, 20000))
        << ::testing::PrintToString(shownKeystores()) << " vs " << ::testing::PrintToString(before);
    EXPECT_EQ(coinRowText(kRuv, QStringLiteral("walletCoinTotal_")), QStringLiteral("200"));
    for (const auto& [pubHash, name] : storedKeystores()) {
        const auto row = runTask(serviceDb()->findKeystore(pubHash).getSingleOrNull());
        ASSERT_TRUE(row.has_value());
        const auto keystore =
            ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(row->body.toUtf8()).object());
        EXPECT_TRUE(runTask(keystore.crypto().asyncVerify(QString::fromLatin1(kPassword))))
            << name.toStdString() << " is under the wallet password";
    }
    shoot(QStringLiteral("restored"));

    // Each backup went to the mail composer from the dialog that said where it
    // is; the export showed its folder, then went to the mail composer too.
    const QStringList backupFiles = keystoreFiles(QStringLiteral("backup_*.ruvkey"));
    ASSERT_EQ(backupFiles.size(), 2);
    const auto mailed = [](const QString& name) {
        return QStringList{QStringLiteral("xdg-email"), QStringLiteral("--attach"),
                           QDir(keystoreExportFolder()).filePath(name)};
    };
    const QStringList shown{QStringLiteral("xdg-open"), keystoreExportFolder()};
    EXPECT_EQ(startedPrograms, (QList<QStringList>{mailed(backupFiles.at(0)), mailed(backupFiles.at(1)),
                                                   shown, mailed(exports.first())}));
}

} // namespace journeys
