#pragma once

#include <memory>
#include <vector>

#include <QVariantList>

#include "ruv_web3/qtk/qtk_struct.h"

// Family 30 ("0x1e"): item contracts. Items are created in batches, then
// transferred, approved, paused and resumed one by one.
namespace ruv_web3 {

class Qtk30Struct final : public QtkFamilyStruct<Qtk30Struct, 30> {
public:
    using QtkFamilyStruct::QtkFamilyStruct;
};

// One record of a item batch: six fields (text, text, number, text, text, text).
class Qtk30Item {
public:
    Qtk30Item(QString text1, QString text2, BigInt number, QString text3, QString text4, QString text5);

    QString text1;
    QString text2;
    BigInt number;
    QString text3;
    QString text4;
    QString text5;

    // The six field byte strings in order.
    QtkParams getParameters() const;
};

class Qtk30Method : public QtkMethod {
public:
    // The method that a code text names, read from the parameter list as a payload
    // decodes it (byte strings, and nested lists for batch records). Throws
    // QtkUnknownCodeError ("qtk30method") for an unknown code, QtkRangeError for
    // too few elements and QtkTypeError for an element of the wrong kind.
    static std::unique_ptr<Qtk30Method> from(const QString& methodType, const QVariantList& params);

protected:
    Qtk30Method(QString name, QString methodType, std::optional<QtkParams> params = std::nullopt);
};

class Qtk30Create final : public Qtk30Method {
public:
    Qtk30Create(const QString& text1, const QString& text2, const QString& address);
    BigInt getDefaultGas() const override { return 8'000'000; }
    BigInt getMethodGas() const override { return 79'000; }
};

// Creates several records at once: each item is one parameter, the byte string
// that holds the RLP list of its six fields.
class Qtk30CreateItem final : public Qtk30Method {
public:
    explicit Qtk30CreateItem(const std::vector<Qtk30Item>& items = {});
    BigInt getMethodGas() const override { return 30'000; }
};

class Qtk30Transfer final : public Qtk30Method {
public:
    Qtk30Transfer(const QString& recipient, const BigInt& number);
    BigInt getMethodGas() const override { return 14'000; }
};

class Qtk30TransferFrom final : public Qtk30Method {
public:
    Qtk30TransferFrom(const QString& holder, const QString& recipient, const BigInt& number);
    BigInt getMethodGas() const override { return 16'000; }
};

class Qtk30Approve final : public Qtk30Method {
public:
    Qtk30Approve(const QString& address, const BigInt& number);
    BigInt getMethodGas() const override { return 14'000; }
};

class Qtk30ItemPause final : public Qtk30Method {
public:
    explicit Qtk30ItemPause(const BigInt& number);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk30ItemUnPause final : public Qtk30Method {
public:
    explicit Qtk30ItemUnPause(const BigInt& number);
    BigInt getMethodGas() const override { return 9'000; }
};

class Qtk30TransferOwner final : public Qtk30Method {
public:
    explicit Qtk30TransferOwner(const QString& address);
    BigInt getMethodGas() const override { return 4'000; }
};

} // namespace ruv_web3
