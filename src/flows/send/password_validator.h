#pragma once

#include <optional>

#include <QString>

// The rules of the password and short-text fields. A pattern is searched anywhere in
// the text (not anchored, case-sensitive); an empty pattern selects the strong rule
// (an upper-case letter, a lower-case letter, a digit and one of
// !@#$%^&*(),.?":{}|<> in a text of 9 or more characters).
class PasswordValidator {
public:
    // The error of the fields' rules.
    static inline const QString INVALID_FORMAT = QStringLiteral("Invalid password format :(");
    // The password sheet's pattern: four characters that are not line breaks.
    static inline const QString PASSWORD_SHEET_PATTERN = QStringLiteral("[^\n]{4}");

    struct Result {
        bool valid = false;
        QString error; // "" when valid; INVALID_FORMAT, or the compile error of a bad pattern
    };

    // `pattern` absent means ".*" (always valid).
    static Result validate(const std::optional<QString>& pattern, const QString& text);
    // "^" + the text taken literally + "$" (the confirmation field's pattern).
    static QString literalPattern(const QString& text);
    static bool isStrong(const QString& text);
};
