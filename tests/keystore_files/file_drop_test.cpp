/*
 * Follows a file from the user's choice to the dialog's result: the ending check, the drop dialog
 * with its picker, the QML views and the wallet's own file browser. FakeKeystoreFileContext stands
 * in for the application; it answers the pick and records events, requested extensions and toasts,
 * which the tests then compare. A file reaches the result only if its ending is accepted, and a
 * closed dialog takes nothing more. Several tests run the event loop by hand because the picker
 * opens only after the dialog has.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "app/composition_root.h"
#include "flows/keystore/keystore_export.h"
#include "keystore_files/keystore_files_fixture.h"
#include "utils/end_with_checker.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/file_drop/file_browser_model.h"
#include "widget/file_drop/file_drop_widget_window.h"

using keystore_files_test::FakeKeystoreFileContext;
using keystore_files_test::useTemporaryDocumentsFolder;
using ToastKind = FilePickContext::ToastKind;

namespace {

// The dot is part of these lists, but it is dropped before the endings are compared or handed to
// the picker.
const QStringList kKeystoreExtensions{QStringLiteral(".ruvkey")};
const QStringList kImageExtensions{QStringLiteral(".jpg"), QStringLiteral(".jpe"), QStringLiteral(".jpeg"),
                                   QStringLiteral(".png"), QStringLiteral(".gif")};

// The order every pick must leave in the context: the lock is paused before the picker opens and
// resumed after it.
QStringList pickerEvents()
{
    return {QStringLiteral("pause"), QStringLiteral("pick"), QStringLiteral("resume")};
}

} // namespace

TEST(EndWithChecker, MatchesTheEndingWithoutItsDotInAnyCase)
{
    // Without its dot, ".ruvkey" also accepts "/a/bruvkey". The ending must close the path, so
    // ".bak" behind it is refused, and an empty list accepts nothing.
    const struct {
        QStringList extensions;
        const char* path;
        bool accepted;
    } cases[] = {
        {kKeystoreExtensions, "/a/b.RUVKEY", true},
        {kKeystoreExtensions, "/a/bruvkey", true},
        {kKeystoreExtensions, "/a/b.ruvkey", true},
        {kKeystoreExtensions, "", false},
        {kKeystoreExtensions, "/a/b.ruvkey.bak", false},
        {{QStringLiteral("ruvkey")}, "/a/b.ruvkey", true},
        {{}, "/a/b.ruvkey", false},
        {kImageExtensions, "photo.JPEG", true},
        {kImageExtensions, "photo.gif", true},
        {kImageExtensions, "photo.svg", false},
        // The extension is text, not a pattern.
        {{QStringLiteral(".r.key")}, "/a/bruvkey", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndWithChecker::checkEndWith(c.extensions, QString::fromUtf8(c.path)), c.accepted)
            << c.path;
}

TEST(FileDropWidgetWindow, PickedFileIsAcceptedOrRefusedByItsEnding)
{
    const struct {
        const char* name;
        // nullopt stands for a picker that was cancelled or failed.
        std::optional<QString> picked;
        bool pickerFails;
        bool closed;
        std::optional<QString> result;
        bool refusalShown;
    } cases[] = {
        {"accepted", QStringLiteral("/home/u/key.RUVKEY"), false, true, QStringLiteral("/home/u/key.RUVKEY"),
         false},
        {"cancelled: the dialog stays", std::nullopt, false, false, std::nullopt, false},
        {"picker fails: the dialog stays, nothing shown", std::nullopt, true, false, std::nullopt, false},
        {"refused: notice, then closed without a result", QStringLiteral("/home/u/notes.txt"), false, true,
         std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context and window for each case, so events and toasts do not carry over.
        FakeKeystoreFileContext context;
        context.pickedFile = c.picked;
        context.pickerFails = c.pickerFails;
        FileDropWidgetWindow window(context, QStringLiteral("drop here"), kKeystoreExtensions);
        // Connected before browse(), because finished can be emitted during that call.
        QSignalSpy finished(&window, &FileDropWidgetWindow::finished);

        window.browse();

        // The app lock is resumed however the picker ended.
        EXPECT_EQ(context.events.mid(0, 3), pickerEvents());
        // The picker is asked once, with the extension stripped of its dot.
        EXPECT_EQ(context.picks, QStringList{QStringLiteral("ruvkey")});
        EXPECT_EQ(window.isClosed(), c.closed);
        EXPECT_EQ(window.result(), c.result);
        // finished comes exactly once when the dialog closes, also without a result, and not at
        // all while it stays open.
        EXPECT_EQ(finished.size(), c.closed ? 1 : 0);
        if (c.refusalShown) {
            EXPECT_EQ(context.onlyToast().kind, ToastKind::Info);
            // Reading c.picked is valid here because a refusal always has a picked file.
            EXPECT_EQ(context.onlyToast().notice, (OverlayNotice{QStringLiteral("can_not_use"), *c.picked}));
            EXPECT_EQ(context.onlyToast().durationMs, 1000);
        } else {
            EXPECT_TRUE(context.toasts.isEmpty());
        }
    }
}

TEST(FileDropWidgetWindow, RefusedDropKeepsTheDialogForAnAcceptedOne)
{
    FakeKeystoreFileContext context;
    FileDropWidgetWindow window(context, QStringLiteral("drop here"), kImageExtensions);
    QSignalSpy finished(&window, &FileDropWidgetWindow::finished);

    // The type is wrong for an image dialog, so a notice appears, but unlike a refused pick this
    // does not close the dialog.
    window.dropFile(QVariant(QUrl::fromLocalFile(QStringLiteral("/tmp/a.ruvkey"))));
    window.dropFile(QVariant(QUrl(QStringLiteral("https://example.com/b.png")))); // not a local file: ignored
    // An empty text is ignored without a notice, like the remote address; the single toast below
    // belongs to the first drop.
    window.dropFile(QVariant(QString()));
    EXPECT_FALSE(window.isClosed());
    ASSERT_EQ(context.toasts.size(), 1);
    EXPECT_EQ(context.toasts[0].notice,
              (OverlayNotice{QStringLiteral("can_not_use"), QStringLiteral("/tmp/a.ruvkey")}));

    // A drop may also arrive as text. A file URL is turned into a local path, with %20 decoded to
    // a space, and .PNG matches .png.
    window.dropFile(QVariant(QStringLiteral("file:///tmp/my%20photo.PNG")));
    EXPECT_TRUE(window.isClosed());
    EXPECT_EQ(window.result(), QStringLiteral("/tmp/my photo.PNG"));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toString(), QStringLiteral("/tmp/my photo.PNG"));

    // Closed: nothing more arrives.
    window.dropFile(QVariant(QStringLiteral("/tmp/other.png")));
    // Closing again must not emit finished a second time.
    window.close();
    EXPECT_EQ(finished.size(), 1);
}

TEST(FileDropWidgetWindow, PickerOpensOnItsOwnOnceTheDialogHasOpened)
{
    FakeKeystoreFileContext context;
    FileDropWidgetWindow window(context, QStringLiteral("drop here"), kKeystoreExtensions);

    // Only schedules the picker; nothing happens until the event loop runs, so the dialog can
    // appear first.
    window.initPlatformState();
    EXPECT_TRUE(context.events.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(context.events, pickerEvents());
    // Cancelled: the close button ends the dialog without a result.
    window.close();
    EXPECT_TRUE(window.isClosed());
    EXPECT_EQ(window.result(), std::nullopt);
}

TEST(FileDropWidgetWindow, DialogViewsLoadAndOpenThePicker)
{
    // Declared first and so destroyed last, after the components and the view that depend on it.
    QQmlEngine engine;
    composition_root::attachWindowObjects(engine);
    QQmlComponent picker(&engine, AppFilePickContext::kPickerQml);
    EXPECT_TRUE(picker.isReady()) << picker.errorString().toStdString();

    FakeKeystoreFileContext context;
    FileDropWidgetWindow window(context, QStringLiteral("drop here"), kKeystoreExtensions);
    QQmlComponent dialog(&engine, FileDropWidgetWindow::kDialogQml);
    ASSERT_TRUE(dialog.isReady()) << dialog.errorString().toStdString();
    // Initial properties are set before the view completes, so its start-up code already finds the
    // window. The caller owns the created object; the view is declared after the window and is
    // destroyed before it.
    std::unique_ptr<QObject> view(
        dialog.createWithInitialProperties({{QStringLiteral("window"), QVariant::fromValue(&window)}}));
    ASSERT_TRUE(view);
    // initPlatformState is not called here, so these events show that the view starts the picker
    // itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(context.events, pickerEvents());
}

// The wallet's own picker: subfolders first, then the files of the extensions,
// by name (any case); a folder opens, a file is chosen; it starts in the folder
// it is given, or the documents folder when that is missing.
TEST(FileBrowserModel, ListsFoldersAndKeystoreFilesAndWalksThem)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Pexlo Exports/older"));
    const QString exports = root.filePath(QStringLiteral("Pexlo Exports"));
    // Two files must be missing from the listing: notes.txt for its ending and .hidden.ruvkey
    // because it is hidden, although its ending fits.
    for (const char* name : {"b.ruvkey", "A.RUVKEY", "notes.txt", ".hidden.ruvkey"}) {
        QFile file(QDir(exports).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[]");
    }
    FileBrowserModel model;
    model.setExtensions({QStringLiteral("ruvkey")});
    model.setStartFolder(exports);
    EXPECT_EQ(model.folder(), QDir::cleanPath(exports));
    QStringList names;
    for (const QVariant& entry : model.entries())
        names << entry.toMap().value(QStringLiteral("name")).toString();
    // "A" before "b" holds with or without regard to case; "older" comes first only because it is
    // a folder.
    EXPECT_EQ(names, (QStringList{"older", "A.RUVKEY", "b.ruvkey"}));
    EXPECT_TRUE(model.entries().at(0).toMap().value(QStringLiteral("folder")).toBool());
    EXPECT_FALSE(model.entries().at(1).toMap().value(QStringLiteral("detail")).toString().isEmpty());

    QSignalSpy chosen(&model, &FileBrowserModel::chosen);
    model.select(0); // a folder is not chosen by a click
    EXPECT_EQ(model.selected(), -1);
    // Row numbers count folders too: 0 is older, 1 is A.RUVKEY, 2 is b.ruvkey.
    model.select(2);
    model.openSelected();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toString(), QDir(exports).filePath(QStringLiteral("b.ruvkey")));

    // Activating a folder row enters it. The new folder is empty, and no row for the parent is
    // added; up() is the way back.
    model.activate(0);
    EXPECT_EQ(model.folder(), QDir(exports).filePath(QStringLiteral("older")));
    EXPECT_TRUE(model.entries().isEmpty());
    model.up();
    EXPECT_EQ(model.folder(), QDir::cleanPath(exports));

    // A start folder that does not exist is replaced, not reported as an error.
    FileBrowserModel missing;
    missing.setStartFolder(root.filePath(QStringLiteral("gone")));
    EXPECT_EQ(missing.folder(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

// Keystore files are looked for where export and backup write them.
TEST(FileBrowserModel, KeystoreFilesStartInTheExportsFolder)
{
    // Has to come first, since the next check relies on the exports folder not existing yet.
    useTemporaryDocumentsFolder();
    EXPECT_EQ(AppFilePickContext::startFolder({QStringLiteral("ruvkey")}), QString()) << "not made yet";
    // Asking for the start folder does not create it. Once it exists, the same call returns its
    // path instead of an empty text.
    ASSERT_TRUE(QDir().mkpath(keystoreExportFolder()));
    EXPECT_EQ(AppFilePickContext::startFolder({QStringLiteral("ruvkey")}), keystoreExportFolder());
}
