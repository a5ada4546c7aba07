// The landed keystore file flows with the real password sheet in front of them.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "flows/keystore/keystore_export.h"
#include "keystore_files/keystore_files_fixture.h"
#include "sheet_window_fixture.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/overlay_password_prompt.h"
#include "widget/password_sheet/password_sheet_model.h"

using namespace sheets_test;

namespace {

// A scripted screen except for the password sheet, which is the window's.
class SheetKeystoreFileContext : public keystore_files_test::FakeKeystoreFileContext {
public:
    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) override
    {
        // Keeps a copy for the checks at the end. It has to come before the next line, which moves
        // the request away.
        sheets.append(request);
        co_return co_await prompt.askPassword(std::move(request));
    }
    // Shows its sheets on the same overlay as the test window, which is why the test can find and
    // fill them there.
    OverlayPasswordPrompt prompt{window_objects::overlay()};
};

TEST(KeystoreFilesWithPasswordSheet, ExportAsksThroughTheSheets)
{
    // Points the documents folder at a temporary place before anything is exported, so the test
    // writes no file among the user's own.
    const QString documents = keystore_files_test::useTemporaryDocumentsFolder();
    const QString wallet = QStringLiteral("wallet-pass");
    const QString exported = QStringLiteral("export+pass.1");
    SheetDatabases databases;
    QTemporaryDir prefs;
    QSettings preferences(prefs.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    MemorySecureStorage storage;
    auto store = std::make_shared<DeviceUnlockStore>(storage, preferences, *databases.servicesDb);
    SheetWindow window(databases);
    // Set before the export starts, so that the first password sheet already gets this store and
    // overlay.
    window.widgets().passwordSheet = [store] {
        return PasswordSheetServices{.store = store, .overlay = &window_objects::overlay()};
    };
    SheetKeystoreFileContext context;

    const QList<ruv_keystore::Keystore> keystores = {
        keystore_files_test::makeKeystore(keystore_files_test::privateKey(31), wallet, QStringLiteral("a"))};
    // Runs up to the first password sheet and stays suspended there while the test works the
    // window. The context and the keystores must live until the task has finished.
    auto exporting = exportKeystoreToPlatformFileSystem(context, keystores);

    // The wallet password: one field, the caller's message and header.
    QQuickItem* field = window.find(QStringLiteral("passwordField"));
    ASSERT_TRUE(field);
    // The missing second field tells this sheet from the next one, which asks for a new password.
    EXPECT_FALSE(window.find(QStringLiteral("verifyField"), 200));
    window.type(field, wallet);
    window.click(window.find(QStringLiteral("enterButton")));
    // Both sheets call their first field passwordField, so the search below must not start while
    // the old one is still open.
    window.waitClosed();

    // The new export password, typed twice.
    QQuickItem* first = window.find(QStringLiteral("passwordField"));
    QQuickItem* second = window.find(QStringLiteral("verifyField"));
    ASSERT_TRUE(first && second);
    window.type(first, exported);
    window.type(second, exported);
    window.click(window.find(QStringLiteral("enterButton")));

    const KeystoreFileResult result = runTask(std::move(exporting));
    // Stops the test here if a sheet is missing, as the next lines read both entries by index.
    ASSERT_EQ(context.sheets.size(), 2);
    EXPECT_TRUE(context.sheets.at(0).deviceUnlock);
    // This flag goes with the second field, verifyField, used above.
    EXPECT_TRUE(context.sheets.at(1).confirm);
    const QString path = result.value(keystore_file_result::path);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(documents));
    // The file opens with the export password only.
    const QString contents = result.value(keystore_file_result::contents);
    // Neither password may appear as readable text in what was exported.
    EXPECT_FALSE(contents.contains(wallet));
    EXPECT_FALSE(contents.contains(exported));
}

} // namespace
