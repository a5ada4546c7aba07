#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The no-selection guide's figures (WalletNonSelectedView.qml): a sample price
// and two sample keystore amounts, drawn once when the guide is made and kept
// for as long as it lives.
class WalletNonSelectedViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString totalText READ totalText CONSTANT)
    Q_PROPERTY(QString totalFiatText READ totalFiatText CONSTANT)
    Q_PROPERTY(QString firstAmountText READ firstAmountText CONSTANT)
    Q_PROPERTY(QString firstFiatText READ firstFiatText CONSTANT)
    Q_PROPERTY(QString secondAmountText READ secondAmountText CONSTANT)
    Q_PROPERTY(QString secondFiatText READ secondFiatText CONSTANT)

public:
    // A draw below a bound, each from a fresh unseeded generator.
    using Draw = std::function<int(int bound)>;
    static int randomBelow(int bound);
    // The number of the text "<whole>.<fraction>0".
    static double sampleNumber(int whole, int fraction);

    explicit WalletNonSelectedViewState(QObject* parent = nullptr);
    WalletNonSelectedViewState(const Draw& draw, QObject* parent = nullptr);

    double exchangeRatio() const { return m_exchangeRatio; }
    double sampleTotal() const { return m_sampleTotal; }
    double firstAmount() const { return m_amounts[0]; }
    double secondAmount() const { return m_amounts[1]; }

    QString totalText() const;
    QString totalFiatText() const;
    QString firstAmountText() const;
    QString firstFiatText() const;
    QString secondAmountText() const;
    QString secondFiatText() const;

private:
    double m_exchangeRatio = 0;
    double m_sampleTotal = 0;
    double m_amounts[2] = {0, 0};
};
