/*
 * Lets QML run the input formatters: an edit arrives as two maps, passes through the C++ formatter
 * and goes back as a map, with a signal that makes bindings read the outcome anew. The amount
 * variant builds its formatter when an edit needs it and drops it when pattern or locale changes;
 * the address variant always holds one and replaces it whole for a new setting. Either way, what
 * the old formatter remembered of the last edit is lost.
 */
#include "widget/input_formatter/input_formatter_objects.h"

#include "widget/localization/app_localization.h"
#include "widget/widget_services.h"

QVariantMap QmlInputFormatter::formatEditUpdate(const QVariantMap& oldValue, const QVariantMap& newValue)
{
    const QVariantMap result = formatter()
                                   .formatEditUpdate(TextEditingValue::fromVariantMap(oldValue),
                                                     TextEditingValue::fromVariantMap(newValue))
                                   .toVariantMap();
    // Bindings on the outcome run inside this call, before the caller has the formatted text.
    afterEdit();
    return result;
}

QmlAmountInputFormatter::QmlAmountInputFormatter(QObject* parent) : QmlInputFormatter(parent) {}

QmlAmountInputFormatter::QmlAmountInputFormatter(AppLocalization* localization, QObject* parent)
    : QmlInputFormatter(parent)
{
    followLocale(localization);
}

void QmlAmountInputFormatter::classBegin()
{
    // The QML engine calls this before it sets the object's properties, so the locale source is in
    // place by the first edit.
    followLocale(WidgetServices::objectOf(this, &WidgetServices::localization));
}

void QmlAmountInputFormatter::followLocale(AppLocalization* localization)
{
    m_localization = localization;
    m_formatter.reset();
    // With `this` as context the connection ends with this object. The localization is only
    // pointed to, not owned.
    if (localization)
        connect(localization, &AppLocalization::localeChanged, this, [this] { m_formatter.reset(); });
}

void QmlAmountInputFormatter::setPattern(const QString& pattern)
{
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    m_formatter.reset();
    emit patternChanged();
}

QString QmlAmountInputFormatter::refusalText(AmountInputFormatter::Refusal refusal,
                                             const NumberFormat& format)
{
    const int maxFractionDigits = format.maximumFractionDigits;
    switch (refusal) {
    case AmountInputFormatter::Refusal::None:
        break;
    case AmountInputFormatter::Refusal::Grouping:
        return AppLocalization::tr(QStringLiteral("amount_input_refused_group"))
            .replace(QStringLiteral("{group}"), format.groupSeparator())
            .replace(QStringLiteral("{point}"), format.decimalSeparator());
    case AmountInputFormatter::Refusal::Sign:
        return AppLocalization::tr(QStringLiteral("amount_input_refused_sign"));
    case AmountInputFormatter::Refusal::NotANumber:
        return AppLocalization::tr(QStringLiteral("amount_input_refused_character"));
    case AmountInputFormatter::Refusal::FractionDigits:
        return AppLocalization::tr(QStringLiteral("amount_input_refused_decimals"))
            .replace(QStringLiteral("{digits}"), QString::number(maxFractionDigits));
    case AmountInputFormatter::Refusal::IntegerDigits:
        return AppLocalization::tr(QStringLiteral("amount_input_refused_integer_digits"))
            .replace(QStringLiteral("{digits}"), QString::number(AmountInputFormatter::kMaxIntegerDigits));
    }
    return {};
}

QString QmlAmountInputFormatter::refusal() const
{
    // No formatter means no edit since the last reset, so there is nothing to report.
    if (!m_formatter)
        return {};
    return refusalText(m_formatter->lastRefusal(), m_formatter->numberFormat());
}

TextInputFormatter& QmlAmountInputFormatter::formatter()
{
    if (!m_formatter) {
        m_formatter = std::make_unique<AmountInputFormatter>(
            NumberFormat::fromPattern(m_pattern, currentLocaleOf(m_localization)));
    }
    return *m_formatter;
}

QmlFixedLengthInputFormatter::QmlFixedLengthInputFormatter(QObject* parent) : QmlInputFormatter(parent) {}

void QmlFixedLengthInputFormatter::setPrefix(const QString& prefix)
{
    // The currency id stays as it was, and setting it later overwrites this prefix.
    m_formatter = FixedLengthInputFormatter(prefix, m_formatter.maxLength(), m_formatter.allowedPattern());
    emit configChanged();
}

void QmlFixedLengthInputFormatter::setMaxLength(int maxLength)
{
    // A negative length becomes 0 in the constructor, and at 0 the field shows its prefix alone.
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
    // An empty expression would match at every position and capture nothing, so filtering would
    // erase the whole text; leaving it unset turns filtering off.
    if (!pattern.isEmpty())
        allowed = QRegularExpression(pattern);
    m_formatter = FixedLengthInputFormatter(m_formatter.prefix(), m_formatter.maxLength(), allowed);
    emit configChanged();
}

void QmlFixedLengthInputFormatter::setCurrencyId(const QString& currencyId)
{
    m_currencyId = currencyId;
    // Replaces prefix, length and pattern together. An unknown id puts the translated notice in
    // the prefix with length 0, so the field shows it and takes no input.
    m_formatter = FixedLengthInputFormatter::forCurrency(
        currencyId, AppLocalization::tr(QStringLiteral("not_supported")));
    emit configChanged();
}
