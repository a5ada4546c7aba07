#pragma once

#include <optional>

#include <QRegularExpression>

#include "widget/input_formatter/text_editing_value.h"

// Keeps a recipient-address field as a fixed prefix followed by at most
// `maxLength` allowed characters, one typed character at a time.
//
// An edit that brings in more than one character at once (a paste, a dropped
// text) is never rewritten: when formatting would drop or change any of its
// characters, the field keeps the text as the user gave it (`keptAsGiven()`),
// so that whoever reads the field sees exactly what was pasted and can refuse
// it. A paste into a field that shows nothing but its prefix takes the prefix's
// place. Once the field holds such a text, edits leave it as it is until it is
// emptied. A field without room for any character (`maxLength` 0) always shows
// its prefix alone.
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

    // Whether the last edit was kept as given instead of formatted.
    bool keptAsGiven() const { return m_keptAsGiven; }

    const QString& prefix() const { return m_prefix; }
    int maxLength() const { return m_maxLength; }
    const std::optional<QRegularExpression>& allowedPattern() const { return m_allowedPattern; }

private:
    // The edit rules of one typed character (prefix, allowed characters, length).
    TextEditingValue format(const TextEditingValue& value) const;
    bool isFormatted(const QString& text) const;
    // `text` formatted, when that only puts the prefix in front of it; an invalid
    // value (no selection) otherwise.
    TextEditingValue formatIfKept(const QString& text) const;

    QString m_prefix;
    int m_maxLength;
    std::optional<QRegularExpression> m_allowedPattern;
    bool m_keptAsGiven = false;
};
