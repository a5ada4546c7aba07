#pragma once

#include <QString>

// Checks on texts that outside services hand us before they go into a URL.
namespace outside_text {

// One or more hex digits, with or without a leading "0x".
bool isHexValue(const QString& text);

} // namespace outside_text
