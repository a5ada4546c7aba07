#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

class OverlayService;

// Hands a web page, a folder or a mail to the desktop's own programs ("xdg-open",
// "xdg-email") and makes sure the user hears of it when nothing takes it: a
// program that is missing, cannot start or ends with an error (no browser, no
// file manager, no mail program) leaves a dialog that says so and offers the link
// or path to copy. What the programs print goes behind the developer log switch,
// never to the console.
namespace desktop_open {

// The dialog that says a program could not take `offered` and offers it to copy.
inline const QUrl kFallbackDialog{QStringLiteral("qrc:/qml/widget/overlay/CopyFallbackDialog.qml")};

// How long a program may take to say it failed (xdg-open without a desktop tries a
// list of browsers, which takes seconds); one still running then (a browser it
// started in the foreground) counts as having taken the link.
inline constexpr int kVerdictMs = 10000;

// Starts `program` with `arguments` (never through a shell) and yields whether it
// took them. When it did not, the fallback dialog shows the message of the
// catalog key `messageKey` with `offered`, and this completes once the dialog is
// asked for. A test that drives the window puts a stand-in in place of every
// program start (setProgramStandIn).
// The dialog opens on `overlay`, the window's overlays.
QCoro::Task<bool> run(OverlayService& overlay, QString program, QStringList arguments, QString offered,
                      QString messageKey);

// What a test that drives the real window puts in place of every program start
// (no file manager, browser or mail program may open there); it takes the program.
// The application never sets one (AppFilePickContext::setDesktopStandIn does).
using ProgramStandIn = std::function<void(const QString& program, const QStringList& arguments)>;
void setProgramStandIn(ProgramStandIn standIn);

// A page in the desktop's browser ("xdg-open <url>").
QCoro::Task<bool> openUrl(OverlayService& overlay, QString url);
// A folder in the desktop's file manager ("xdg-open <folder>").
QCoro::Task<bool> openFolder(OverlayService& overlay, QString folder);

// The dialog that says a file was written and where, and offers to send it by
// e-mail; it closes with "mail" when the user asks for that.
inline const QUrl kFileWrittenDialog{QStringLiteral("qrc:/qml/widget/overlay/FileWrittenDialog.qml")};

// Shows the file-written dialog with the message of the catalog key `messageKey`
// and `path`; when the user asks, hands the file to the mail program `mailer`
// ("<mailer> --attach <path>", the desktop's mail composer by default), with the
// fallback dialog offering the path when no mail program takes it. Yields
// whether a mail program took the file.
QCoro::Task<bool> offerFileByEmail(OverlayService& overlay, QString messageKey, QString path,
                                   QString mailer = QStringLiteral("xdg-email"));

// The fallback dialog alone.
QCoro::Task<> offerToCopy(OverlayService& overlay, QString messageKey, QString offered);

} // namespace desktop_open
