#include "screen/wallet/wallet_non_selected_view_state.h"

#include <random>

#include "data/number_ext.h"
#include "screen/wallet/wallet_coin_list_model.h"

int WalletNonSelectedViewState::randomBelow(int bound)
{
    std::random_device seed;
    std::mt19937 generator(seed());
    return std::uniform_int_distribution<int>(0, bound - 1)(generator);
}

double WalletNonSelectedViewState::sampleNumber(int whole, int fraction)
{
    return QStringLiteral("%1.%20").arg(whole).arg(fraction).toDouble();
}

WalletNonSelectedViewState::WalletNonSelectedViewState(QObject* parent)
    : WalletNonSelectedViewState(&WalletNonSelectedViewState::randomBelow, parent)
{
}

WalletNonSelectedViewState::WalletNonSelectedViewState(const Draw& draw, QObject* parent) : QObject(parent)
{
    m_exchangeRatio = sampleNumber(50 + draw(75), 1 + draw(100));
    for (double& amount : m_amounts) {
        amount = sampleNumber(1 + draw(100), 1 + draw(100));
        m_sampleTotal += amount;
    }
}

QString WalletNonSelectedViewState::totalText() const
{
    return WalletFigures::formatDecimal(m_sampleTotal);
}
QString WalletNonSelectedViewState::totalFiatText() const
{
    return WalletFigures::fiatText(m_sampleTotal * m_exchangeRatio, 0, supportCurrency());
}
QString WalletNonSelectedViewState::firstAmountText() const
{
    return WalletFigures::formatDecimal(m_amounts[0]) + QStringLiteral(" RUV");
}
QString WalletNonSelectedViewState::firstFiatText() const
{
    return WalletFigures::fiatText(m_amounts[0] * m_exchangeRatio, 0, supportCurrency());
}
QString WalletNonSelectedViewState::secondAmountText() const
{
    return WalletFigures::formatDecimal(m_amounts[1]) + QStringLiteral(" RUV");
}
QString WalletNonSelectedViewState::secondFiatText() const
{
    return WalletFigures::fiatText(m_amounts[1] * m_exchangeRatio, 0, supportCurrency());
}
