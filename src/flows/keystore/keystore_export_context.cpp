/*
 * Supplies the default behaviour of the screen interface where no widget is needed: a detached
 * program start, an ignored progress count and a timer pause. It also holds the password question
 * that treats an empty answer like a dismissed sheet.
 */
#include "flows/keystore/keystore_export_context.h"

#include <chrono>

#include <QProcess>

#include <QCoro/QCoroTimer>

void KeystoreFileContext::startProgram(const QString& program, const QStringList& arguments)
{
    QProcess::startDetached(program, arguments);
}

void KeystoreFileContext::showLoadingProgress(const QString& /*message*/, qsizetype /*done*/,
                                              qsizetype /*total*/)
{
}

QCoro::Task<> KeystoreFileContext::delay(int ms)
{
    // Suspends only this coroutine; the event loop keeps running, so the toast stays live.
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

QCoro::Task<std::optional<QString>> askNonEmptyPassword(KeystoreFileContext& context,
                                                        PasswordSheetRequest request)
{
    std::optional<QString> password = co_await context.askPassword(std::move(request));
    if (!password || password->isEmpty()) {
        context.showToast(KeystoreFileContext::ToastKind::Error,
                          {QStringLiteral("wallet_send_input_password_is_empty"), {}}, 1000, false);
        co_return std::nullopt;
    }
    co_return password;
}
