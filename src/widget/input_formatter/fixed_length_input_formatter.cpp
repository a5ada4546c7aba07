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
    const bool hadPrefix = text.startsWith(m_prefix);
    if (hadPrefix)
        text.remove(0, m_prefix.size());
    int removed = hadPrefix ? int(m_prefix.size()) : 0;
    // The prefix typed by the user behind the one shown ("0x" + "0x…", the "0"
    // already taken as a digit): it is the prefix again, not characters of the
    // value. (Hex values cannot hold an "x", so no value is read as a prefix.)
    while (hadPrefix && !m_prefix.isEmpty() && text.startsWith(m_prefix)) {
        text.remove(0, m_prefix.size());
        removed += int(m_prefix.size());
    }

    bool filtered = false;
    if (m_allowedPattern) {
        QString kept;
        auto it = m_allowedPattern->globalMatch(text);
        while (it.hasNext()) {
            kept += it.next().captured(0);
            filtered = true;
        }
        if (filtered)
            text = kept;
    }
    if (text.size() > m_maxLength)
        text.truncate(m_maxLength);

    // A caret keeps its place among the characters that stay, behind the prefix:
    // typing into an empty field leaves it after the character just typed.
    const auto caret = [&](int position) {
        const QString before = newValue.text.mid(removed, qMax(0, position - removed));
        int kept = int(before.size());
        if (filtered) {
            kept = 0;
            auto it = m_allowedPattern->globalMatch(before);
            while (it.hasNext())
                kept += int(it.next().captured(0).size());
        }
        return int(m_prefix.size()) + qMin(kept, int(text.size()));
    };

    TextEditingValue result = newValue;
    result.text = m_prefix + text;
    result.selectionBase = caret(newValue.selectionBase);
    result.selectionExtent = caret(newValue.selectionExtent);
    return result;
}
