/*
 * Tests a field's pattern and text with PasswordValidator and keeps the latest outcome.
 */
#include "widget/password_field/password_bloc.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "flows/send/password_validator.h"

void PasswordBloc::onPasswordChanged(const QString& pattern, const QString& text)
{
    const PasswordValidator::Result result = PasswordValidator::validate(pattern, text);
    // A valid pair clears an earlier error.
    m_error = result.valid ? std::nullopt : std::optional<QString>(result.error);
    emit validated();
}
