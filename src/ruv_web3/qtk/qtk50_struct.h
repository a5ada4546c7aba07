#pragma once

#include <memory>

#include <QStringList>

#include "ruv_web3/qtk/qtk_struct.h"

// Family 50 ("0x32"): the poll-creator registry, the list of accounts allowed to
// create polls. Its calls cost only the per-byte charge.
namespace ruv_web3 {

class Qtk50Struct final : public QtkFamilyStruct<Qtk50Struct, 50> {
public:
    using QtkFamilyStruct::QtkFamilyStruct;
};

class Qtk50Method : public QtkMethod {
public:
    // The method that a code text names, read from its parameter byte strings.
    // Throws QtkUnknownCodeError ("qtk50method") for an unknown code and
    // QtkRangeError for too few parameters.
    static std::unique_ptr<Qtk50Method> from(const QString& methodType, const QtkParams& params);

    BigInt getDefaultGas() const override { return 0; }

protected:
    Qtk50Method(QString name, QString methodType, std::optional<QtkParams> params = std::nullopt);
};

class Qtk50Create final : public Qtk50Method {
public:
    Qtk50Create(const QString& text, const QString& address1, const QString& address2);
    BigInt getMethodGas() const override { return 0; }
};

// One parameter per address; the list may be empty.
class Qtk50AddPollCreators final : public Qtk50Method {
public:
    explicit Qtk50AddPollCreators(const QStringList& addresses);
    BigInt getMethodGas() const override { return 0; }
};

class Qtk50RemovePollCreators final : public Qtk50Method {
public:
    explicit Qtk50RemovePollCreators(const QStringList& addresses);
    BigInt getMethodGas() const override { return 0; }
};

} // namespace ruv_web3
