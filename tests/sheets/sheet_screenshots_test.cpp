#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QTest>

#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "screen/send/recipient_picker_model.h"
#include "screen/send/send_sheet_model.h"
#include "sheet_window_fixture.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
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
    AppLocalization::instance().setLocaleName(
        qEnvironmentVariable("PEXLO_SCREENSHOT_LOCALE", QStringLiteral("en")));
    SheetDatabases databases;
    databases.addKeystore(21, QStringLiteral("pw"), QStringLiteral("Daily"), 0);
    databases.addKeystore(22, QStringLiteral("pw"), QStringLiteral("Savings"), 1);
    databases.addAddress(QStringLiteral("010000000002"),
                         QStringLiteral("00112233445566778899aabbccddeeff00112233"),
                         QStringLiteral("Exchange"), 100, 1, 3);
    databases.addAddress(QStringLiteral("010000000002"),
                         QStringLiteral("a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9"),
                         QStringLiteral("no_name"), 50);
    QTemporaryDir prefs;
    QSettings preferences(prefs.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    MemorySecureStorage storage;
    auto store = std::make_shared<DeviceUnlockStore>(storage, preferences, *databases.servicesDb);
    PasswordSheetModel::setServicesFactory([store] { return PasswordSheetServices{.store = store}; });

    const ruv_keystore::Keystore daily = runTask(readKeystoreList(*databases.servicesDb)).first();
    BalanceData balance;
    balance.pubHash = daily.pubHash();
    balance.currencyId = QStringLiteral("000000000001");
    balance.balance = 1234.5678;
    balance.body = QStringLiteral("{}");
    runTask(databases.personalizeDb->insertOnConflictUpdate(databases.personalizeDb->balance(), balance));
    SendSheetModel::setServicesFactory([&databases] {
        SendSheetServices services;
        services.servicesDb = databases.servicesDb;
        services.personalizeDb = databases.personalizeDb;
        // The platform coin's fee option needs no node.
        services.chainServices = [] { return send_flow::SendChainServices(); };
        return services;
    });
    CoinServiceInfo ruv;
    ruv.currencyId = QStringLiteral("000000000001");
    ruv.dappSymbol = QStringLiteral("RUV");

    SheetWindow window;
    OverlayService& overlay = OverlayService::instance();
    const auto shoot = [&](const QString& content, const QVariantMap& properties, const QString& ready,
                           const QString& name, bool dialog = false) {
        auto task =
            dialog ? overlay.showDialog(QUrl(content), properties,
                                        {{QStringLiteral("inset"), 0}, {QStringLiteral("fullScreen"), true}})
                   : overlay.showBottomSheet(QUrl(content), properties);
        ASSERT_TRUE(window.find(ready));
        window.shoot(name);
        for (int id : overlay.openRequests())
            overlay.close(id);
        runTask(std::move(task));
        window.waitClosed();
    };

    for (bool dark : {false, true}) {
        QGuiApplication::setPalette(QPalette(dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white)));
        QTest::qWait(100);
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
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
        shoot(QStringLiteral("qrc:/qml/screen/send/GasDisplayBottomWidget.qml"),
              {{"from", "0x5a0b54d5dc17e0aadc383d2db43b0a0d3e029c4c"},
               {"to", "0x00112233445566778899aabbccddeeff00112233"},
               {"amount", "1.5"},
               {"amountUnit", "ETH"},
               {"fee", "0.00058"},
               {"feeUnit", "ETH"}},
              QStringLiteral("summaryOk"), QStringLiteral("sheet_send_summary") + theme);
        {
            auto sheet = SendSheetModel::open(ruv, ruv, daily, QStringLiteral("0x00000000000012ab0099"),
                                              QStringLiteral("1.5"));
            ASSERT_TRUE(window.find(QStringLiteral("sendButton")));
            ASSERT_TRUE(waitUntil([&] { return !overlay.visible(); }));
            window.shoot(QStringLiteral("sheet_send") + theme);
            for (int id : overlay.openRequests())
                overlay.close(id);
            runTask(std::move(sheet));
            window.waitClosed();
        }
        shoot(RecipientPickerModel::kPage, {{"type", int(AddressBookType::ETH)}},
              QStringLiteral("addressRow1_0"), QStringLiteral("recipient_picker") + theme, true);
    }
    PasswordSheetModel::setServicesFactory({});
    SendSheetModel::setServicesFactory({});
}

} // namespace
