#pragma once

#include <optional>

#include <QLocale>
#include <QRegularExpression>

#include "widget/input_formatter/text_editing_value.h"

// The parts of a number pattern such as "#,##0.#########" that amount fields use:
// the grouping of the integer part and the most fraction digits, with the
// separators of a locale.
struct NumberFormat {
    QLocale locale;
    int groupingSize = 3;
    int maximumFractionDigits = 0;

    static NumberFormat fromPattern(const QString& pattern, const QLocale& locale);

    QString decimalSeparator() const { return locale.decimalPoint(); }
    QString groupSeparator() const { return locale.groupSeparator(); }
};

// Keeps an amount field as grouped integer part, decimal separator, fraction while
// the user types; the caret stays beside the character just typed.
class AmountInputFormatter : public TextInputFormatter {
public:
    // The integer part keeps at most this many digits.
    static constexpr int kMaxIntegerDigits = 18;
    // Send sheet: up to 9 fraction digits.
    static inline const QString kSendPattern = QStringLiteral("#,##0.#########");
    // Amount edit sheet: up to 18 fraction digits.
    static inline const QString kAmountEditPattern = QStringLiteral("#,##0.##################");

    // Why the last edit's new characters were not all taken, strongest first: a
    // group separator where it does not group (kept in the text, which then names
    // no amount), a sign, a character that is no digit or separator, a fraction
    // digit beyond the format's, an integer digit beyond the 18th. None when all
    // were taken (and after an edit that only removed characters).
    enum class Refusal { None, Grouping, Sign, NotANumber, FractionDigits, IntegerDigits };

    explicit AmountInputFormatter(NumberFormat numberFormat);

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) override;

    const NumberFormat& numberFormat() const { return m_numberFormat; }
    Refusal lastRefusal() const { return m_refusal; }

    // The grouped text for already filtered input (digits and separators only).
    QString formatPattern(const QString& text) const;

private:
    TextEditingValue formatValue(const TextEditingValue& newValue) const;
    QString filter(const QString& text) const;
    bool isUserInput(QChar ch) const;
    QString groupInteger(const QString& digits) const;
    // Every group separator of the filtered text groups: three digits after it,
    // before the decimal separator.
    bool groupsHold(const QString& text) const;
    // formatPattern, telling which part was cut (FractionDigits, IntegerDigits).
    QString formatPattern(const QString& text, Refusal* cut) const;
    Refusal refusalOf(const QString& inserted) const;

    NumberFormat m_numberFormat;
    QString m_decimalSeparator;
    QString m_groupSeparator;
    QRegularExpression m_decimalRegex;
    QRegularExpression m_keptRegex;
    // The value this formatter showed last: the field reporting it again (a
    // selection change, the text set back) is no new input.
    std::optional<TextEditingValue> m_lastShown;
    Refusal m_refusal = Refusal::None;
};
