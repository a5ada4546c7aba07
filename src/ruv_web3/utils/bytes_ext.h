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

// The same reads that report a bad text to the caller instead.
BigInt parseHexBigInt(const QString& text);

// Left-pads (or keeps) bytes to a fixed width; throws FormatException when longer.
QByteArray padLeft(const QByteArray& bytes, int width);

} // namespace ruv_web3
