import QtQuick
import QtQuick.Controls

// A text field that runs `formatter` (AmountInputFormatter or
// FixedLengthInputFormatter) on every edit before the new text is shown.
// `edited` follows every edit of the user with the text shown after it; texts
// the program sets are not formatted and do not emit it.
TextField {
    id: field

    property QtObject formatter: null

    property var _previous: ({ text: "", selectionBase: 0, selectionExtent: 0 })
    property bool _applying: false

    signal edited(string text)

    function _value() {
        return { text: text, selectionBase: cursorPosition, selectionExtent: cursorPosition }
    }

    onTextChanged: {
        if (_applying)
            return
        if (formatter === null) {
            _previous = _value()
            edited(text)
            return
        }
        const result = formatter.formatEditUpdate(_previous, _value())
        _applying = true
        if (result.text !== text)
            text = result.text
        cursorPosition = Math.max(0, Math.min(result.selectionExtent, text.length))
        _applying = false
        _previous = _value()
        edited(text)
    }
    onCursorPositionChanged: if (!_applying) _previous = _value()
}
