/*
 * Builds the three calls of the poll-creator registry and reads them back from decoded parameters.
 * Constructors turn their texts into byte strings and hand them to the base class with a fixed
 * name and code. from() does the reverse and calls the same constructors, so a method read under
 * the short code "0x1" is still built with "0x01".
 */
#include "ruv_web3/qtk/qtk50_struct.h"

#include "ruv_web3/qtk/qtk_params.h"

namespace ruv_web3 {

using qtk::paramAt;
using qtk::readAddress;
using qtk::readText;

namespace {

QtkParams addressList(const QStringList& addresses)
{
    QtkParams out;
    out.reserve(addresses.size());
    for (const QString& address : addresses)
        out.append(qtk::addressBytes(address));
    return out;
}

// There is no count check, since each parameter is one address; zero parameters give an empty
// list.
QStringList readAddresses(const QtkParams& params)
{
    QStringList out;
    out.reserve(params.size());
    for (const QByteArray& param : params)
        out.append(readAddress(param));
    return out;
}

} // namespace

Qtk50Method::Qtk50Method(QString name, QString methodType, std::optional<QtkParams> params)
    : QtkMethod(QStringLiteral("0x32"), std::move(name), std::move(methodType), std::move(params))
{
}

std::unique_ptr<Qtk50Method> Qtk50Method::from(const QString& methodType, const QtkParams& params)
{
    // methodCode gives -1 for an unknown spelling, which lands in default and reaches the throw
    // below.
    switch (qtk::methodCode(methodType)) {
    case 0:
        // Parameters past the third are ignored; fewer than three make paramAt throw.
        return std::make_unique<Qtk50Create>(readText(paramAt(params, 0)), readAddress(paramAt(params, 1)),
                                             readAddress(paramAt(params, 2)));
    case 1:
        return std::make_unique<Qtk50AddPollCreators>(readAddresses(params));
    case 2:
        return std::make_unique<Qtk50RemovePollCreators>(readAddresses(params));
    default:
        break;
    }
    throw QtkUnknownCodeError(QStringLiteral("qtk50method"), methodType);
}

Qtk50Create::Qtk50Create(const QString& text, const QString& address1, const QString& address2)
    : Qtk50Method(QStringLiteral("CREATE"), qtk::methodTypeText(0),
                  QtkParams{qtk::textBytes(text), qtk::addressBytes(address1), qtk::addressBytes(address2)})
{
}

Qtk50AddPollCreators::Qtk50AddPollCreators(const QStringList& addresses)
    : Qtk50Method(QStringLiteral("ADD_POLL_CREATORS"), qtk::methodTypeText(1), addressList(addresses))
{
}

Qtk50RemovePollCreators::Qtk50RemovePollCreators(const QStringList& addresses)
    : Qtk50Method(QStringLiteral("REMOVE_POLL_CREATORS"), qtk::methodTypeText(2), addressList(addresses))
{
}

} // namespace ruv_web3
