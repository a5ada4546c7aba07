#include "widget/input_formatter/fixed_length_input_formatter.h"

#include "utils/number_ext.h"

FixedLengthInputFormatter::FixedLengthInputFormatter(QString prefix, int maxLength,
                                                     std::optional<QRegularExpression> allowedPattern)
    : m_prefix(std::move(prefix)), m_maxLength(qMax(0, maxLength)),
      m_allowedPattern(std::move(allowedPattern))
{
}

FixedLengthInputFormatter FixedLengthInputFormatter::forCurrency(const QString& currencyId,
                                                                 const QString& notSupportedText)
{
    static const QRegularExpression hex(QStringLiteral("[0-9a-fA-F]"));
    static const QRegularExpression alnum(QStringLiteral("[0-9a-zA-Z]"));
    if (isRuvelantCurrency(currencyId))
        return {QStringLiteral("0x"), 20, hex};
    if (isEthereumCurrency(currencyId))
        return {QStringLiteral("0x"), 40, hex};
    if (isBitcoinCurrency(currencyId))
        return {QString(), 50, alnum};
    return {notSupportedText, 0, std::nullopt};
}

TextEditingValue FixedLengthInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                             const TextEditingValue& newValue)
{
    Q_UNUSED(oldValue);
    // The prefix is removed once from the start, matched literally: a translated
    // prefix may hold characters that a pattern would read as operators.
    QString text = newValue.text;
    if (text.startsWith(m_prefix))
        text.remove(0, m_prefix.size());

    if (m_allowedPattern) {
        QString kept;
        auto it = m_allowedPattern->globalMatch(text);
        bool any = false;
        while (it.hasNext()) {
            kept += it.next().captured(0);
            any = true;
        }
        if (any)
            text = kept;
    }
    if (text.size() > m_maxLength)
        text.truncate(m_maxLength);

    TextEditingValue result = newValue;
    result.text = m_prefix + text;
    const int length = int(result.text.size());
    if (newValue.selectionBase > length) {
        result.selectionBase = length;
        result.selectionExtent = length;
    } else {
        result.selectionExtent = qMin(result.selectionExtent, length);
    }
    return result;
}
