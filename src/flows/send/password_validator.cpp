/*
 * Checks a field's text against the pattern the caller gives, or against a built-in strength rule
 * when that pattern is empty, and returns a flag with an error text.
 */
#include "flows/send/password_validator.h"

#include <QRegularExpression>

namespace {

const QString kSpecials = QStringLiteral("!@#$%^&*(),.?\":{}|<>");

} // namespace

PasswordValidator::Result PasswordValidator::validate(const std::optional<QString>& pattern,
                                                      const QString& text)
{
    const QString rule = pattern.value_or(QStringLiteral(".*"));
    if (rule.isEmpty())
        return isStrong(text) ? Result{true, {}} : Result{false, INVALID_FORMAT};
    const QRegularExpression expression(rule);
    // Tested before matching, so a broken pattern reports its compile error and not a wrong
    // password.
    if (!expression.isValid())
        return Result{false, expression.errorString()};
    if (!expression.match(text).hasMatch())
        return Result{false, INVALID_FORMAT};
    return Result{true, {}};
}

QString PasswordValidator::literalPattern(const QString& text)
{
    // Escaping keeps characters such as "." and "+" from acting as operators.
    return QStringLiteral("^") + QRegularExpression::escape(text) + QStringLiteral("$");
}

bool PasswordValidator::isStrong(const QString& text)
{
    bool upper = false, lower = false, digit = false, special = false;
    // Letters and digits count in the ASCII ranges only: "É" adds to the length but satisfies no
    // class.
    for (const QChar c : text) {
        upper |= c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        lower |= c >= QLatin1Char('a') && c <= QLatin1Char('z');
        digit |= c >= QLatin1Char('0') && c <= QLatin1Char('9');
        special |= kSpecials.contains(c);
    }
    return upper && lower && digit && special && text.size() > 8;
}
