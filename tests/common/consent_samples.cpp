/*
 * Builds sample consent requests by encoding a token payload, wrapping it in a transaction's
 * signing bytes and passing those bytes to describeRuvSigning. The descriptions therefore come
 * from decoded bytes, not from the values used here. Texts are looked up while a request is built,
 * so the wanted catalog must be in use before the call.
 */
#include "common/consent_samples.h"

#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "widget/localization/app_localization.h"

namespace consent_samples {

using ruv_web3::BigInt;

QByteArray tokenSigning(const QByteArray& payload, int nonce)
{
    ruv_web3::RuvTransaction tx;
    tx.from = kSender;
    tx.nonce = nonce;
    tx.gasPrice = BigInt(100) * 1000000000;
    tx.gasLimit = 62000;
    tx.to = kContract;
    tx.value = 0;
    tx.data = payload;
    tx.type = 1;
    tx.warrantNodes = {QStringLiteral("0x000000000000000000aa")};
    // RLP keeps positions, not names, so the chain id and the two empty items must follow the
    // transaction's own parameters in this order.
    ruv_web3::RLPList list = tx.parameters();
    list.emplace_back(ruv_web3::intBytes(1));
    list.emplace_back(QByteArray());
    list.emplace_back(QByteArray());
    return ruv_web3::encodeRlp(list);
}

extinterface::ConsentRequest signRequest(const QByteArray& payload)
{
    extinterface::ConsentRequest request;
    request.kind = extinterface::ConsentRequest::Kind::Sign;
    request.serviceRuvId = QStringLiteral("0x00000000000005e10001");
    request.serviceOrigin = QStringLiteral("https://xn--pple-43d.com");
    request.account = kSender;
    request.transactions = {extinterface::describeRuvSigning(
        tokenSigning(payload), AppLocalization::tr(QStringLiteral("external_interface_consent_network_main")),
        {QStringLiteral("QTK"), 18}, [](const QString& key) { return AppLocalization::tr(key); })};
    return request;
}

QByteArray unlimitedApprove()
{
    // 2^256 − 1 is the largest value 256 bits can hold.
    return ruv_web3::Qtk20Struct(std::make_unique<ruv_web3::Qtk20Approve>(kAttacker, (BigInt(1) << 256) - 1))
        .encodeParameters();
}

QByteArray mint()
{
    // 10^30 does not fit a 64-bit integer, so it is given as text.
    return ruv_web3::Qtk20Struct(
               std::make_unique<ruv_web3::Qtk20Mint>(kAttacker, BigInt("1000000000000000000000000000000")))
        .encodeParameters();
}

QByteArray transfer()
{
    return ruv_web3::Qtk20Struct(std::make_unique<ruv_web3::Qtk20Transfer>(kAttacker, BigInt(1)))
        .encodeParameters();
}

QByteArray transferOwner()
{
    return ruv_web3::Qtk20Struct(std::make_unique<ruv_web3::Qtk20TransferOwner>(kAttacker))
        .encodeParameters();
}

extinterface::ConsentRequest batchRequest(const QList<QByteArray>& payloads)
{
    // Borrows the service and account fields from signRequest, whose one transaction is then
    // dropped. An empty payload list leaves a request with no transactions.
    extinterface::ConsentRequest request = signRequest(QByteArray());
    request.transactions.clear();
    int nonce = 6;
    for (const QByteArray& payload : payloads)
        request.transactions.append(extinterface::describeRuvSigning(
            tokenSigning(payload, nonce++),
            AppLocalization::tr(QStringLiteral("external_interface_consent_network_main")),
            {QStringLiteral("QTK"), 18}, [](const QString& key) { return AppLocalization::tr(key); }));
    return request;
}

QByteArray unreadable()
{
    return QByteArray::fromHex("deadbeef00112233445566778899");
}

} // namespace consent_samples
