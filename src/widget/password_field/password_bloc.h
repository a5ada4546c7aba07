#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rules themselves are PasswordValidator's (flows/send/password_validator.h):
// a pattern is searched anywhere in the text, the empty pattern selects the strong
// rule, and a pattern that does not compile is an error of its own.

// The validation channel of one field. Every pair published through
// onPasswordChanged() is tested and its outcome published through `validated`;
// the field shows the latest outcome. Another element re-tests a field (the
// confirmation field when the first one changes) by publishing a new pair.
class PasswordBloc : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether the latest tested text failed, and why. False before the first pair.
    Q_PROPERTY(bool hasError READ hasError NOTIFY validated)
    Q_PROPERTY(QString error READ error NOTIFY validated)

public:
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
