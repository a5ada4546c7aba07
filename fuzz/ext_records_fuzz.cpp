// What a service hands the wallet: the external-interface records (read, then
// written back), its encrypted data under a session cipher, and the transaction
// bytes the consent sheet reads back. The first byte picks the reader. Records
// refuse a member of the wrong kind with TypeError only; the cipher and the
// consent readers never throw (the cipher refuses damaged data with its own error).
#include <QJsonDocument>

#include "extinterface/consent_description.h"
#include "extinterface/ext_records.h"
#include "extinterface/ext_session.h"
#include "fuzz_common.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/protocol/call_description.h"
#include "ruv_web3/utils/errors.h"

namespace {

template <typename Record> void readAndWrite(const QJsonObject& json)
{
    Record::fromJson(json).toJson().toJson();
}

QString key(const QString& k)
{
    return k;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    const int pick = data[0] % 8;
    if (pick < 5) {
        const QJsonDocument document = QJsonDocument::fromJson(rest);
        if (!document.isObject())
            return 0;
        fuzz::expectOnly<ruv_web3::TypeError>([&] {
            switch (pick) {
            case 0:
                readAndWrite<extinterface::TypeData>(document.object());
                break;
            case 1:
                readAndWrite<extinterface::SendSignResponse>(document.object());
                break;
            case 2:
                readAndWrite<extinterface::NonceResponse>(document.object());
                break;
            case 3:
                readAndWrite<extinterface::PullResponse>(document.object());
                break;
            default:
                readAndWrite<extinterface::BgwSendRawTxResult>(document.object());
                break;
            }
        });
        return 0;
    }
    switch (pick) {
    case 5: { // the session cipher: a token, a RuvID and data to open
        const extinterface::SessionCipher cipher = extinterface::SessionCipher::of(
            QStringLiteral("00000000000a1b2c0001"), QString::fromLatin1(rest.left(64).toHex().left(64)));
        // Damaged data is refused as such ("invalid padding.").
        if (cipher.usable())
            fuzz::expectOnly<ruv_keystore::KeystoreException>([&] { cipher.decrypt(rest.mid(32)); });
        break;
    }
    case 6:
        ruv_web3::describeQtkPayload(rest);
        ruv_web3::describeEthereumCall(rest);
        break;
    default:
        extinterface::describeRuvSigning(rest, QStringLiteral("Mainnet"), {QStringLiteral("QTK"), 18}, key);
        extinterface::describeEthSigning(rest, QStringLiteral("0x"), QStringLiteral("Mainnet"), {}, key);
        break;
    }
    return 0;
}
