#pragma once

#include <boost/multiprecision/cpp_int.hpp>

namespace ruv_web3 {

// Arbitrary-precision signed integer: amounts in a chain's smallest unit, nonces,
// gas figures, key material read as numbers.
using BigInt = boost::multiprecision::cpp_int;

// Exact rational; used for decimals with a finite expansion.
using BigRational = boost::multiprecision::cpp_rational;

} // namespace ruv_web3
