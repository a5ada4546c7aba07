/*
 * Turns the text an amount field reports after an edit into grouped digits with a bounded
 * fraction, or keeps a misgrouped text and records why. The edit is filtered to digits and
 * separators and its grouping is checked; then both parts are cut to length, the integer part is
 * regrouped, and the caret is found again by counting digits. The text shown last and the last
 * refusal live on between edits. Pattern and separators are read at construction, so a new locale
 * needs a new formatter.
 */
#include "widget/input_formatter/amount_input_formatter.h"

#include <QStringList>

#include "data/number_ext.h"
#include "utils/log_print.h"

// Only the last comma before the first point matters, and the number of characters behind each.
// For "#,##0.#########" groups are 5 - 1 - 1 = 3 digits and the fraction has 15 - 5 - 1 = 9.
// Without a comma the grouping size is 0, which turns grouping off.
NumberFormat NumberFormat::fromPattern(const QString& pattern, const QLocale& locale)
{
    NumberFormat format;
    format.locale = locale;
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const qsizetype lastGroup = integerPattern.lastIndexOf(QLatin1Char(','));
    format.groupingSize = lastGroup < 0 ? 0 : int(integerPattern.size() - lastGroup - 1);
    format.maximumFractionDigits = point < 0 ? 0 : int(pattern.size() - point - 1);
    return format;
}

AmountInputFormatter::AmountInputFormatter(NumberFormat numberFormat)
    : m_numberFormat(std::move(numberFormat)), m_decimalSeparator(m_numberFormat.decimalSeparator()),
      m_groupSeparator(m_numberFormat.groupSeparator()),
      m_decimalRegex(QStringLiteral("[0-9]+([") + QRegularExpression::escape(m_decimalSeparator) +
                     QStringLiteral("])?")),
      // Kept besides the digits: a leading decimal separator (".5" is no 5) and
      // every group separator, which groups or is refused but is never dropped.
      m_keptRegex(QStringLiteral("[0-9]+(") + QRegularExpression::escape(m_decimalSeparator) +
                  QStringLiteral(")?|") + QRegularExpression::escape(m_decimalSeparator) +
                  (m_groupSeparator.isEmpty()
                       ? QString()
                       : QStringLiteral("|") + QRegularExpression::escape(m_groupSeparator)))
{
}

bool AmountInputFormatter::groupsHold(const QString& text) const
{
    // A search for an empty separator succeeds at once, which would reject any text with a decimal
    // separator.
    if (m_groupSeparator.isEmpty())
        return true;
    const qsizetype point = text.indexOf(m_decimalSeparator);
    if (point >= 0 && text.indexOf(m_groupSeparator, point) >= 0)
        return false;
    return DecimalExt::ungroupedDigits(point < 0 ? text : text.left(point), m_groupSeparator).has_value();
}

QString AmountInputFormatter::filter(const QString& text) const
{
    QString kept;
    auto it = m_keptRegex.globalMatch(text);
    while (it.hasNext())
        kept += it.next().captured(0);
    return kept;
}

// The allow-list filter runs on the text before the selection, the selected text
// and the text after it separately, so the caret stays beside the kept characters.
TextEditingValue AmountInputFormatter::formatValue(const TextEditingValue& newValue) const
{
    const QString& text = newValue.text;
    if (!newValue.selectionIsValid() || newValue.selectionEnd() > text.size()) {
        const QString kept = filter(text);
        return TextEditingValue::withCaret(kept, int(kept.size()));
    }
    const int start = newValue.selectionStart();
    const int end = newValue.selectionEnd();
    const QString before = filter(text.left(start));
    const QString inside = filter(text.mid(start, end - start));
    const QString after = filter(text.mid(end));
    TextEditingValue filtered;
    filtered.text = before + inside + after;
    // The new offsets are the lengths of the filtered pieces: "1a2" with the caret at 2 gives "1"
    // and "2", so the caret lands at 1.
    const int newStart = int(before.size());
    const int newEnd = int(before.size() + inside.size());
    const bool forward = newValue.selectionBase <= newValue.selectionExtent;
    filtered.selectionBase = forward ? newStart : newEnd;
    filtered.selectionExtent = forward ? newEnd : newStart;
    return filtered;
}

// On a single character the expression can match only a digit, so the decimal separator is
// compared apart. Group separators do not count, which the caret search in formatEditUpdate relies
// on.
bool AmountInputFormatter::isUserInput(QChar ch) const
{
    return QString(ch) == m_decimalSeparator || m_decimalRegex.match(QString(ch)).hasMatch();
}

QString AmountInputFormatter::groupInteger(const QString& digits) const
{
    const int size = m_numberFormat.groupingSize;
    if (size <= 0)
        return digits;
    const QString separator = m_numberFormat.groupSeparator();
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Groups are counted from the right: "1234567" has 6 digits left at i = 1 and 3 at i = 4,
        // giving "1,234,567". Without i > 0, "123" would start with a separator.
        if (i > 0 && (n - i) % size == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return grouped;
}

QString AmountInputFormatter::formatPattern(const QString& text) const
{
    return formatPattern(text, nullptr);
}

QString AmountInputFormatter::formatPattern(const QString& text, Refusal* cut) const
{
    if (text.isEmpty())
        return {};

    const QStringList sequence = text.split(m_decimalSeparator);
    logPrint(QStringLiteral("decimalSequence : [") + sequence.join(QStringLiteral(", ")) +
             QStringLiteral("]"));
    QString naturalNum = sequence.first();
    if (!m_groupSeparator.isEmpty())
        naturalNum.remove(m_groupSeparator);
    QString factionNum = sequence.mid(1).join(QString());
    if (!m_groupSeparator.isEmpty())
        factionNum.remove(m_groupSeparator);

    if (naturalNum.isEmpty())
        naturalNum = QStringLiteral("0");
    if (naturalNum.size() > kMaxIntegerDigits) {
        naturalNum = naturalNum.left(kMaxIntegerDigits);
        if (cut)
            *cut = Refusal::IntegerDigits;
    }
    logPrint(QStringLiteral("naturalNum : ") + naturalNum);

    // Checked after the integer part, so when both are too long FractionDigits replaces
    // IntegerDigits, in keeping with the order of Refusal.
    if (factionNum.size() > m_numberFormat.maximumFractionDigits) {
        factionNum = factionNum.left(m_numberFormat.maximumFractionDigits);
        if (cut)
            *cut = Refusal::FractionDigits;
    }
    logPrint(QStringLiteral("factionNum : ") + factionNum);

    // At most 18 digits: always fits a 64-bit integer. Leading zeros vanish.
    bool ok = false;
    const qulonglong whole = naturalNum.toULongLong(&ok);
    QString result = groupInteger(QString::number(ok ? whole : 0));
    if (!factionNum.isEmpty())
        result += m_decimalSeparator + factionNum;
    logPrint(QStringLiteral("result : ") + result);

    // For "1." the fraction is empty and nothing was appended above; without this the separator
    // would vanish as soon as it is typed.
    if (text.endsWith(m_decimalSeparator))
        result += m_decimalSeparator;
    return result;
}

// A sign returns at once because it outranks a bad character, which is only remembered since a
// sign may still follow: "a-5" gives Sign. Spaces and group separators are no refusal here.
AmountInputFormatter::Refusal AmountInputFormatter::refusalOf(const QString& inserted) const
{
    const QString group = m_numberFormat.groupSeparator();
    const QString negative = m_numberFormat.locale.negativeSign();
    const QString positive = m_numberFormat.locale.positiveSign();
    Refusal refusal = Refusal::None;
    for (const QChar ch : inserted) {
        const QString c(ch);
        if (c == negative || c == positive || ch == QLatin1Char('-') || ch == QLatin1Char('+') ||
            ch == QChar(0x2212))
            return Refusal::Sign;
        if (!isUserInput(ch) && c != group && !ch.isSpace())
            refusal = Refusal::NotANumber;
    }
    return refusal;
}

TextEditingValue AmountInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                        const TextEditingValue& newValue)
{
    if (m_lastShown && m_lastShown->text == newValue.text)
        return newValue;

    // What the edit brought in: the new text between what it kept in front and behind.
    const qsizetype shorter = qMin(oldValue.text.size(), newValue.text.size());
    qsizetype front = 0;
    while (front < shorter && oldValue.text.at(front) == newValue.text.at(front))
        ++front;
    qsizetype back = 0;
    // The bound keeps a character from counting on both sides: from "11" to "111" the front takes
    // 2, the back 0, and one "1" was brought in.
    while (back < shorter - front && oldValue.text.at(oldValue.text.size() - 1 - back) ==
                                         newValue.text.at(newValue.text.size() - 1 - back))
        ++back;
    const QString brought = newValue.text.mid(front, newValue.text.size() - front - back);

    TextEditingValue filtered = formatValue(newValue);
    // Added here, although formatPattern also supplies a zero, so that the caret count below
    // includes it: ".5" with the caret at 2 becomes "0.5" with the caret at 3.
    if (filtered.text.startsWith(m_decimalSeparator)) {
        filtered.text.prepend(QLatin1Char('0'));
        ++filtered.selectionBase;
        ++filtered.selectionExtent;
    }
    // A group separator where it does not group is kept as given and refused (the
    // amount reads as no number until it is mended), unless the separators are
    // this formatter's own that an edit of the digits around them displaced.
    const bool ownGroupsMoved = m_groupSeparator.isEmpty() || !brought.contains(m_groupSeparator);
    // Typing 5 behind the 2 of "1,234" gives "1,2534": only "5" was brought in and the old groups
    // held, so the text goes on to be regrouped. A misplaced comma that the user typed ends here.
    if (!groupsHold(filtered.text) && !(ownGroupsMoved && groupsHold(filter(oldValue.text)))) {
        filtered.composingStart = -1;
        filtered.composingEnd = -1;
        m_refusal = Refusal::Grouping;
        m_lastShown = filtered;
        return filtered;
    }
    int caretEnd = 0;
    for (int i = 0; i < filtered.selectionEnd() && i < filtered.text.size(); ++i) {
        if (isUserInput(filtered.text.at(i)))
            ++caretEnd;
    }
    Refusal cut = Refusal::None;
    const QString formatted = formatPattern(filtered.text, &cut);
    m_refusal = refusalOf(brought);
    if (m_refusal == Refusal::None && !brought.isEmpty())
        m_refusal = cut;

    // Walks the new text until as many digits and decimal separators have passed as stood before
    // the caret. With three of them in "1,25|34", the walk through "12,534" passes one comma, so
    // the caret is 3 + 1 = 4, behind the 5.
    int userChars = 0;
    int inserted = 0;
    for (qsizetype i = 0; i < formatted.size() && userChars < caretEnd; ++i) {
        if (isUserInput(formatted.at(i)))
            ++userChars;
        else
            ++inserted;
    }
    // Characters lost in formatting can leave the count too high: "05" becomes "5", and the 2 is
    // held to the length 1.
    int caret = qMin(caretEnd + inserted, int(formatted.size()));
    if (caret - 1 >= 0 && caret - 1 < formatted.size() && !isUserInput(formatted.at(caret - 1)))
        caret -= 1;

    filtered.text = formatted;
    filtered.selectionBase = caret;
    filtered.selectionExtent = caret;
    filtered.composingStart = -1;
    filtered.composingEnd = -1;
    // Must match what is returned: otherwise the field reporting this text again would run as a
    // new edit and could clear the refusal.
    m_lastShown = filtered;
    return filtered;
}
