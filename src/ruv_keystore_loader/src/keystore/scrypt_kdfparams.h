#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "ruv_keystore_loader/src/keystore/kdfparams.h"
#include "ruv_web3/core/ordered_json.h"

namespace ruv_keystore {

// scrypt parameters of a keystore's key derivation.
class ScryptKdfParams : public KdfParams {
public:
    static constexpr qint64 DEFAULT_DKLEN = 32;
    static constexpr qint64 DEFAULT_N = 262144; // 2^18
    static constexpr qint64 DEFAULT_P = 1;
    static constexpr qint64 DEFAULT_R = 8;

    // Parameters read from a keystore are bounded before anything is derived with
    // them: N a power of two from 2 to 2^20, r and p at least 1 with r·p at most
    // 64, 128·r·N at most 1 GiB, dklen 32 and a salt of at least 16 bytes.
    static constexpr qint64 MAX_N = qint64(1) << 20;
    static constexpr qint64 MAX_R_TIMES_P = 64;
    static constexpr qint64 MAX_MEMORY = qint64(1) << 30;
    // Work N·r·p a file may ask for: four times this wallet's own cost, enough for
    // the strongest settings common tools write (N = 2^20 with r = 8, p = 1), so one
    // crafted record cannot hold an import for minutes.
    static constexpr qint64 MAX_WORK = qint64(1) << 23;
    static constexpr qsizetype MIN_SALT_LENGTH = 16;

    ScryptKdfParams(qint64 dklen, qint64 n, qint64 p, qint64 r, QByteArray salt);

    // The defaults with a fresh 32-byte salt; N is newBlockN().
    static ScryptKdfParams defaults();
    // The N of blocks made from now on: DEFAULT_N, unless a test has lowered it
    // with a TestCost.
    static qint64 newBlockN();

    // For tests only, where the cost is not what they test: while it lives, new
    // blocks of this process are made with the given N (a power of two from 2 to
    // MAX_N) instead of DEFAULT_N. Blocks read from JSON keep their own numbers.
    // The product never makes one.
    class TestCost {
    public:
        explicit TestCost(qint64 n);
        ~TestCost();
        TestCost(const TestCost&) = delete;
        TestCost& operator=(const TestCost&) = delete;

    private:
        qint64 m_previous;
    };
    // Throws "invalid salt." for a missing or short salt, and "invalid dklen.",
    // "invalid n.", "invalid r or p." or "invalid kdfparams." for a parameter
    // that is not an integer or is out of bounds. Missing numbers take the defaults.
    static ScryptKdfParams fromJson(const QJsonObject& json);
    // "dklen", "n", "p", "r", "salt", in that order.
    ruv_web3::OrderedJson toJson() const;

    qint64 getDklen() const { return m_dklen; }
    qint64 getN() const { return m_n; }
    qint64 getP() const { return m_p; }
    qint64 getR() const { return m_r; }
    const QByteArray& getSalt() const { return m_salt; }

    // DK of dklen bytes for the password (its UTF-8 bytes), computed on the
    // calling thread with the native routine or the software one; both give the
    // same key. Logs "key derived success." or "key derived error." through the
    // library's gate; a refused derivation throws "key derived error.".
    QByteArray deriveKey(const QString& password, bool useNative) const;
    QByteArray deriveKey(const QByteArray& passwordUtf8, bool useNative) const;

    bool operator==(const ScryptKdfParams&) const = default;

private:
    qint64 m_dklen;
    qint64 m_n;
    qint64 m_p;
    qint64 m_r;
    QByteArray m_salt;
};

} // namespace ruv_keystore
