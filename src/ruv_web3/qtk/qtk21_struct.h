/*
 * Declares the family 21 container type and one class per method, each fixing its own gas figures
 * while the shared base holds name, code and parameters. A call is obtained either from a public
 * constructor or from Qtk21Method::from, and is then used through the QtkMethod interface. The gas
 * getters return constants, so the figures don't depend on the size or number of parameters.
 */
#pragma once

#include <memory>

#include "ruv_web3/qtk/qtk_struct.h"

// Family 21 ("0x15"): the fungible token of family 20 (same ten methods under the
// same codes) with seven lock methods added.
namespace ruv_web3 {

// The class passes itself and its number, 21, to the base template, and inherits the base
// constructors unchanged. The number must agree with the family text 0x15 that Qtk21Method writes.
class Qtk21Struct final : public QtkFamilyStruct<Qtk21Struct, 21> {
public:
    using QtkFamilyStruct::QtkFamilyStruct;
};

// Common base of the family's methods. It adds no state of its own, so a subclass is fully
// described by what it passes up plus its gas overrides.
class Qtk21Method : public QtkMethod {
public:
    // The method that a code text names, read from its parameter byte strings.
    // Throws QtkUnknownCodeError ("qtk21method") for an unknown code and
    // QtkRangeError for too few parameters; parameters beyond those read are ignored.
    static std::unique_ptr<Qtk21Method> from(const QString& methodType, const QtkParams& params);

protected:
    // Protected, so outside code can't pair a name with an arbitrary code; it has to go through a
    // concrete class or from. Leaving out params means no list at all, which is not the same value
    // as an empty list.
    Qtk21Method(QString name, QString methodType, std::optional<QtkParams> params = std::nullopt);
};

class Qtk21Create final : public Qtk21Method {
public:
    Qtk21Create(const QString& text1, const QString& text2, const BigInt& number1, const BigInt& number2,
                const QString& address);
    // Create is the one method of this family that overrides the default gas; the others keep what
    // QtkMethod returns. It is a separate figure from the method gas below, 8,000,000 against
    // 50,000.
    BigInt getDefaultGas() const override { return 8'000'000; }
    BigInt getMethodGas() const override { return 50'000; }
};

class Qtk21Transfer final : public Qtk21Method {
public:
    Qtk21Transfer(const QString& recipient, const BigInt& amount);
    // 1,000 above the same method in family 20, which returns 7,000. The figures are per family,
    // so a change there has to be repeated here by hand if it should apply to both.
    BigInt getMethodGas() const override { return 8'000; }
};

class Qtk21TransferFrom final : public Qtk21Method {
public:
    Qtk21TransferFrom(const QString& holder, const QString& recipient, const BigInt& amount);
    BigInt getMethodGas() const override { return 10'000; }
};

class Qtk21Approve final : public Qtk21Method {
public:
    Qtk21Approve(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 8'000; }
};

class Qtk21DecreaseApprove final : public Qtk21Method {
public:
    Qtk21DecreaseApprove(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 8'000; }
};

class Qtk21Mint final : public Qtk21Method {
public:
    Qtk21Mint(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 8'000; }
};

class Qtk21Burn final : public Qtk21Method {
public:
    Qtk21Burn(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 8'000; }
};

class Qtk21Pause final : public Qtk21Method {
public:
    Qtk21Pause();
    // Pausing, resuming and changing owner cost 4,000 here, the same as in family 20.
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk21UnPause final : public Qtk21Method {
public:
    Qtk21UnPause();
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk21TransferOwner final : public Qtk21Method {
public:
    explicit Qtk21TransferOwner(const QString& address);
    BigInt getMethodGas() const override { return 4'000; }
};

class Qtk21LockTransfer final : public Qtk21Method {
public:
    // Takes two numbers after the address where Qtk21Transfer takes one; keep their order, since
    // the types can't catch a swap.
    Qtk21LockTransfer(const QString& address, const BigInt& number1, const BigInt& number2);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk21UnLockAmount final : public Qtk21Method {
public:
    Qtk21UnLockAmount(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk21RestoreLockAmount final : public Qtk21Method {
public:
    Qtk21RestoreLockAmount(const QString& address, const BigInt& amount);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk21AddLockAmount final : public Qtk21Method {
public:
    // explicit stops a bare number from turning silently into a method object where one is
    // expected.
    explicit Qtk21AddLockAmount(const BigInt& amount);
    BigInt getMethodGas() const override { return 6'000; }
};

class Qtk21SubLockAmount final : public Qtk21Method {
public:
    explicit Qtk21SubLockAmount(const BigInt& amount);
    BigInt getMethodGas() const override { return 6'000; }
};

class Qtk21AccountLock final : public Qtk21Method {
public:
    explicit Qtk21AccountLock(const QString& address);
    BigInt getMethodGas() const override { return 7'000; }
};

class Qtk21AccountUnLock final : public Qtk21Method {
public:
    explicit Qtk21AccountUnLock(const QString& address);
    BigInt getMethodGas() const override { return 7'000; }
};

} // namespace ruv_web3
