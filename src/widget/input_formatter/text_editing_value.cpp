/*
 * Maps a text field's value to and from the form QML holds, filling in a default for each offset
 * that is absent or not a number.
 */
#include "widget/input_formatter/text_editing_value.h"

QVariantMap TextEditingValue::toVariantMap() const
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("selectionBase"), selectionBase},
            {QStringLiteral("selectionExtent"), selectionExtent},
            {QStringLiteral("composingStart"), composingStart},
            {QStringLiteral("composingEnd"), composingEnd}};
}

TextEditingValue TextEditingValue::fromVariantMap(const QVariantMap& map)
{
    const auto intOr = [&map](const char* key, int fallback) {
        const QVariant v = map.value(QLatin1String(key));
        bool ok = false;
        const int n = v.toInt(&ok);
        return ok ? n : fallback;
    };
    TextEditingValue value;
    value.text = map.value(QStringLiteral("text")).toString();
    // Comes after the text because the default is its length: a map holding just "abc" as text
    // gives base 3 and extent 3, a caret at the end.
    value.selectionBase = intOr("selectionBase", value.text.size());
    value.selectionExtent = intOr("selectionExtent", value.selectionBase);
    value.composingStart = intOr("composingStart", -1);
    value.composingEnd = intOr("composingEnd", -1);
    return value;
}
