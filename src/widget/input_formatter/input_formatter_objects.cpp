#include "widget/input_formatter/input_formatter_objects.h"

#include "widget/localization/app_localization.h"

QVariantMap QmlInputFormatter::formatEditUpdate(const QVariantMap& oldValue, const QVariantMap& newValue)
{
    return formatter()
        .formatEditUpdate(TextEditingValue::fromVariantMap(oldValue),
                          TextEditingValue::fromVariantMap(newValue))
        .toVariantMap();
}

QmlAmountInputFormatter::QmlAmountInputFormatter(QObject* parent) : QmlInputFormatter(parent)
{
    connect(&AppLocalization::instance(), &AppLocalization::localeChanged, this,
            [this] { m_formatter.reset(); });
}

void QmlAmountInputFormatter::setPattern(const QString& pattern)
{
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    m_formatter.reset();
    emit patternChanged();
}

TextInputFormatter& QmlAmountInputFormatter::formatter()
{
    if (!m_formatter) {
        m_formatter = std::make_unique<AmountInputFormatter>(
            NumberFormat::fromPattern(m_pattern, AppLocalization::instance().currentLocale()));
    }
    return *m_formatter;
}

QmlFixedLengthInputFormatter::QmlFixedLengthInputFormatter(QObject* parent) : QmlInputFormatter(parent) {}

void QmlFixedLengthInputFormatter::setPrefix(const QString& prefix)
{
    m_formatter = FixedLengthInputFormatter(prefix, m_formatter.maxLength(), m_formatter.allowedPattern());
    emit configChanged();
}

void QmlFixedLengthInputFormatter::setMaxLength(int maxLength)
{
    m_formatter = FixedLengthInputFormatter(m_formatter.prefix(), maxLength, m_formatter.allowedPattern());
    emit configChanged();
}

QString QmlFixedLengthInputFormatter::allowedPattern() const
{
    return m_formatter.allowedPattern() ? m_formatter.allowedPattern()->pattern() : QString();
}

void QmlFixedLengthInputFormatter::setAllowedPattern(const QString& pattern)
{
    std::optional<QRegularExpression> allowed;
    if (!pattern.isEmpty())
        allowed = QRegularExpression(pattern);
    m_formatter = FixedLengthInputFormatter(m_formatter.prefix(), m_formatter.maxLength(), allowed);
    emit configChanged();
}

void QmlFixedLengthInputFormatter::setCurrencyId(const QString& currencyId)
{
    m_currencyId = currencyId;
    m_formatter = FixedLengthInputFormatter::forCurrency(
        currencyId, AppLocalization::tr(QStringLiteral("not_supported")));
    emit configChanged();
}
