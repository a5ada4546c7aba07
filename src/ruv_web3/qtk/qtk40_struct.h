#pragma once

#include <memory>
#include <vector>

#include <QVariantList>

#include "ruv_web3/qtk/qtk_struct.h"

// Family 40 ("0x28"): coupon contracts. Coupons are created in batches, then
// transferred, approved, used, paused and resumed one by one.
namespace ruv_web3 {

class Qtk40Struct final : public QtkFamilyStruct<Qtk40Struct, 40> {
public:
    using QtkFamilyStruct::QtkFamilyStruct;
};

// One record of a coupon batch: six fields (text, text, number, text, text, text).
class Qtk40Coupon {
public:
    Qtk40Coupon(QString text1, QString text2, BigInt number, QString text3, QString text4, QString text5);

    QString text1;
    QString text2;
    BigInt number;
    QString text3;
    QString text4;
    QString text5;

    // The six field byte strings in order.
    QtkParams getParameters() const;
};

class Qtk40Method : public QtkMethod {
public:
    // The method that a code text names, read from the parameter list as a payload
    // decodes it (byte strings, and nested lists for batch records). Throws
    // QtkUnknownCodeError ("qtk40method") for an unknown code, QtkRangeError for
    // too few elements and QtkTypeError for an element of the wrong kind.
    static std::unique_ptr<Qtk40Method> from(const QString& methodType, const QVariantList& params);

protected:
    Qtk40Method(QString name, QString methodType, std::optional<QtkParams> params = std::nullopt);
};

class Qtk40Create final : public Qtk40Method {
public:
    Qtk40Create(const QString& text1, const QString& text2, const BigInt& number, const QString& address);
    BigInt getDefaultGas() const override { return 8'000'000; }
    BigInt getMethodGas() const override { return 79'000; }
};

// Creates several records at once: each coupon is one parameter, the byte string
// that holds the RLP list of its six fields.
class Qtk40CreateCoupon final : public Qtk40Method {
public:
    explicit Qtk40CreateCoupon(const std::vector<Qtk40Coupon>& coupons = {});
    BigInt getMethodGas() const override { return 30'000; }
};

class Qtk40Transfer final : public Qtk40Method {
public:
    Qtk40Transfer(const QString& recipient, const BigInt& number);
    BigInt getMethodGas() const override { return 14'000; }
};

class Qtk40TransferFrom final : public Qtk40Method {
public:
    Qtk40TransferFrom(const QString& holder, const QString& recipient, const BigInt& number);
    BigInt getMethodGas() const override { return 16'000; }
};

class Qtk40Approve final : public Qtk40Method {
public:
    Qtk40Approve(const QString& address, const BigInt& number);
    BigInt getMethodGas() const override { return 14'000; }
};

class Qtk40CouponUse final : public Qtk40Method {
public:
    explicit Qtk40CouponUse(const BigInt& number);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk40CouponPause final : public Qtk40Method {
public:
    explicit Qtk40CouponPause(const BigInt& number);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk40CouponUnPause final : public Qtk40Method {
public:
    explicit Qtk40CouponUnPause(const BigInt& number);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk40TransferOwner final : public Qtk40Method {
public:
    explicit Qtk40TransferOwner(const QString& address);
    BigInt getMethodGas() const override { return 40'000; }
};

} // namespace ruv_web3
