/*
 * Matches a text against one regular expression, built once and shared by later calls.
 */
#include "network/ruvscan_v2/outside_text.h"

#include <QRegularExpression>

namespace outside_text {

bool isHexValue(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(0x)?[0-9a-fA-F]+$"));
    return pattern.match(text).hasMatch();
}

} // namespace outside_text
