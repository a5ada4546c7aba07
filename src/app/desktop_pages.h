#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Pages and mails for the user from the window's engine: a page opens in the
// in-app browser when "open service pages inside Pexlo" is on, else in the
// desktop's browser; when no program takes a page or a mail, a dialog says so
// and offers the link (or the text) to copy.
namespace desktop_pages {

QCoro::Task<bool> openWebPage(QString url);
// The desktop's mail program with a subject and a text ("xdg-email").
QCoro::Task<bool> composeEmail(QString subject, QString body);

} // namespace desktop_pages
