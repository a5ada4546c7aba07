#pragma once

#include <optional>

#include <QObject>
#include <QString>

// The rule a password field tests its text against:
// - a pattern that is not empty must be found somewhere in the text (a search,
//   not anchored);
// - the empty pattern selects the strong rule: at least one upper-case letter,
//   one digit, one lower-case letter and one of ! @ # $ % ^ & * ( ) , . ? : { } | < > "
//   in a text of 9 characters or more.
// Yields nothing when the text passes, else the error's text ("Invalid password
// format :(" or the regular expression's compile error).
std::optional<QString> validatePassword(const QString& pattern, const QString& text);

// The confirmation pattern of a two-field entry: the first text taken literally,
// anchored at both ends.
QString literalPattern(const QString& text);

// The validation channel of one field. Every pair published through
// onPasswordChanged() is tested and its outcome published through `validated`;
// the field shows the latest outcome. Another element re-tests a field (the
// confirmation field when the first one changes) by publishing a new pair.
class PasswordBloc : public QObject {
    Q_OBJECT
    // Whether the latest tested text failed, and why. False before the first pair.
    Q_PROPERTY(bool hasError READ hasError NOTIFY validated)
    Q_PROPERTY(QString error READ error NOTIFY validated)

public:
    static inline const QString kInvalidFormat = QStringLiteral("Invalid password format :(");
    // The pattern a field without one uses: always valid.
    static inline const QString kAnyText = QStringLiteral(".*");

    using QObject::QObject;

    // Publishes the pair (pattern, text). A field without a pattern publishes
    // kAnyText.
    Q_INVOKABLE void onPasswordChanged(const QString& pattern, const QString& text);

    bool hasError() const { return m_error.has_value(); }
    QString error() const { return m_error.value_or(QString()); }

signals:
    void validated();

private:
    std::optional<QString> m_error;
};
