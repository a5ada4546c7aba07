#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

#include "ruv_web3/qtk/qtk_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/big_int.h"

// The three parameter kinds of QTK calls and their byte strings, and checked reads
// of parameter lists, shared by the family files.
namespace ruv_web3::qtk {

// Address text ("0x" and hex digits) → its bytes. Throws FormatException-derived
// "It is not hex decimal." for text that is not hex.
QByteArray addressBytes(const QString& address);
// Non-negative number → minimal big-endian bytes, 0 as the single byte 00.
QByteArray numberBytes(const BigInt& number);
// Text → one byte per UTF-16 code unit, its low 8 bits.
QByteArray textBytes(const QString& text);

// The reverse reads: "0x" and lowercase hex; unsigned big-endian (empty is 0);
// one character per byte.
QString readAddress(const QByteArray& bytes);
BigInt readNumber(const QByteArray& bytes);
QString readText(const QByteArray& bytes);

// Element `index` of a parameter list; QtkRangeError when the list is shorter.
const QByteArray& paramAt(const QtkParams& params, int index);

// Element `index` of an unconverted parameter list, which must be a byte string:
// QtkRangeError when the list is shorter, QtkTypeError when it holds a list.
QByteArray bytesAt(const QVariantList& params, int index);

// The fields of one batch record (an item, a coupon, a poll). The builder writes
// each record as a byte string that holds the RLP list of its fields; payloads
// written with the record as a nested list are read as well. The record must have
// at least `fieldCount` fields, each a byte string.
QtkParams recordFields(const QVariant& record, int fieldCount);

// The method code that a code text names, or -1. Code 0 is written "0x", "0x0" or
// "0x00"; codes 1 to 9 with or without a leading 0 digit ("0x7", "0x07"); codes
// from 10 on in two lowercase digits only ("0x0a", "0x10").
int methodCode(const QString& methodType);

// "0x" and the code in two lowercase hex digits.
QString methodTypeText(int code);

// A decoded item as a loosely typed value: a byte string (QByteArray) or a list
// (QVariantList) of such values.
QVariant decodedValue(const RlpItem& item);
QVariantList decodedList(const std::vector<RlpItem>& items);

// RLP list of a record's field byte strings, as the batch builders store it.
QByteArray encodeRecord(const QtkParams& fields);

} // namespace ruv_web3::qtk
