#include "widget/password_field/password_bloc.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "flows/send/password_validator.h"

namespace {
void registerTypes()
{
    qmlRegisterType<PasswordBloc>("Pexlo", 1, 0, "PasswordBloc");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTypes)

void PasswordBloc::onPasswordChanged(const QString& pattern, const QString& text)
{
    const PasswordValidator::Result result = PasswordValidator::validate(pattern, text);
    m_error = result.valid ? std::nullopt : std::optional<QString>(result.error);
    emit validated();
}
