/*
 * Carries an amount between the edit sheet and its opener, as text on the way out, so the typed
 * digits never pass through a double. The sheet gets its start value, decimals and symbol from
 * open; canSave and amountOf both rest on readAmount, so they agree on what counts as an amount.
 */
#include "widget/edit_sheets/edit_sheet_models.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

#include "data/number_ext.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/number_text/number_text.h"
#include "widget/overlay/overlay_service.h"
#include "widget/widget_services.h"

void AmountEditModel::setValue(double value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit changed();
}

void AmountEditModel::setDecimals(int decimals)
{
    if (m_decimals == decimals)
        return;
    m_decimals = decimals;
    emit changed();
}

void AmountEditModel::setDappSymbol(const QString& symbol)
{
    if (m_dappSymbol == symbol)
        return;
    m_dappSymbol = symbol;
    emit changed();
}

QString AmountEditModel::initialText() const
{
    return number_text::shortestDouble(m_value);
}

QString AmountEditModel::hintText() const
{
    return m_dappSymbol.isEmpty() ? initialText() : initialText() + QLatin1Char(' ') + m_dappSymbol;
}

QString AmountEditModel::pattern() const
{
    // With 3 decimals this gives "#,##0.###".
    return QStringLiteral("#,##0.") + QString(m_decimals, QLatin1Char('#'));
}

std::optional<QString> AmountEditModel::readAmount(const QString& text) const
{
    const QLocale locale = currentLocaleOf(WidgetServices::objectOf(this, &WidgetServices::localization));
    QString amountString = text.trimmed();
    // A number still being typed, such as "12." where the point is the decimal separator, reads as
    // "12".
    if (amountString.endsWith(locale.decimalPoint()))
        amountString.chop(locale.decimalPoint().size());
    // Group separators only where they group; "0,5" is no 5.
    const qsizetype point = amountString.indexOf(locale.decimalPoint());
    const std::optional<QString> whole = DecimalExt::ungroupedDigits(
        point < 0 ? amountString : amountString.left(point), locale.groupSeparator());
    if (!whole)
        return std::nullopt;
    // With a point as decimal separator and a comma for groups, "1,234.5" splits at index 5 into
    // "1234" and "5" and is rejoined as "1234.5".
    amountString = *whole + (point < 0 ? QString() : QStringLiteral(".") + amountString.mid(point + 1));
    static const QRegularExpression plain(QStringLiteral("\\A[0-9]+(\\.[0-9]+)?\\z"));
    const QRegularExpressionMatch match = plain.match(amountString);
    // Group 1 includes the point, hence the minus 1: ".25" counts as 2 digits. Without a fraction
    // its length is 0, giving -1, so a whole number passes even when m_decimals is 0.
    if (!match.hasMatch() || match.capturedLength(1) - 1 > m_decimals)
        return std::nullopt;
    return amountString;
}

QString AmountEditModel::amountOf(const QString& text) const
{
    // An unreadable text and a typed "0" both yield "0" here; only canSave tells them apart.
    const QString amountString = readAmount(text).value_or(QStringLiteral("0"));
    printLine(AnsiColor::consoleGreen(QStringLiteral("_inputController.text : ") + text));
    printLine(AnsiColor::consoleGreen(QStringLiteral("amountString : ") + amountString));
    return amountString;
}

QCoro::Task<std::optional<QString>> AmountEditModel::open(OverlayService& overlay, double value, int decimals,
                                                          QString dappSymbol)
{
    const QVariant result =
        co_await overlay.showBottomSheet(QUrl(kSheet), {{QStringLiteral("value"), value},
                                                        {QStringLiteral("decimals"), decimals},
                                                        {QStringLiteral("dappSymbol"), dappSymbol}});
    // A sheet closed without a result must stay distinct from an amount of "0", so it yields no
    // value.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}
