/*
 * Opens the app's sheets and dialogs one after another in a real window and saves a picture of
 * each, first in the light theme and then in the dark one. Databases, settings and services are
 * filled with sample data once and serve both rounds. Most pictures go through one local helper
 * that shows the content, waits for a named item, takes the picture and closes it again; the send
 * sheet is opened through its model, with the same steps written out. A sheet must be fully closed
 * before the next one opens, since items are looked up by name in the same window.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/task_helpers.h"
#include "screen/send/recipient_picker_model.h"
#include "screen/send/send_sheet_model.h"
#include "sheet_window_fixture.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/overlay_password_prompt.h"
#include "widget/password_sheet/password_sheet_model.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"

using namespace sheets_test;

namespace {

// Writes the screenshots of docs/ when PEXLO_SCREENSHOT_DIR names a folder (run
// under a display, for example xvfb-run); otherwise it does nothing.
TEST(Screenshots, SheetsInBothThemes)
{
    if (qEnvironmentVariableIsEmpty("PEXLO_SCREENSHOT_DIR"))
        GTEST_SKIP() << "PEXLO_SCREENSHOT_DIR is not set";
    // Set before anything is shown, so that the texts in the pictures come out in the chosen
    // language; English without the variable.
    AppLocalization::instance().setLocaleName(
        qEnvironmentVariable("PEXLO_SCREENSHOT_LOCALE", QStringLiteral("en")));
    SheetDatabases databases;
    // Two keystores, because the picture of the selector waits for keystoreRow1, the second row
    // when counting from 0.
    databases.addKeystore(21, QStringLiteral("pw"), QStringLiteral("Daily"), 0);
    databases.addKeystore(22, QStringLiteral("pw"), QStringLiteral("Savings"), 1);
    // Entries for the recipient picker, whose picture waits for one of their rows; without them
    // that wait would fail.
    databases.addAddress(QStringLiteral("010000000002"),
                         QStringLiteral("00112233445566778899aabbccddeeff00112233"),
                         QStringLiteral("Exchange"), 100, 1, 3);
    databases.addAddress(QStringLiteral("010000000002"),
                         QStringLiteral("a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9"),
                         QStringLiteral("no_name"), 50);
    QTemporaryDir prefs;
    // Kept in a temporary folder, so the settings of the person running this are neither read nor
    // changed.
    QSettings preferences(prefs.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    MemorySecureStorage storage;
    auto store = std::make_shared<DeviceUnlockStore>(storage, preferences, *databases.servicesDb);
    SheetWindow window(databases);
    // The store is captured as a shared pointer, so it lives as long as the factory does.
    window.widgets().passwordSheet = [store] {
        return PasswordSheetServices{.store = store, .overlay = &window_objects::overlay()};
    };

    // Expects "Daily" to come first in the list. The balance below is filed under its pubHash,
    // which is how the send sheet finds it.
    const ruv_keystore::Keystore daily = runTask(readKeystoreList(*databases.servicesDb)).first();
    BalanceData balance;
    balance.pubHash = daily.pubHash();
    balance.currencyId = QStringLiteral("000000000001");
    balance.balance = 1234.5678;
    balance.body = QStringLiteral("{}");
    runTask(databases.personalizeDb->insertOnConflictUpdate(databases.personalizeDb->balance(), balance));
    // Called when a send sheet opens. It refers to the databases above, which outlive the window
    // because they are declared before it.
    window.services().sendSheet = [&databases] {
        SendSheetServices services;
        services.overlay = &window_objects::overlay();
        services.servicesDb = databases.servicesDb;
        services.personalizeDb = databases.personalizeDb;
        // The platform coin's fee option needs no node.
        services.chainServices = [] { return send_flow::SendChainServices(); };
        return services;
    };
    CoinServiceInfo ruv;
    ruv.currencyId = QStringLiteral("000000000001");
    ruv.dappSymbol = QStringLiteral("RUV");

    // A folder of keystore files for the picker.
    QTemporaryDir files;
    // One folder and two files give the picker at least three entries, so filePickerEntry1 exists.
    QDir(files.path()).mkdir(QStringLiteral("older"));
    for (const char* name : {"backup_20240131235959.ruvkey", "export_20240201101500.ruvkey"}) {
        QFile file(QDir(files.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Filler that gives the files a size other than zero; it is not a readable keystore.
        file.write(QByteArray(816, '['));
    }

    OverlayService& overlay = window_objects::overlay();
    const QVariantMap fullScreen{{QStringLiteral("inset"), 0}, {QStringLiteral("fullScreen"), true}};
    // Shows one content and saves its picture. ready names the item whose appearance means the
    // content is loaded; before, if given, runs after that and before the picture, to bring the
    // sheet into a certain state.
    const auto shoot = [&](const QString& content, const QVariantMap& properties, const QString& ready,
                           const QString& name, std::optional<QVariantMap> dialog = std::nullopt,
                           const std::function<void()>& before = {}) {
        // Having a value decides, not what is in it: an empty map still gives a dialog, nullopt a
        // bottom sheet.
        auto task = dialog ? overlay.showDialog(QUrl(content), properties, *dialog)
                           : overlay.showBottomSheet(QUrl(content), properties);
        ASSERT_TRUE(window.find(ready));
        if (before)
            before();
        window.shoot(name);
        // Nobody presses a button here, so the open requests are closed by hand. Otherwise the
        // task awaited next would not end.
        for (int id : overlay.openRequests())
            overlay.close(id);
        runTask(std::move(task));
        window.waitClosed();
    };

    for (bool dark : {false, true}) {
        // The theme follows the application palette. QPalette works out its remaining colours from
        // this one, so a dark colour gives a dark palette.
        QGuiApplication::setPalette(QPalette(dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white)));
        // Delivers the palette change now, so that the wait below sees the repaint it causes and
        // not the still window before it.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(quick_find::waitAtRest(window.window()));
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        // In verify mode the sheet has a second field, and the picture waits for that one.
        shoot(QStringLiteral("qrc:/qml/widget/password/PasswordBottomWidget.qml"),
              {{"verify", true},
               {"message", "exporting_keystores_input_new_password"},
               {"headerCaption", "*.ruvkey"}},
              QStringLiteral("verifyField"), QStringLiteral("sheet_password") + theme);
        shoot(QStringLiteral("qrc:/qml/widget/edit/AmountEditBottomWidget.qml"),
              {{"value", 0}, {"decimals", 18}, {"dappSymbol", "RUV"}}, QStringLiteral("amountField"),
              QStringLiteral("sheet_amount_edit") + theme);
        shoot(QStringLiteral("qrc:/qml/widget/edit/TextEditBottomWidget.qml"), {{"text", "Exchange"}},
              QStringLiteral("textField"), QStringLiteral("sheet_text_edit") + theme);
        shoot(QStringLiteral("qrc:/qml/widget/keystore_selector/KeystoreSelectorBottomWidget.qml"), {},
              QStringLiteral("keystoreRow1"), QStringLiteral("sheet_keystore_selector") + theme);
        // Plain sample values; the summary displays what it is given, so no node or send engine is
        // needed.
        shoot(QStringLiteral("qrc:/qml/screen/send/GasDisplayBottomWidget.qml"),
              {{"from", "0x5a0b54d5dc17e0aadc383d2db43b0a0d3e029c4c"},
               {"to", "0x00112233445566778899aabbccddeeff00112233"},
               {"amount", "1.5"},
               {"amountUnit", "ETH"},
               {"fee", "0.00058"},
               {"feeUnit", "ETH"}},
              QStringLiteral("summaryOk"), QStringLiteral("sheet_send_summary") + theme);
        {
            // Opened by its model, which takes the coin and the keystore and gets its services
            // from the factory above; the helper knows only a QML address and properties.
            auto sheet =
                SendSheetModel::open(window_objects::overlay(), ruv, ruv, daily,
                                     QStringLiteral("0x00000000000012ab0099"), QStringLiteral("1.5"));
            ASSERT_TRUE(window.find(QStringLiteral("sendButton")));
            // Toasts of the load would otherwise cover part of the picture.
            ASSERT_TRUE(waitUntil([&] { return !overlay.visible(); }));
            window.shoot(QStringLiteral("sheet_send") + theme);
            for (int id : overlay.openRequests())
                overlay.close(id);
            runTask(std::move(sheet));
            window.waitClosed();
        }
        // The picker fills the window, so it is shown as a dialog without an inset.
        shoot(RecipientPickerModel::kPage, {{"type", int(AddressBookType::ETH)}},
              QStringLiteral("addressRow1_0"), QStringLiteral("recipient_picker") + theme, fullScreen);
        {
            // What the sheet refuses, beside its fields: an address of another chain
            // kept as given, and a sign typed into the amount.
            auto sheet = SendSheetModel::open(window_objects::overlay(), ruv, ruv, daily,
                                              QStringLiteral("1BoatSLRHtKNngkdXEeobR76b53LETtpyT"),
                                              QStringLiteral("0"));
            ASSERT_TRUE(window.find(QStringLiteral("sendButton")));
            ASSERT_TRUE(waitUntil([&] { return !overlay.visible(); }));
            QQuickItem* amount = window.find(QStringLiteral("input_amount"));
            QMetaObject::invokeMethod(amount, "selectAll");
            // Replaces the selected "0" with a bare sign, which is not an amount; the picture is
            // taken once the message for it exists.
            window.type(amount, QStringLiteral("-"));
            ASSERT_TRUE(window.find(QStringLiteral("amountError")));
            window.shoot(QStringLiteral("sheet_send_refused") + theme);
            for (int id : overlay.openRequests())
                overlay.close(id);
            runTask(std::move(sheet));
            window.waitClosed();
        }
        {
            // A wrong password: the sheet stays, its field emptied, the reason under it.
            PasswordSheetChecker checker(
                [](QString) -> QCoro::Task<bool> { co_return false; },
                AppLocalization::noticeText(QStringLiteral("wallet_send_input_password_check_error_for"),
                                            QStringLiteral("Daily")));
            // The sheet gets a bare pointer to the local checker. That holds because the helper
            // returns only after the sheet is closed, while the checker still exists.
            shoot(QStringLiteral("qrc:/qml/widget/password/PasswordBottomWidget.qml"),
                  {{"checker", QVariant::fromValue(static_cast<QObject*>(&checker))}},
                  QStringLiteral("passwordField"), QStringLiteral("sheet_password_wrong") + theme,
                  std::nullopt, [&] {
                      // The checker answers false to whatever is typed, so the message is certain
                      // to come, and waiting for it keeps the picture from being taken too early.
                      window.type(window.find(QStringLiteral("passwordField")), QStringLiteral("wrong"));
                      window.click(window.find(QStringLiteral("enterButton")));
                      ASSERT_TRUE(window.find(QStringLiteral("wrongPasswordText")));
                  });
        }
        // Starts in the folder prepared above and asks for the one extension its files have; shown
        // as a dialog with a margin.
        shoot(AppFilePickContext::kPickerQml.toString(),
              {{"extensions", QStringList{QStringLiteral("ruvkey")}}, {"startFolder", files.path()}},
              QStringLiteral("filePickerEntry1"), QStringLiteral("file_picker") + theme,
              QVariantMap{{QStringLiteral("inset"), 16}});
        // The empty map at the end asks for a dialog with default options; leaving it out would
        // show a bottom sheet.
        shoot(desktop_open::kFallbackDialog.toString(),
              {{"messageKey", "desktop_open_no_file_manager"},
               {"offered", "/home/user/Documents/Pexlo Exports"}},
              QStringLiteral("copyOffered"), QStringLiteral("copy_fallback") + theme, QVariantMap{});
    }
}

} // namespace
