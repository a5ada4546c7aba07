#include "widget/password_field/password_bloc.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRegularExpression>

namespace {
bool contains(const QString& text, const QRegularExpression& re)
{
    return re.match(text).hasMatch();
}

bool passesStrongRule(const QString& text)
{
    static const QRegularExpression upper(QStringLiteral("[A-Z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression lower(QStringLiteral("[a-z]"));
    static const QRegularExpression special(QStringLiteral("[!@#$%^&*(),.?\":{}|<>]"));
    return contains(text, upper) && contains(text, digit) && contains(text, lower) &&
           contains(text, special) && text.size() > 8;
}

void registerTypes()
{
    qmlRegisterType<PasswordBloc>("Pexlo", 1, 0, "PasswordBloc");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTypes)

std::optional<QString> validatePassword(const QString& pattern, const QString& text)
{
    if (pattern.isEmpty())
        return passesStrongRule(text) ? std::nullopt : std::optional<QString>(PasswordBloc::kInvalidFormat);
    const QRegularExpression re(pattern);
    if (!re.isValid())
        return re.errorString();
    return contains(text, re) ? std::nullopt : std::optional<QString>(PasswordBloc::kInvalidFormat);
}

QString literalPattern(const QString& text)
{
    return QStringLiteral("^") + QRegularExpression::escape(text) + QStringLiteral("$");
}

void PasswordBloc::onPasswordChanged(const QString& pattern, const QString& text)
{
    m_error = validatePassword(pattern, text);
    emit validated();
}
