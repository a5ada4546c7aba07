/*
 * Turns raw QTK payloads into typed family objects, encodes them again and computes their gas.
 * fromRawData decodes the RLP list and passes its parts to QtkMethod::fromJson, which picks the
 * family's method class; the result is then wrapped in the struct of the same family. In the other
 * direction getParameters builds the list of family, method code and parameters, and
 * encodeParameters serialises it. calcQtkNeedGas prices that encoding. setMethod refuses a null
 * method, so the encoding steps use it without a check.
 */
#include "ruv_web3/qtk/qtk_struct.h"

#include <QJsonArray>

#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/qtk/qtk22_struct.h"
#include "ruv_web3/qtk/qtk30_struct.h"
#include "ruv_web3/qtk/qtk40_struct.h"
#include "ruv_web3/qtk/qtk50_struct.h"
#include "ruv_web3/qtk/qtk51_struct.h"
#include "ruv_web3/qtk/qtk_params.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace ruv_web3 {

QtkUnknownCodeError::QtkUnknownCodeError(const QString& field, const QString& code)
    : QtkException(QStringLiteral("Field '%1' has not been initialized: no QTK class for the code \"%2\"")
                       .arg(field, code))
{
}

// ---- QtkMethod ------------------------------------------------------------

QtkMethod::QtkMethod(QString qtkType, QString name, QString methodType, std::optional<QtkParams> params)
    : name_(std::move(name)), qtkType_(std::move(qtkType)), methodType_(std::move(methodType)),
      params_(std::move(params))
{
}

// The fixed part for methods that do not override it; families 50 and 51 return 0 instead, and
// Qtk40Create returns 8,000,000.
BigInt QtkMethod::getDefaultGas() const
{
    return 49'000;
}

QJsonObject QtkMethod::toJson() const
{
    QJsonArray params;
    for (const QByteArray& param : getParams())
        params.append(QStringLiteral("0x") + hexEncode(param));
    return QJsonObject{
        {QStringLiteral("name"), name_},
        {QStringLiteral("qtkType"), qtkType_},
        {QStringLiteral("methodType"), methodType_},
        {QStringLiteral("params"), params},
    };
}

namespace {

// A parameter of families whose parameters are all byte strings: a byte string,
// or a list of integers standing for bytes.
QByteArray toParamBytes(const QVariant& value, int index)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QVariantList) {
        QByteArray out;
        for (const QVariant& element : value.toList()) {
            switch (element.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                // Only the low 8 bits of an integer are kept, so 300 (0x12c) becomes the byte 2c
                // and -1 becomes ff.
                out.append(static_cast<char>(element.toLongLong() & 0xff));
                break;
            default:
                throw QtkTypeError(
                    QStringLiteral("QTK parameter %1 is a list, not a byte string").arg(index + 1));
            }
        }
        return out;
    }
    throw QtkTypeError(QStringLiteral("QTK parameter %1 is not a byte string").arg(index + 1));
}

QtkParams toParamList(const QVariantList& values)
{
    QtkParams out;
    out.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        out.append(toParamBytes(values[i], i));
    return out;
}

} // namespace

std::unique_ptr<QtkMethod> QtkMethod::fromJson(const QVariantMap& map)
{
    // Family 20 is the default only when the key is absent; a present value that is not a QString,
    // null included, throws.
    QString qtkType = QStringLiteral("0x14");
    if (map.contains(QStringLiteral("qtkType"))) {
        const QVariant value = map.value(QStringLiteral("qtkType"));
        if (value.typeId() != QMetaType::QString)
            throw QtkTypeError(QStringLiteral("QTK \"qtkType\" is not a text"));
        qtkType = value.toString();
    }
    // A missing key yields an invalid QVariant, whose type is not QString, so absence and a wrong
    // type end in the same error. The same holds for "params" below.
    const QVariant methodValue = map.value(QStringLiteral("methodType"));
    if (methodValue.typeId() != QMetaType::QString)
        throw QtkTypeError(QStringLiteral("QTK \"methodType\" is not a text"));
    const QString methodType = methodValue.toString();
    const QVariant paramsValue = map.value(QStringLiteral("params"));
    if (paramsValue.typeId() != QMetaType::QVariantList)
        throw QtkTypeError(QStringLiteral("QTK \"params\" is not a list"));
    const QVariantList params = paramsValue.toList();

    // The comparison is exact, so "0x1E" matches no family. Families 30, 40 and 51 get the
    // unconverted list because their batch records may be nested lists; the other four take byte
    // strings only and go through toParamList first.
    if (qtkType == QLatin1String("0x14"))
        return Qtk20Method::from(methodType, toParamList(params));
    if (qtkType == QLatin1String("0x15"))
        return Qtk21Method::from(methodType, toParamList(params));
    if (qtkType == QLatin1String("0x16"))
        return Qtk22Method::from(methodType, toParamList(params));
    if (qtkType == QLatin1String("0x1e"))
        return Qtk30Method::from(methodType, params);
    if (qtkType == QLatin1String("0x28"))
        return Qtk40Method::from(methodType, params);
    if (qtkType == QLatin1String("0x32"))
        return Qtk50Method::from(methodType, toParamList(params));
    if (qtkType == QLatin1String("0x33"))
        return Qtk51Method::from(methodType, params);
    throw QtkUnknownCodeError(QStringLiteral("qtkMethod"), qtkType);
}

// ---- QtkStruct ------------------------------------------------------------

QtkStruct::QtkStruct(QString type, std::unique_ptr<QtkMethod> method) : type_(std::move(type))
{
    // Going through setMethod applies its null check to construction too.
    setMethod(std::move(method));
}

void QtkStruct::setMethod(std::unique_ptr<QtkMethod> method)
{
    // getParameters and toJson dereference method_ directly, so null is refused here. When this
    // throws, the previous method stays in place.
    if (!method)
        throw std::invalid_argument("a QTK payload needs a method");
    method_ = std::move(method);
}

QString QtkStruct::familyCode(const BigInt& family)
{
    return QStringLiteral("0x") + hexEncode(bigIntBytes(family));
}

RLPList QtkStruct::getParameters() const
{
    RLPList params;
    for (const QByteArray& param : method_->getParams())
        params.emplace_back(param);
    // The order is family, method, parameters, the positions that fromRawData reads. The
    // parameters stay one nested list even when there are none.
    return {RLPString::toRlp(type_), hexToBinary(method_->methodType()), RlpValue(std::move(params))};
}

QByteArray QtkStruct::encodeParameters() const
{
    return encodeRlp(getParameters());
}

QJsonObject QtkStruct::toJson() const
{
    return QJsonObject{
        {QStringLiteral("type"), type_},
        {QStringLiteral("method"), method_->toJson()},
    };
}

std::unique_ptr<QtkStruct> QtkStruct::fromRawData(const QByteArray& bytes)
{
    const RlpItem payload = decodeRlp(bytes);
    if (!payload.isList())
        throw QtkTypeError(QStringLiteral("QTK payload is not a list"));
    const std::vector<RlpItem>& elements = payload.list();
    // Only family and method are required; without a third element params stays empty, which suits
    // methods without values such as FINISH_POLL.
    if (elements.size() < 2)
        throw QtkRangeError(QStringLiteral("QTK payload needs a family and a method but has %1 elements")
                                .arg(elements.size()));
    const RlpItem& family = elements[0];
    const RlpItem& method = elements[1];
    if (family.isList())
        throw QtkTypeError(QStringLiteral("QTK family is not a byte string"));
    if (method.isList())
        throw QtkTypeError(QStringLiteral("QTK method is not a byte string"));

    // The reader returns an empty parameter list nested in the payload as an empty
    // byte string. A non-empty byte string in its place stands for a list of
    // integers, which no method reads as parameters.
    QVariantList params;
    if (elements.size() >= 3) {
        const RlpItem& third = elements[2];
        if (third.isList()) {
            params = qtk::decodedList(third.list());
        } else {
            // The cast through unsigned char keeps the byte ff as 255; a plain char may be signed
            // and would give -1.
            for (char byte : third.bytes())
                params.append(static_cast<int>(static_cast<unsigned char>(byte)));
        }
    }

    // An empty method byte string means code 0. Otherwise each byte gives two digits, so the byte
    // 0a becomes "0x0a", a spelling that methodCode accepts.
    const QString methodType =
        method.bytes().isEmpty() ? QStringLiteral("0x0") : QStringLiteral("0x") + hexEncode(method.bytes());
    // fromJson compares the text of the family bytes, not their number: the bytes 00 14 give
    // "0x0014" and throw here, although they equal 20. An unknown family also fails in this call,
    // with "qtkMethod" as the field.
    std::unique_ptr<QtkMethod> qtkMethod = QtkMethod::fromJson(QVariantMap{
        {QStringLiteral("qtkType"), QString(QStringLiteral("0x") + hexEncode(family.bytes()))},
        {QStringLiteral("methodType"), methodType},
        {QStringLiteral("params"), params},
    });

    const BigInt number = bytesToBigInt(family.bytes());
    // These branches must cover the same families as fromJson, or a method would be read and then
    // refused by the throw at the end.
    if (number == 20)
        return std::make_unique<Qtk20Struct>(std::move(qtkMethod));
    if (number == 21)
        return std::make_unique<Qtk21Struct>(std::move(qtkMethod));
    if (number == 22)
        return std::make_unique<Qtk22Struct>(std::move(qtkMethod));
    if (number == 30)
        return std::make_unique<Qtk30Struct>(std::move(qtkMethod));
    if (number == 40)
        return std::make_unique<Qtk40Struct>(std::move(qtkMethod));
    if (number == 50)
        return std::make_unique<Qtk50Struct>(std::move(qtkMethod));
    if (number == 51)
        return std::make_unique<Qtk51Struct>(std::move(qtkMethod));
    throw QtkUnknownCodeError(QStringLiteral("qtkStruct"), QStringLiteral("0x") + hexEncode(family.bytes()));
}

// ---- gas ------------------------------------------------------------------

namespace {

// The methods whose payload names several records or addresses at once; their
// byte charge is multiplied by that number.
bool chargesPerRecord(const QtkMethod& method)
{
    // A new batch method must be listed here, or its bytes are charged once however many records
    // it holds.
    return dynamic_cast<const Qtk30CreateItem*>(&method) || dynamic_cast<const Qtk40CreateCoupon*>(&method) ||
           dynamic_cast<const Qtk50AddPollCreators*>(&method) ||
           dynamic_cast<const Qtk50RemovePollCreators*>(&method) || dynamic_cast<const Qtk51Create*>(&method);
}

} // namespace

BigInt calcQtkNeedGas(const QtkStruct& qtkStruct)
{
    const QtkMethod& method = qtkStruct.method();
    // The length covers the whole encoded payload, family and method included, and the record
    // count multiplies all of it. For two coupons encoded in 300 bytes the result is 49,000 +
    // 30,000 + GAS_NO_ZERO * 600.
    BigInt length = qtkStruct.encodeParameters().size();
    if (chargesPerRecord(method))
        length *= method.getParameterCount();
    return method.getDefaultGas() + method.getMethodGas() + GAS_NO_ZERO * length;
}

} // namespace ruv_web3
