#pragma once

#include <memory>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/big_int.h"

// QTK token-contract payloads. A Ruvelant transaction that calls a QTK contract
// carries in its data field the RLP list [family byte, method byte, [parameters]];
// the structs here build that payload, parse it back, and price it in gas.
namespace ruv_web3 {

// Every failure of reading a payload (or of a parameter list that does not fit
// its method) derives from this, so callers that read untrusted bytes can catch
// one type.
class QtkException : public std::runtime_error {
public:
    explicit QtkException(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// An element of the wrong kind: a list where a byte string is read, or the reverse.
class QtkTypeError : public QtkException {
public:
    using QtkException::QtkException;
};

// Fewer elements than the payload or the method reads.
class QtkRangeError : public QtkException {
public:
    using QtkException::QtkException;
};

// A family or method code that no class answers to. `field` names the result that
// stays unset: "qtkMethod", "qtkStruct" or "qtk20method" … "qtk51method".
class QtkUnknownCodeError : public QtkException {
public:
    QtkUnknownCodeError(const QString& field, const QString& code);
};

// Gas charged per byte of payload.
inline constexpr int GAS_NO_ZERO = 680;

// Parameter byte strings of one call, in payload order.
using QtkParams = QList<QByteArray>;

// One call of a QTK contract: family, method code and parameter byte strings.
// Immutable once built.
class QtkMethod {
public:
    virtual ~QtkMethod() = default;
    QtkMethod(const QtkMethod&) = delete;
    QtkMethod& operator=(const QtkMethod&) = delete;

    // Upper snake case, for example "TRANSFER".
    const QString& name() const { return name_; }
    // The family's code text, for example "0x14".
    const QString& qtkType() const { return qtkType_; }
    // "0x" and the method code in two lowercase hex digits, for example "0x01".
    const QString& methodType() const { return methodType_; }
    // Absent for methods that take no parameters.
    const std::optional<QtkParams>& params() const { return params_; }

    QtkParams getParams() const { return params_.value_or(QtkParams{}); }
    int getParameterCount() const { return static_cast<int>(getParams().size()); }

    virtual BigInt getDefaultGas() const;
    virtual BigInt getMethodGas() const = 0;
    // {"name", "qtkType", "methodType", "params": ["0x…", …]}
    virtual QJsonObject toJson() const;

    // Builds the method of {"qtkType" (absent: "0x14"), "methodType", "params"}.
    // "params" is a list whose elements are byte strings (QByteArray) or lists:
    // nested lists as a payload decodes them, or lists of integers standing for
    // bytes. Throws a QtkException for an unknown family or method, or for
    // parameters that do not fit the method.
    static std::unique_ptr<QtkMethod> fromJson(const QVariantMap& map);

protected:
    QtkMethod(QString qtkType, QString name, QString methodType, std::optional<QtkParams> params);

private:
    QString name_;
    QString qtkType_;
    QString methodType_;
    std::optional<QtkParams> params_;
};

// A payload: family code text and the call. The method may be replaced (a caller
// may put a new call into a parsed payload and encode it again).
class QtkStruct {
public:
    virtual ~QtkStruct() = default;
    QtkStruct(const QtkStruct&) = delete;
    QtkStruct& operator=(const QtkStruct&) = delete;

    // "0x" and the family number in lowercase hex, for example "0x14".
    const QString& type() const { return type_; }
    const QtkMethod& method() const { return *method_; }
    void setMethod(std::unique_ptr<QtkMethod> method);

    // Parses payload bytes into the family's struct and method. Throws a
    // QtkException, RlpException for bytes that are not RLP, or FormatException
    // for an address that is not hex; never returns anything partial.
    static std::unique_ptr<QtkStruct> fromRawData(const QByteArray& bytes);

    // [family byte, method byte, [parameter byte strings]].
    RLPList getParameters() const;
    // The payload bytes: the RLP of getParameters().
    QByteArray encodeParameters() const;
    // {"type", "method": method().toJson()}
    QJsonObject toJson() const;

protected:
    QtkStruct(QString type, std::unique_ptr<QtkMethod> method);
    // "0x" followed by the family number's minimal big-endian bytes in hex.
    static QString familyCode(const BigInt& family);

private:
    QString type_;
    std::unique_ptr<QtkMethod> method_;
};

// The struct of one family: `type` is the family's own code text, or, through
// `init`, the code text of any family number.
template <class Self, int Family> class QtkFamilyStruct : public QtkStruct {
public:
    explicit QtkFamilyStruct(std::unique_ptr<QtkMethod> method)
        : QtkStruct(familyCode(Family), std::move(method))
    {
    }
    QtkFamilyStruct(const BigInt& family, std::unique_ptr<QtkMethod> method)
        : QtkStruct(familyCode(family), std::move(method))
    {
    }

    static std::unique_ptr<Self> init(const BigInt& family, std::unique_ptr<QtkMethod> method)
    {
        return std::make_unique<Self>(family, std::move(method));
    }
};

// Gas limit of a transaction that carries the payload: the method's default gas,
// plus its method gas, plus GAS_NO_ZERO per payload byte; for the batch methods
// the byte count is multiplied by the number of records (or addresses).
BigInt calcQtkNeedGas(const QtkStruct& qtkStruct);

} // namespace ruv_web3
