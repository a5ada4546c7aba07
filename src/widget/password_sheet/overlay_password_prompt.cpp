/*
 * Opens a bottom sheet for each password request and turns what it closes with into an optional
 * string. When the request brings a check, the coroutine frame of askPassword owns a
 * PasswordSheetChecker that the sheet can call while it is open. A check then runs in runCheck, a
 * free coroutine that holds only a QPointer and tests it again after its wait.
 */
#include "widget/password_sheet/overlay_password_prompt.h"

#include <memory>

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

QCoro::Task<std::optional<QString>> OverlayPasswordPrompt::askPassword(PasswordSheetRequest request)
{
    QVariantMap properties{
        {QStringLiteral("deviceAuth"), request.deviceUnlock},
        {QStringLiteral("verify"), request.confirm},
        {QStringLiteral("message"), request.message},
        {QStringLiteral("headerCaption"), request.headerCaption},
    };
    // The checker lives as long as the sheet; the sheet closes before it goes.
    std::unique_ptr<PasswordSheetChecker> checker;
    if (request.check) {
        checker = std::make_unique<PasswordSheetChecker>(
            request.check,
            AppLocalization::noticeText(request.wrongNotice.key.isEmpty()
                                            ? QStringLiteral("wallet_send_input_password_check_error")
                                            : request.wrongNotice.key,
                                        request.wrongNotice.detail));
        // Passed as a plain QObject pointer; the unique_ptr above keeps the ownership.
        properties.insert(QStringLiteral("checker"),
                          QVariant::fromValue(static_cast<QObject*>(checker.get())));
    }
    QVariant result = co_await m_overlay.showBottomSheet(QUrl(kSheet), properties);
    // Only a string counts as an answer: any other type, such as an invalid variant, gives
    // nullopt, while an empty string is still returned as a password.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    QString password = result.toString();
    result.clear();
    co_return password;
}

PasswordSheetChecker::PasswordSheetChecker(std::function<QCoro::Task<bool>(QString)> check, QString wrongText,
                                           QObject* parent)
    : QObject(parent), m_check(std::move(check)), m_wrongText(std::move(wrongText))
{
}

void PasswordSheetChecker::check(const QString& password)
{
    if (m_checking)
        return;
    runCheck(QPointer<PasswordSheetChecker>(this), password);
}

QCoro::Task<> runCheck(QPointer<PasswordSheetChecker> self, QString password)
{
    self->m_checking = true;
    emit self->checkingChanged();
    // The check outlives a sheet that goes meanwhile.
    const auto check = self->m_check;
    // Stays false when the check throws, so the sheet then gets the same answer as for a wrong
    // password.
    bool right = false;
    try {
        right = co_await check(password);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("password check failed : ") + QString::fromUtf8(error.what()));
    }
    password.detach();
    password.fill(QChar(0));
    if (!self)
        co_return;
    // Cleared before checked is emitted, so a handler of that signal can start the next check at
    // once.
    self->m_checking = false;
    emit self->checkingChanged();
    emit self->checked(right, self->m_wrongText);
}
