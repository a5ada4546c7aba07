#pragma once

#include <memory>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "ruv_web3/utils/big_int.h"

// The session side of the external interface: how the stored session token is
// protected, the session cipher that services use for their data and for the
// reported transaction hash, which URLs a service may make the wallet call, and
// how amounts are scaled and shown.
namespace extinterface {

// A failure of a flow whose text is shown to the user ("Exception: " + message).
class ExtInterfaceError : public std::runtime_error {
public:
    explicit ExtInterfaceError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Keeps session tokens out of the database in the clear. The stored form is
// opaque text; open() throws when the text was not sealed with this key.
class SessionTokenSealer {
public:
    virtual ~SessionTokenSealer() = default;
    virtual QString seal(const QString& token) const = 0;
    virtual QString open(const QString& stored) const = 0;
};

// AES-256-CBC/PKCS7 under a 32-byte key that the caller keeps in the system's
// secure storage; the stored text is the lowercase hex of a fresh 16-byte IV, the
// ciphertext and an HMAC-SHA256 tag over both (so a changed row is refused, not
// decrypted into garbage).
class AesSessionTokenSealer : public SessionTokenSealer {
public:
    explicit AesSessionTokenSealer(QByteArray key);
    ~AesSessionTokenSealer() override;
    QString seal(const QString& token) const override;
    QString open(const QString& stored) const override;

    // A new random key for the secure storage.
    static QByteArray generateKey();

private:
    QByteArray m_key;
};

// The system's secure storage as the session-token key needs it (the UI layer
// serves it with the system key chain).
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored text, or nothing when there is no entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
};

// The entry of the session-token key: 64 lowercase hex digits.
inline const QString kSessionTokenKeyEntry = QStringLiteral("external_interface_session_key");

// The sealer of the stored key; a missing or unreadable entry is replaced by a new
// key (sessions sealed under the old one then no longer open and need a new login).
QCoro::Task<std::shared_ptr<AesSessionTokenSealer>> openSessionTokenSealer(SecretStore& store);

// The session key and IV of a token and the account's RuvID; both absent when
// either cannot be made (a token that is not 64 hex digits, a malformed RuvID).
struct SessionCipher {
    std::optional<QByteArray> key;
    std::optional<QByteArray> iv;

    static SessionCipher of(const QString& ruvId, const QString& token);
    bool usable() const { return key.has_value() && iv.has_value(); }
    // AES-256-CBC/PKCS7. decrypt throws "invalid padding." for damaged data.
    QByteArray encrypt(const QByteArray& plain) const;
    QByteArray decrypt(const QByteArray& cipher) const;
};

// The "txhash" of a callback: the hash's bytes ("0x" optional) under the session
// cipher, as lowercase hex.
QString encryptedTxHash(const SessionCipher& cipher, const QString& txHash);

// scheme://host[:port] of a URL, lower case, the host in ASCII (punycode) and an
// IPv6 address in brackets; empty for a text that is no absolute URL.
QString urlOrigin(const QString& url);

// A URL the wallet may call for a service: https, or http to 127.0.0.1 or
// localhost only. Returns the parsed URL; throws ExtInterfaceError(refusal)
// for anything else.
QUrl checkServiceUrl(const QString& url, const QString& refusal);
// The same, and of the same origin as `scopeUrl`.
QUrl checkSameOrigin(const QString& url, const QString& scopeUrl, const QString& refusal);

// The fraction digits of a coin by its currency id: "00…" (Ruvelant) and "01…"
// (Ethereum) 18, "02…" (Bitcoin) 8; nothing for any other prefix, which callers
// refuse.
std::optional<int> currencyDecimals(const QString& currencyId);

// amount / 10^decimals as an exact decimal text without trailing zeros ("1.5", "0").
QString formatUnits(const ruv_web3::BigInt& amount, int decimals);

// An entered amount in coin units made into the smallest unit, exactly: a plain
// decimal text ("123456.789", "12", ".5" not accepted) with at most `decimals`
// fraction digits. Anything else gives nothing.
std::optional<ruv_web3::BigInt> amountToUnits(const QString& amount, int decimals);

} // namespace extinterface
