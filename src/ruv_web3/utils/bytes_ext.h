#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "ruv_web3/utils/big_int.h"

// Conversions between big integers, machine integers, byte strings and lowercase
// hex text, shared by every encoder of the chain library.
namespace ruv_web3 {

// The value of one hex digit of either letter case; -1 for any other character.
int hexDigit(QChar c);

// Two lowercase hex digits per byte, no prefix.
QString hexEncode(const QByteArray& bytes);

// Removes blanks, accepts both letter cases, reads an odd-length text as if a "0"
// stood in front; throws FormatException on any other character. "" gives "".
QByteArray hexDecode(const QString& text);

// Base-16 digits, lowercase, no prefix; 0 gives "0" ("00" with zero padding).
// With withZeroPad an odd-length text gets one "0" in front.
QString toHexString(const BigInt& value, bool withZeroPad = false);

// Minimal big-endian form; 0 gives the empty byte string. Throws FormatException
// for a negative value.
QByteArray bigIntBytes(const BigInt& value);

// Machine integer forms: even-length lowercase hex, and the minimal big-endian bytes.
QString intToHexString(std::int64_t value);
QByteArray intBytes(std::int64_t value);

// The bytes read as one unsigned big-endian number; empty gives 0.
BigInt bytesToBigInt(const QByteArray& bytes);

// One byte per element, each reduced to its low 8 bits; and the reverse copy.
QByteArray toUint8List(const std::vector<std::int64_t>& values);
std::vector<int> toIntList(const QByteArray& bytes);

// Removes one leading lower-case "0x" and parses/decodes the rest. These never
// throw: on a bad text they print the error, log "It is not hex decimal." through
// the Ruvelant gate and return 0 or the empty byte string.
BigInt hexToBigInt(const QString& text);
QByteArray hexToBinary(const QString& text);

// Integers in text from outside (node, explorer and provider replies, links). A
// uint256 takes at most 64 hex or 78 decimal digits; a field documented longer
// passes its own bound. Digits are ASCII only; no blank, sign or other character
// may stand before or after them. Both read in time linear in the text and throw
// FormatException (and nothing else) for a text they refuse.
inline constexpr int kUint256HexDigits = 64;
inline constexpr int kUint256DecimalDigits = 78;

// Hex digits of either letter case after an optional lower-case "0x"; "" and "0x"
// are refused.
BigInt parseHexBigInt(const QString& text, int maxDigits = kUint256HexDigits);

// Decimal digits, always read in base 10 (a leading zero is just a zero).
BigInt parseDecimalBigInt(const QString& text, int maxDigits = kUint256DecimalDigits);

// Left-pads (or keeps) bytes to a fixed width; throws FormatException when longer.
QByteArray padLeft(const QByteArray& bytes, int width);

} // namespace ruv_web3
