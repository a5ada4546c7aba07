#pragma once

#include <memory>

#include <QObject>
#include <QVariantMap>

#include "widget/input_formatter/amount_input_formatter.h"
#include "widget/input_formatter/fixed_length_input_formatter.h"

// The formatters as QML objects, for FormattedTextField.qml: values travel as
// {"text", "selectionBase", "selectionExtent", ...} maps.
class QmlInputFormatter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap formatEditUpdate(const QVariantMap& oldValue, const QVariantMap& newValue);

protected:
    virtual TextInputFormatter& formatter() = 0;
};

// Amount fields. `pattern` is the number pattern ("#,##0.#########" by default);
// separators follow the current locale.
class QmlAmountInputFormatter : public QmlInputFormatter {
    Q_OBJECT
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
public:
    explicit QmlAmountInputFormatter(QObject* parent = nullptr);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

signals:
    void patternChanged();

protected:
    TextInputFormatter& formatter() override;

private:
    QString m_pattern = AmountInputFormatter::kSendPattern;
    std::unique_ptr<AmountInputFormatter> m_formatter;
};

// Recipient-address fields. Setting `currencyId` configures the field for that
// currency's chain; `prefix`, `maxLength` and `allowedPattern` (one allowed
// character as a regular expression; empty: no filtering) can also be set alone.
class QmlFixedLengthInputFormatter : public QmlInputFormatter {
    Q_OBJECT
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY configChanged)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY configChanged)
    Q_PROPERTY(QString allowedPattern READ allowedPattern WRITE setAllowedPattern NOTIFY configChanged)
    Q_PROPERTY(QString currencyId READ currencyId WRITE setCurrencyId NOTIFY configChanged)
public:
    explicit QmlFixedLengthInputFormatter(QObject* parent = nullptr);
    QString prefix() const { return m_formatter.prefix(); }
    void setPrefix(const QString& prefix);
    int maxLength() const { return m_formatter.maxLength(); }
    void setMaxLength(int maxLength);
    QString allowedPattern() const;
    void setAllowedPattern(const QString& pattern);
    QString currencyId() const { return m_currencyId; }
    void setCurrencyId(const QString& currencyId);

signals:
    void configChanged();

protected:
    TextInputFormatter& formatter() override { return m_formatter; }

private:
    FixedLengthInputFormatter m_formatter{QString(), 0, std::nullopt};
    QString m_currencyId;
};
