/*
 * Checks how numbers become text and how the edit sheets turn input into results, first on the
 * plain functions and models and then through the real QML sheets. The model tests read and write
 * in-memory state or a test database directly. The QML test opens each sheet on the shared
 * overlay, types and clicks as a user would, and awaits the task that finishes when the sheet
 * closes. Sheets reuse the names of their controls, so each one has to be gone before the next is
 * searched.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "data/number_ext.h"
#include "keystore_files/keystore_files_fixture.h"
#include "sheet_window_fixture.h"
#include "widget/edit_sheets/edit_sheet_models.h"
#include "widget/keystore_selector/keystore_selector_model.h"
#include "widget/localization/app_localization.h"
#include "widget/number_text/number_text.h"
#include "widget/overlay/overlay_service.h"

using namespace sheets_test;

namespace {

TEST(NumberText, ShortestDoubleReadsBackAsTheSameValue)
{
    // Whole numbers keep a ".0", and the notation changes with size: 1e-6 is still written out as
    // 0.000001, while 1e-7 and 1e21 use an exponent. 0.1 + 0.2 needs all 17 digits, because a
    // shorter text would read back as a different double.
    const QList<QPair<double, QString>> cases = {
        {0, "0.0"},
        {1, "1.0"},
        {0.001, "0.001"},
        {1234.5, "1234.5"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2, "-2.0"},
        {1e21, "1e+21"},
        {123456789012, "123456789012.0"},
        {2.0, "2.0"},
        {0.0012, "0.0012"},
        {100.0, "100.0"},
        {0.0000005, "5e-7"},
        {-0.25, "-0.25"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(number_text::shortestDouble(value), text);
    }
}

TEST(NumberText, DecimalPatternOfTheLocale)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale ko(QLocale::Korean, QLocale::SouthKorea);
    const QLocale de(QLocale::German, QLocale::Germany);
    // At most three decimals are kept, so 0.0049 rounds to 0.005.
    EXPECT_EQ(number_text::decimalPattern(0.0049, en), "0.005");
    EXPECT_EQ(number_text::decimalPattern(4900000, en), "4,900,000");
    EXPECT_EQ(number_text::decimalPattern(1234.5, ko), "1,234.5");
    EXPECT_EQ(number_text::decimalPattern(1234.5, de), "1.234,5");
    EXPECT_EQ(number_text::decimalPattern(0, en), "0");
    // A negative value that rounds to zero loses its sign as well.
    EXPECT_EQ(number_text::decimalPattern(-0.0001, en), "0");
    // amountPattern keeps more decimals: three would turn 0.9951 into 0.995.
    EXPECT_EQ(number_text::amountPattern(0.9951, en), "0.9951");
    EXPECT_EQ(number_text::amountPattern(1.0000000001, en), "1");
}

TEST(NumberText, ExactDecimalPatternKeepsEveryDigitUpToTheCoinsUnit)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Dereferences the parsed value without a check, so the table below may hold only texts that
    // parse.
    const auto exact = [](const char* text) { return *parseExactDecimal(QString::fromLatin1(text)); };
    // digits is the highest number of decimals; trailing zeros are dropped, so "1.50" gives 1.5.
    // At six digits 0.0000005 rounds up to 0.000001 and 0.0000004 falls to 0. Rounding can carry
    // into the whole part and add a group separator: 999.9999 at three digits becomes 1,000.
    // Values such as 1000.000000000000000001 hold more digits than a double can.
    const struct {
        const char* value;
        QLocale locale;
        int digits;
        QString text;
    } cases[] = {
        {"1.123456789012345678", en, 18, "1.123456789012345678"},
        {"1000.000000000000000001", en, 18, "1,000.000000000000000001"},
        {"1000.000000000000000001", de, 18, "1.000,000000000000000001"},
        {"123456789012345678901234", en, 18, "123,456,789,012,345,678,901,234"},
        {"0.000087", en, 18, "0.000087"},
        {"1.50", en, 18, "1.5"},
        {"0", en, 18, "0"},
        {"0.0000004", en, 6, "0"},
        {"-0.0000004", en, 6, "0"},
        {"0.0000005", en, 6, "0.000001"},
        {"-1234.5", en, 2, "-1,234.5"},
        {"999.9999", en, 3, "1,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(number_text::decimalPattern(exact(c.value), c.locale, c.digits), c.text);
    }
}

TEST(AmountEditModel, TextsAndTheConfirmedAmount)
{
    // The locale belongs to a process-wide object, so the test sets it instead of relying on what
    // an earlier one left.
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    AmountEditModel model;
    EXPECT_EQ(model.initialText(), "0.0");
    EXPECT_EQ(model.hintText(), "0.0");
    EXPECT_EQ(model.pattern(), "#,##0.##################");
    model.setDappSymbol(QStringLiteral("RUV"));
    model.setValue(1.5);
    model.setDecimals(2);
    EXPECT_EQ(model.hintText(), "1.5 RUV");
    // Two decimals shorten the pattern, and the same limit decides below which typed amounts
    // count.
    EXPECT_EQ(model.pattern(), "#,##0.##");

    // Exact decimal text, never through a double.
    EXPECT_EQ(model.amountOf(QStringLiteral("1,234.5")), QStringLiteral("1234.5"));
    EXPECT_EQ(model.amountOf(QStringLiteral("12.")), QStringLiteral("12"));
    // The typed digits are kept as they are: "0.0" is not shortened to "0", though the bare point
    // of "12." goes.
    EXPECT_EQ(model.amountOf(QStringLiteral("0.0")), QStringLiteral("0.0"));
    EXPECT_EQ(model.amountOf(QStringLiteral("123,456.78")), QStringLiteral("123456.78"));
    EXPECT_EQ(model.amountOf(QStringLiteral("1.789")), QStringLiteral("0")); // more digits than the coin has
    EXPECT_EQ(model.amountOf(QStringLiteral("abc")), QStringLiteral("0"));
    // canSave has to be asked separately, since amountOf answers "0" both for a typed zero and for
    // text that is no amount.
    EXPECT_FALSE(model.canSave(QString()));
    EXPECT_TRUE(model.canSave(QStringLiteral("0")));
    // A comma that does not group names no amount: never 5 for "0,5".
    for (const char* misplaced : {"0,5", "1,25", ",5", "1,,000", "1,00"}) {
        EXPECT_FALSE(model.canSave(QString::fromLatin1(misplaced))) << misplaced;
        EXPECT_EQ(model.amountOf(QString::fromLatin1(misplaced)), QStringLiteral("0")) << misplaced;
    }
}

TEST(KeystoreSelectorModel, ListsEveryKeystoreInPriorityOrderOnce)
{
    SheetDatabases databases;
    // The last argument is the priority, and the rows are added out of order on purpose: the list
    // must come out as zero, the unnamed one, second.
    databases.addKeystore(1, QStringLiteral("pw-1"), QStringLiteral("second"), 2);
    databases.addKeystore(2, QStringLiteral("pw-2"), QStringLiteral("zero"), 0);
    databases.addKeystore(3, QStringLiteral("pw-3"), QString(), 1);

    for (bool mainnet : {true, false}) {
        WalletSheetServices services = databases.services();
        services.mainnet = mainnet;
        KeystoreSelectorModel model(services);
        QSignalSpy changed(&model, &KeystoreSelectorModel::changed);
        model.load();
        ASSERT_TRUE(waitUntil([&] { return model.loaded(); }));
        const QVariantList rows = model.keystores();
        // The second round finds four rows because the first one adds "late" to the same database.
        // Its priority of 3 puts it last, so the indexes checked below hold in both rounds.
        ASSERT_EQ(rows.size(), mainnet ? 3 : 4);
        EXPECT_EQ(rows.at(0).toMap().value("name").toString(), "zero");
        EXPECT_EQ(rows.at(0).toMap().value("badge").toString(), "z");
        // The badge is the first letter of the name, or "_" for a keystore without one.
        EXPECT_EQ(rows.at(1).toMap().value("badge").toString(), "_");
        EXPECT_EQ(rows.at(2).toMap().value("name").toString(), "second");
        const ruv_keystore::Keystore& third = model.list().at(2);
        // The Bitcoin address depends on the network, unlike the Ethereum one.
        EXPECT_EQ(rows.at(2).toMap().value("bitcoin").toString(), third.getBitcoin(mainnet));
        EXPECT_EQ(rows.at(2).toMap().value("ethereum").toString(), third.getEthereum());
        EXPECT_EQ(rows.at(2).toMap().value("ruvId").toString(), third.getRuvId());
        // A later change of the table is not followed.
        if (mainnet) {
            databases.addKeystore(4, QStringLiteral("pw-4"), QStringLiteral("late"), 3);
            // Gives a model that did follow the table time to reload before its size is checked.
            QTest::qWait(50);
            EXPECT_EQ(model.keystores().size(), 3);
            EXPECT_EQ(model.list().size(), 3);
        }
        // The result is exactly the tapped keystore.
        EXPECT_EQ(model.resultAt(1), QVariant::fromValue(model.list().at(1)));
        // An index past the end gives an invalid variant instead of reading outside the list.
        EXPECT_FALSE(model.resultAt(7).isValid());
    }
}

TEST(KeystoreSelectorModel, EmptyOrUnreadableTableShowsNothing)
{
    SheetDatabases databases;
    {
        KeystoreSelectorModel model(databases.services());
        model.load();
        ASSERT_TRUE(waitUntil([&] { return model.loaded(); }));
        EXPECT_TRUE(model.keystores().isEmpty());
    }
    KeystoreData broken;
    broken.pubHash = QStringLiteral("ab");
    broken.priority = 0;
    // The row itself is accepted by the table; it fails only when its body is read as JSON.
    broken.body = QStringLiteral("not json");
    runTask(databases.servicesDb->insertOnConflictUpdate(databases.servicesDb->keystore(), broken));
    KeystoreSelectorModel model(databases.services());
    model.load();
    // A fixed wait, because loaded() is expected to stay false and there is nothing to wait for.
    // That flag is what separates this case from the empty table above, which does finish loading.
    QTest::qWait(100);
    EXPECT_FALSE(model.loaded());
    EXPECT_TRUE(model.keystores().isEmpty());
}

// The three small sheets through their QML.
TEST(EditSheetsQml, AmountTextAndKeystoreSheetsCloseWithTheirResults)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    SheetDatabases databases;
    databases.addKeystore(5, QStringLiteral("pw"), QStringLiteral("Alice"), 0);
    databases.addKeystore(6, QStringLiteral("pw"), QStringLiteral("Bob"), 1);
    SheetWindow window(databases);
    OverlayService& overlay = window_objects::overlay();

    // Amount: typing 1234.5 shows it grouped and closes with the number.
    auto amount =
        overlay.showBottomSheet(QUrl(QStringLiteral("qrc:/qml/widget/edit/AmountEditBottomWidget.qml")),
                                {{"value", 0}, {"decimals", 18}, {"dappSymbol", "RUV"}});
    QQuickItem* amountField = window.find(QStringLiteral("amountField"));
    ASSERT_TRUE(amountField);
    EXPECT_EQ(amountField->property("text").toString(), "0.0");
    // Selects the "0.0" so that typing replaces it instead of adding to it.
    QMetaObject::invokeMethod(amountField, "selectAll");
    window.type(amountField, QStringLiteral("1234.5"));
    EXPECT_EQ(amountField->property("text").toString(), "1,234.5");
    window.click(window.find(QStringLiteral("saveButton")));
    EXPECT_EQ(runTask(std::move(amount)), std::optional<double>(1234.5));
    // The next sheet has a saveButton too, and a search made too early could find the one that is
    // closing.
    window.waitClosed();

    // Text: at most 16 characters; an empty text cannot be saved.
    auto text = overlay.showBottomSheet(QUrl(QStringLiteral("qrc:/qml/widget/edit/TextEditBottomWidget.qml")),
                                        {{"text", "No name"}});
    QQuickItem* textField = window.find(QStringLiteral("textField"));
    ASSERT_TRUE(textField);
    QQuickItem* save = window.find(QStringLiteral("saveButton"));
    QMetaObject::invokeMethod(textField, "clear");
    EXPECT_FALSE(save->property("enabledTap").toBool());
    window.type(textField, QStringLiteral("A name that is too long"));
    // The first 16 of the 23 typed characters remain, ending in the "t" of "too".
    EXPECT_EQ(textField->property("text").toString(), "A name that is t");
    window.click(save);
    EXPECT_EQ(runTask(std::move(text)).toString(), "A name that is t");
    window.waitClosed();

    // Keystore selector: a tapped row closes with that keystore as the table holds it.
    const QList<ruv_keystore::Keystore> stored = runTask(readKeystoreList(*databases.servicesDb));
    auto chosen = KeystoreSelectorModel::open(window_objects::overlay());
    // Row names count from zero, so this is Bob, whose priority is 1.
    QQuickItem* row = window.find(QStringLiteral("keystoreRow1"));
    ASSERT_TRUE(row);
    window.click(row);
    const std::optional<ruv_keystore::Keystore> keystore = runTask(std::move(chosen));
    ASSERT_TRUE(keystore.has_value());
    EXPECT_EQ(keystore->name(), "Bob");
    // Compares the whole keystore with the table's second entry, since an equal name alone would
    // not show that nothing was lost on the way through the sheet.
    EXPECT_EQ(*keystore, stored.at(1));
}

} // namespace
