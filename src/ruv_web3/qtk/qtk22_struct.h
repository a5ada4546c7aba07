#pragma once

#include <memory>

#include "ruv_web3/qtk/qtk_struct.h"

// Family 22 ("0x16"): a fungible token without allowances, with a method that sets
// an authority. From MINT on its codes differ from families 20 and 21.
namespace ruv_web3 {

class Qtk22Struct final : public QtkFamilyStruct<Qtk22Struct, 22> {
public:
    using QtkFamilyStruct::QtkFamilyStruct;
};

class Qtk22Method : public QtkMethod {
public:
    // The method that a code text names, read from its parameter byte strings.
    // Throws QtkUnknownCodeError ("qtk22method") for an unknown code and
    // QtkRangeError for too few parameters; parameters beyond those read are ignored.
    static std::unique_ptr<Qtk22Method> from(const QString& methodType, const QtkParams& params);

protected:
    Qtk22Method(QString name, QString methodType, std::optional<QtkParams> params = std::nullopt);
};

class Qtk22Create final : public Qtk22Method {
public:
    Qtk22Create(const QString& text1, const QString& text2, const BigInt& number, const QString& address);
    BigInt getDefaultGas() const override { return 8'000'000; }
    BigInt getMethodGas() const override { return 49'000; }
};

class Qtk22Transfer final : public Qtk22Method {
public:
    Qtk22Transfer(const QString& recipient, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk22TransferFrom final : public Qtk22Method {
public:
    Qtk22TransferFrom(const QString& holder, const QString& recipient, const BigInt& amount);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk22Mint final : public Qtk22Method {
public:
    Qtk22Mint(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk22Burn final : public Qtk22Method {
public:
    Qtk22Burn(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk22Pause final : public Qtk22Method {
public:
    Qtk22Pause();
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk22UnPause final : public Qtk22Method {
public:
    Qtk22UnPause();
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk22TransferOwner final : public Qtk22Method {
public:
    explicit Qtk22TransferOwner(const QString& address);
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk22SetAuthority final : public Qtk22Method {
public:
    Qtk22SetAuthority();
    BigInt getMethodGas() const override { return 4'000; }
};

} // namespace ruv_web3
