#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "widget/input_formatter/amount_input_formatter.h"
#include "widget/input_formatter/fixed_length_input_formatter.h"

class AppLocalization;

// The formatters as QML objects, for FormattedTextField.qml: values travel as
// {"text", "selectionBase", "selectionExtent", ...} maps.
class QmlInputFormatter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap formatEditUpdate(const QVariantMap& oldValue, const QVariantMap& newValue);

protected:
    virtual TextInputFormatter& formatter() = 0;
    // Called after each edit the formatter ran on.
    virtual void afterEdit() {}
};

// Amount fields. `pattern` is the number pattern ("#,##0.#########" by default);
// separators follow the current locale of the catalogs (those of the engine that
// made the formatter, or those handed in; none: the system's locale).
class QmlAmountInputFormatter : public QmlInputFormatter, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(AmountInputFormatter)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    // Why the last edit's characters were not all taken, translated; "" when they
    // were. It stays until the next edit.
    Q_PROPERTY(QString refusal READ refusal NOTIFY edited)
public:
    explicit QmlAmountInputFormatter(QObject* parent = nullptr);
    QmlAmountInputFormatter(AppLocalization* localization, QObject* parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}

    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    QString refusal() const;

    // The text of a refusal for a field of the given format.
    static QString refusalText(AmountInputFormatter::Refusal refusal, const NumberFormat& format);

signals:
    void patternChanged();
    void edited();

protected:
    TextInputFormatter& formatter() override;
    void afterEdit() override { emit edited(); }

private:
    void followLocale(AppLocalization* localization);

    AppLocalization* m_localization = nullptr;
    QString m_pattern = AmountInputFormatter::kSendPattern;
    std::unique_ptr<AmountInputFormatter> m_formatter;
};

// Recipient-address fields. Setting `currencyId` configures the field for that
// currency's chain; `prefix`, `maxLength` and `allowedPattern` (one allowed
// character as a regular expression; empty: no filtering) can also be set alone.
class QmlFixedLengthInputFormatter : public QmlInputFormatter {
    Q_OBJECT
    QML_NAMED_ELEMENT(FixedLengthInputFormatter)
    // The last edit brought in several characters that were kept as given.
    Q_PROPERTY(bool keptAsGiven READ keptAsGiven NOTIFY edited)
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
    bool keptAsGiven() const { return m_formatter.keptAsGiven(); }

signals:
    void configChanged();
    void edited();

protected:
    TextInputFormatter& formatter() override { return m_formatter; }
    void afterEdit() override { emit edited(); }

private:
    FixedLengthInputFormatter m_formatter{QString(), 0, std::nullopt};
    QString m_currencyId;
};
