#pragma once

#include <optional>

#include <QRegularExpression>

#include "widget/input_formatter/text_editing_value.h"

// Keeps a recipient-address field as a fixed prefix followed by at most
// `maxLength` allowed characters.
class FixedLengthInputFormatter : public TextInputFormatter {
public:
    FixedLengthInputFormatter(QString prefix, int maxLength,
                              std::optional<QRegularExpression> allowedPattern);

    // The recipient field of the send sheet for a currency id: "0x" and 20 hex
    // digits on the platform, "0x" and 40 on Ethereum, 50 letters or digits on
    // Bitcoin; any other currency shows `notSupportedText` and nothing else.
    static FixedLengthInputFormatter forCurrency(const QString& currencyId, const QString& notSupportedText);

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) override;

    const QString& prefix() const { return m_prefix; }
    int maxLength() const { return m_maxLength; }
    const std::optional<QRegularExpression>& allowedPattern() const { return m_allowedPattern; }

private:
    QString m_prefix;
    int m_maxLength;
    std::optional<QRegularExpression> m_allowedPattern;
};
