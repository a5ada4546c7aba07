// Pages, folders and mails handed to the desktop's programs: when none takes
// them, the user is told and offered the link or path to copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/overlay/overlay_service.h"

// The program's exit decides the result: /bin/true ends with 0 and counts as taken, /bin/false
// ends with 1, and the third path cannot be started at all. Both failures must lead to the same
// offer.
TEST(DesktopOpen, NoProgramTakingALinkLeavesItToCopy)
{
    struct Case {
        const char* name;
        QString program;
        bool took;
    };
    const Case cases[] = {
        {"program took it", QStringLiteral("/bin/true"), true},
        {"program failed (no browser behind it)", QStringLiteral("/bin/false"), false},
        {"no such program", QStringLiteral("/nonexistent/xdg-open"), false},
    };
    OverlayService& overlay = window_objects::overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so its count starts at zero.
        QSignalSpy requested(&overlay, &OverlayService::sheetRequested);
        const QString link = QStringLiteral("http://127.0.0.1:4242/notices");
        EXPECT_EQ(runTask(desktop_open::run(window_objects::overlay(), c.program, {link}, link,
                                            QStringLiteral("desktop_open_no_browser"))),
                  c.took);
        // Asserted rather than expected, because `first()` below must not be called on an empty
        // list.
        ASSERT_EQ(requested.size(), c.took ? 0 : 1);
        if (!c.took) {
            // The signal's arguments are the sheet id, a string, the content URL and the
            // properties, at positions 0 to 3.
            EXPECT_EQ(requested.first().at(2).toUrl(), desktop_open::kFallbackDialog);
            const QVariantMap properties = requested.first().at(3).toMap();
            EXPECT_EQ(properties.value(QStringLiteral("offered")).toString(), link);
            EXPECT_EQ(properties.value(QStringLiteral("messageKey")).toString(),
                      QStringLiteral("desktop_open_no_browser"));
            // The sheet is still open here although the task has finished, so `run` does not wait
            // for it. Closing it by its id keeps it out of the next case.
            overlay.close(requested.first().at(0).toInt());
        }
    }
}

// A written file offered by e-mail: the mail composer receives the file; without
// one, the path is left to copy; a closed offer starts nothing.
TEST(DesktopOpen, AWrittenFileIsOfferedByEmail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString received = dir.filePath(QStringLiteral("received"));
    // The stand-in mail composer writes down the arguments it was given.
    const QString composer = dir.filePath(QStringLiteral("mail-composer"));
    {
        QFile script(composer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, so every argument lands on a line of its
        // own and the test can tell where one ends and the next begins.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(received) + "\"\n");
        // Closed before use, so that the text is flushed and the system does not refuse to execute
        // a file still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // No such file is created: the test follows the path alone, from the dialog to the composer's
    // arguments.
    const QString path = dir.filePath(QStringLiteral("backup_20240131235959.ruvkey"));
    struct Case {
        const char* name;
        // An invalid QVariant stands for a dialog closed without a choice.
        QVariant answer; // of the file-written dialog
        QString mailer;
        bool took;
        bool fallback;
    };
    const Case cases[] = {
        {"the composer takes the file", QStringLiteral("mail"), composer, true, false},
        {"no mail program", QStringLiteral("mail"), QStringLiteral("/nonexistent/xdg-email"), false, true},
        {"the offer closed", QVariant(), composer, false, false},
    };
    OverlayService& overlay = window_objects::overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case wrote; otherwise the closed offer, which must start
        // nothing, would find the first case's arguments.
        QFile::remove(received);
        QList<QUrl> dialogs;
        QVariantMap fallback;
        // Plays the user: notes each requested dialog and answers it. The lambda refers to locals
        // of this loop pass, so it must be disconnected before they go.
        QMetaObject::Connection answering = QObject::connect(
            &overlay, &OverlayService::sheetRequested, &overlay,
            [&](int id, const QString&, const QUrl& content, const QVariantMap& properties) {
                dialogs << content;
                QVariant answer;
                if (content == desktop_open::kFileWrittenDialog) {
                    EXPECT_EQ(properties.value(QStringLiteral("path")).toString(), path);
                    EXPECT_EQ(properties.value(QStringLiteral("messageKey")).toString(),
                              QStringLiteral("backup_written_mail_offer"));
                    answer = c.answer;
                } else {
                    fallback = properties;
                }
                // Queued, so the sheet closes on a later turn of the event loop, after the code
                // that requested it has gone on to wait. `id` and `answer` are copied because this
                // lambda outlives the handler's call.
                QMetaObject::invokeMethod(
                    &overlay, [&overlay, id, answer] { overlay.close(id, answer); }, Qt::QueuedConnection);
            });
        const bool took = runTask(desktop_open::offerFileByEmail(
            overlay, QStringLiteral("backup_written_mail_offer"), path, c.mailer));
        QObject::disconnect(answering);
        EXPECT_EQ(took, c.took);
        ASSERT_FALSE(dialogs.isEmpty());
        EXPECT_EQ(dialogs.first(), desktop_open::kFileWrittenDialog);
        QFile got(received);
        // A missing file reads as empty text, which is just what is expected when the composer was
        // not started. When it was, the text is "--attach" and the path, one per line, so the
        // composer must have finished writing by the time the task ends.
        EXPECT_EQ(got.open(QIODevice::ReadOnly) ? QString::fromUtf8(got.readAll()) : QString(),
                  c.took ? QStringLiteral("--attach\n") + path + QLatin1Char('\n') : QString());
        // Two dialogs only when the user chose mail and no program took it: first the offer, then
        // the path to copy. A closed offer ends after one.
        EXPECT_EQ(dialogs.size(), c.fallback ? 2 : 1);
        if (c.fallback) {
            EXPECT_EQ(dialogs.last(), desktop_open::kFallbackDialog);
            EXPECT_EQ(fallback.value(QStringLiteral("offered")).toString(), path);
            EXPECT_EQ(fallback.value(QStringLiteral("messageKey")).toString(),
                      QStringLiteral("desktop_open_no_mail"));
        }
    }
}
