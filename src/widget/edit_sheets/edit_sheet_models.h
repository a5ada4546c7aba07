#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

class OverlayService;

// The amount edit sheet (AmountEditBottomWidget.qml): the user types an amount
// of a coin; the sheet closes with it as a number of whole coins.
class AmountEditModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY changed)
    Q_PROPERTY(QString dappSymbol READ dappSymbol WRITE setDappSymbol NOTIFY changed)
    // The field's first text: the value's text form ("0.0" for 0).
    Q_PROPERTY(QString initialText READ initialText NOTIFY changed)
    // The field's label: the first text, a blank and the symbol (when there is one).
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    // The field's number pattern: "#,##0." and `decimals` times "#".
    Q_PROPERTY(QString pattern READ pattern NOTIFY changed)

public:
    static constexpr int kMaxLength = 35;
    static inline const QString kSheet = QStringLiteral("qrc:/qml/widget/edit/AmountEditBottomWidget.qml");

    // Opens the sheet on the window's overlays: the amount in whole coins as plain
    // decimal text ("1234.5"), or nothing when it was closed.
    static QCoro::Task<std::optional<QString>> open(OverlayService& overlay, double value, int decimals,
                                                    QString dappSymbol);

    using QObject::QObject;

    double value() const { return m_value; }
    void setValue(double value);
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    QString dappSymbol() const { return m_dappSymbol; }
    void setDappSymbol(const QString& symbol);

    QString initialText() const;
    QString hintText() const;
    QString pattern() const;

    // A text that names an amount (see amountOf); a group separator where it does
    // not group names none.
    Q_INVOKABLE bool canSave(const QString& text) const { return readAmount(text).has_value(); }
    // The confirmed amount as exact plain decimal text: the text read in the current
    // locale of the engine's catalogs (the system's for a model made in C++; group
    // separators where they group dropped, its decimal separator as "."), without
    // one trailing separator; "0" when it is no number of at most `decimals`
    // fraction digits.
    Q_INVOKABLE QString amountOf(const QString& text) const;

signals:
    void changed();

private:
    std::optional<QString> readAmount(const QString& text) const;

    double m_value = 0;
    int m_decimals = 18;
    QString m_dappSymbol;
};

// The text edit sheet (TextEditBottomWidget.qml): one short line, returned
// unchanged (never empty).
class TextEditModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr int kMaxLength = 16;
    using QObject::QObject;
    int maxLength() const { return kMaxLength; }
    Q_INVOKABLE bool canSave(const QString& text) const { return !text.isEmpty(); }
};
