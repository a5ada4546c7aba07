// The intro: a keystore file written by the export imports and opens the wallet;
// a refused or failing import stays on the intro.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_import.h"
#include "onboarding_fixture.h"
#include "screen/intro/intro_model.h"
#include "scripted_file_context.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

using namespace onboarding_test;

class IntroModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalization::instance().setLocaleName(QStringLiteral("en"));
        window_objects::navigator().restart(QStringLiteral("/intro"));
    }
    void TearDown() override { window_objects::navigator().restart(); }

    IntroServices introServices(std::function<QCoro::Task<bool>()> import)
    {
        IntroServices s;
        s.overlay = &window_objects::overlay();
        s.navigator = &window_objects::navigator();
        s.importKeystore = std::move(import);
        s.armAppLock = [this]() -> QCoro::Task<> {
            ++appLockArmed;
            co_return;
        };
        return s;
    }

    QTemporaryDir dir;
    int appLockArmed = 0;
};

TEST_F(IntroModelTest, AKeystoreFileOfTheExportFlowsImportsAndOpensTheWallet)
{
    // The file, written as the key creation's backup writes it (the export's
    // re-encryption is left out: it only costs time here).
    const ruv_keystore::Keystore keystore =
        makeKeystore(QByteArray::fromHex("4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318"),
                     QStringLiteral("file password"), QStringLiteral("Backed up"));
    ScriptedFileContext exporting;
    const KeystoreFileResult file = runTask(backupKeystoreToPlatformFileSystem(exporting, {keystore}));
    ASSERT_TRUE(file.contains(keystore_file_result::path));

    // A fresh wallet imports it.
    ServicesDb db(Network::TEST_NET, dir.path());
    ScriptedFileContext importing;
    importing.pickedFile = file.value(keystore_file_result::path);
    importing.passwords = {QStringLiteral("file password"), QStringLiteral("new wallet")};
    IntroModel model(introServices(
        [&]() -> QCoro::Task<bool> { co_return co_await importKeystoreFromPlatformFile(importing, db); }));
    runTask(model.importKeystoreTask());

    const QList<KeystoreData> rows = runTask(db.allKeystoreList().get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().pubHash, keystore.pubHash());
    const auto stored =
        ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(rows.first().body.toUtf8()).object());
    EXPECT_TRUE(runTask(stored.crypto().asyncVerify(QStringLiteral("new wallet"))));
    EXPECT_EQ(appLockArmed, 1);
    // The wallet replaces every route: no way back to the intro.
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/wallet_main")});
}

TEST_F(IntroModelTest, ARefusedOrFailingImportStaysOnTheIntro)
{
    {
        // Not imported: the import said why itself (or the user stopped it); no
        // second, empty message covers it.
        IntroModel model(introServices([]() -> QCoro::Task<bool> { co_return false; }));
        runTask(model.importKeystoreTask());
        EXPECT_FALSE(window_objects::overlay().visible());
    }
    {
        // A failed import has shown its reason itself: the intro only takes its
        // progress away and stays, without covering that message with its own.
        IntroModel model(introServices([]() -> QCoro::Task<bool> {
            window_objects::overlay().showLoading(QStringLiteral("importing"));
            throw std::runtime_error("The keystore file is not UTF-8 text.");
            co_return true;
        }));
        runTask(model.importKeystoreTask());
        EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
        EXPECT_FALSE(model.busy());
        EXPECT_FALSE(window_objects::overlay().visible());
    }
    EXPECT_EQ(appLockArmed, 0);
    EXPECT_EQ(window_objects::navigator().stack(), QStringList{QStringLiteral("/intro")});
}

TEST_F(IntroModelTest, OnePageMeansTheArrowsStay)
{
    IntroModel model(introServices([]() -> QCoro::Task<bool> { co_return false; }));
    EXPECT_EQ(model.pageCount(), 1);
    model.nextPage();
    EXPECT_EQ(model.currentPage(), 0);
    model.previousPage();
    EXPECT_EQ(model.currentPage(), 0);
}

} // namespace
