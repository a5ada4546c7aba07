#pragma once

#include <memory>

#include "ruv_web3/qtk/qtk_struct.h"

// Family 20 ("0x14"): the plain fungible token, with transfers, allowances,
// minting, burning, pausing and change of owner.
namespace ruv_web3 {

class Qtk20Struct final : public QtkFamilyStruct<Qtk20Struct, 20> {
public:
    using QtkFamilyStruct::QtkFamilyStruct;
};

class Qtk20Method : public QtkMethod {
public:
    // The method that a code text names, read from its parameter byte strings.
    // Throws QtkUnknownCodeError ("qtk20method") for an unknown code and
    // QtkRangeError for too few parameters; parameters beyond those read are ignored.
    static std::unique_ptr<Qtk20Method> from(const QString& methodType, const QtkParams& params);

protected:
    Qtk20Method(QString name, QString methodType, std::optional<QtkParams> params = std::nullopt);
};

class Qtk20Create final : public Qtk20Method {
public:
    Qtk20Create(const QString& text1, const QString& text2, const BigInt& number, const QString& address);
    BigInt getDefaultGas() const override { return 8'000'000; }
    BigInt getMethodGas() const override { return 49'000; }
};

class Qtk20Transfer final : public Qtk20Method {
public:
    Qtk20Transfer(const QString& recipient, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk20TransferFrom final : public Qtk20Method {
public:
    Qtk20TransferFrom(const QString& holder, const QString& recipient, const BigInt& amount);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk20Approve final : public Qtk20Method {
public:
    Qtk20Approve(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk20DecreaseApprove final : public Qtk20Method {
public:
    Qtk20DecreaseApprove(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk20Mint final : public Qtk20Method {
public:
    Qtk20Mint(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk20Burn final : public Qtk20Method {
public:
    Qtk20Burn(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk20Pause final : public Qtk20Method {
public:
    Qtk20Pause();
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk20UnPause final : public Qtk20Method {
public:
    Qtk20UnPause();
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk20TransferOwner final : public Qtk20Method {
public:
    explicit Qtk20TransferOwner(const QString& address);
    BigInt getMethodGas() const override { return 4'000; }
};

} // namespace ruv_web3
