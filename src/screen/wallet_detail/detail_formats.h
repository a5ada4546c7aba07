#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "ruv_web3/utils/big_int.h"

// Number and time texts of the wallet detail, its history rows and detail sheets.
namespace detail_formats {

using ruv_web3::BigInt;
using ruv_web3::BigRational;

// "yyyy-MM-dd HH:mm:ss.zzz" on a 24-hour clock, with a trailing "Z" when the
// time is held in UTC. An invalid time gives "-".
QString standardDateTimeText(const QDateTime& when);
// A stored instant shown in the user's time zone.
QString localDateTimeText(const QDateTime& when);

// Groups of three digits separated by ",", "." before at most `maxFraction`
// fraction digits (halves rounded away from zero, trailing zeros dropped).
QString grouped(const BigRational& value, int maxFraction = 3);
// The same for a floating-point value (through its shortest decimal text); an
// absent or non-finite value reads as 0.
QString grouped(std::optional<double> value, int maxFraction = 3);

// A plain decimal without grouping or exponent; trailing fraction zeros and a
// trailing point are dropped (2.0 gives 2).
QString exactDecimalText(const BigRational& value);

// Lowercase base-16 digits without leading zeros, "0" for zero.
QString hexText(const BigInt& value);

// An integer text as the chain records write it: decimal digits, or base 16
// after "0x". None for anything else.
std::optional<BigInt> readInteger(const QString& text);

// The text without one leading "0x".
QString bare(const QString& text);

} // namespace detail_formats
