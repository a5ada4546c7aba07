#pragma once

// Transactions of a service's request as the consent sheet shows them: built,
// turned into the bytes their signature covers, and read back by the wallet's
// own decoder, as the flows do.
#include <QByteArray>
#include <QString>

#include "extinterface/consent_description.h"
#include "ruv_web3/utils/big_int.h"

namespace consent_samples {

inline const QString kSender = QStringLiteral("0x00000000000a1b2c0001");
inline const QString kContract = QStringLiteral("0x00000000000000c0ffee");
inline const QString kAttacker = QStringLiteral("0x00000000000000bad0ff");

// The signing bytes of a token call (type 1) with this QTK payload, chain 1, fork 0.
QByteArray tokenSigning(const QByteArray& payload, int nonce = 6);

// The consent request of a service asking for one token call, read back with
// the catalog in use: the look of the flows' sheets.
extinterface::ConsentRequest signRequest(const QByteArray& payload);

// QTK20 APPROVE(attacker, 2^256 − 1), MINT(attacker, 10^30), TRANSFER(attacker,
// 1), TRANSFER_OWNER(attacker), and bytes that are no QTK payload.
QByteArray unlimitedApprove();
QByteArray mint();
QByteArray transfer();
QByteArray transferOwner();
QByteArray unreadable();

// One request signing these payloads in this order (nonces 6, 7, …).
extinterface::ConsentRequest batchRequest(const QList<QByteArray>& payloads);

} // namespace consent_samples
