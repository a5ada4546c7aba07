#include "widget/edit_sheets/edit_sheet_models.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include "utils/ansi_color.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/number_text/number_text.h"
#include "widget/overlay/overlay_service.h"

namespace {
void registerTypes()
{
    qmlRegisterType<AmountEditModel>("Pexlo", 1, 0, "AmountEditModel");
    qmlRegisterType<TextEditModel>("Pexlo", 1, 0, "TextEditModel");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTypes)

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
    return QStringLiteral("#,##0.") + QString(m_decimals, QLatin1Char('#'));
}

double AmountEditModel::amountOf(const QString& text) const
{
    const QLocale locale = AppLocalization::instance().currentLocale();
    QString amountString = text;
    if (amountString.endsWith(locale.decimalPoint()))
        amountString.chop(locale.decimalPoint().size());
    const double amount = number_text::readLocaleNumber(amountString, locale);
    printLine(AnsiColor::consoleGreen(QStringLiteral("_inputController.text : ") + text));
    printLine(AnsiColor::consoleGreen(QStringLiteral("amountString : ") + amountString));
    printLine(AnsiColor::consoleGreen(QStringLiteral("amount : ") + number_text::shortestDouble(amount)));
    return amount;
}

QCoro::Task<std::optional<double>> AmountEditModel::open(double value, int decimals, QString dappSymbol)
{
    const QVariant result = co_await OverlayService::instance().showBottomSheet(
        QUrl(kSheet), {{QStringLiteral("value"), value},
                       {QStringLiteral("decimals"), decimals},
                       {QStringLiteral("dappSymbol"), dappSymbol}});
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toDouble();
}
