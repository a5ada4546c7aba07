#pragma once

#include <QString>
#include <QVariantMap>

// What a text field holds: its text, its selection (base and extent offsets; a
// caret is a collapsed selection) and the range being composed by an input method
// (-1, -1 when none).
struct TextEditingValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    static TextEditingValue withCaret(const QString& text, int caret) { return {text, caret, caret, -1, -1}; }

    int selectionStart() const { return qMin(selectionBase, selectionExtent); }
    int selectionEnd() const { return qMax(selectionBase, selectionExtent); }
    bool selectionIsValid() const { return selectionBase >= 0 && selectionExtent >= 0; }

    // {"text", "selectionBase", "selectionExtent", "composingStart", "composingEnd"};
    // the form QML text fields exchange with the formatters.
    QVariantMap toVariantMap() const;
    static TextEditingValue fromVariantMap(const QVariantMap& map);

    bool operator==(const TextEditingValue&) const = default;
};

// A formatter that a text field runs on every edit, before the new value is shown.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                              const TextEditingValue& newValue) = 0;
};
