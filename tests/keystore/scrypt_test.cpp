/*
 * Checks scrypt key derivation at two levels: ScryptKdfParams::deriveKey called directly, and
 * _asyncDeriveKey, which rebuilds the crypto block from JSON first. A flag chooses between two
 * routines that must give identical keys, so most checks run both. Failures must arrive as a
 * KeystoreException, also through a task.
 */
#include <gtest/gtest.h>

#include <QFuture>

#include "common/task_helpers.h"
#include "ruv_keystore_loader/src/keystore/crypto.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"

using namespace ruv_keystore;

namespace {

struct ScryptVector {
    const char* password;
    const char* salt;
    // These follow the order of the RFC. Memory grows with 128 * n * r bytes, so the largest case
    // here needs 128 * 16384 * 8 = 16 MiB.
    qint64 n, r, p, dklen;
    const char* expected;
};

// RFC 7914, section 12 (the N = 2^20 case needs 1 GiB and is left out).
const ScryptVector kRfc7914[] = {
    {"", "", 16, 1, 1, 64,
     "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
     "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
    {"password", "NaCl", 1024, 8, 16, 64,
     "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
     "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640"},
    {"pleaseletmein", "SodiumChloride", 16384, 8, 1, 64,
     "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"
     "d5432955613f0fcf62d49705242a9af9e61e85dc0d651e40dfcf017b45575887"},
};

ScryptKdfParams params(const ScryptVector& v)
{
    // The constructor takes p before r, the reverse of the struct. All four are qint64, so a swap
    // would compile and only give wrong keys, as in the case with r = 8 and p = 16.
    return ScryptKdfParams(v.dklen, v.n, v.p, v.r, QByteArray(v.salt));
}

} // namespace

TEST(Scrypt, RfcVectorsThroughBothRoutines)
{
    for (const ScryptVector& v : kRfc7914) {
        for (bool native : {true, false}) {
            EXPECT_EQ(params(v).deriveKey(QString::fromUtf8(v.password), native).toHex(),
                      QByteArray(v.expected))
                << v.password << " native=" << native;
        }
    }
}

TEST(Scrypt, RefusedParametersFailWithoutAKey)
{
    // N must be a power of two; both routines refuse 1000 and no key comes back.
    const ScryptKdfParams bad(32, 1000, 1, 8, QByteArray(32, 's'));
    for (bool native : {true, false}) {
        try {
            bad.deriveKey(QStringLiteral("pw"), native);
            // Reached only when no exception came. It does not end the test, so the other routine
            // is still tried.
            ADD_FAILURE() << "derived with N = 1000, native=" << native;
        } catch (const KeystoreException& e) {
            EXPECT_STREQ(e.what(), "key derived error.");
        }
    }
}

TEST(Scrypt, WorkersDeriveConcurrentlyAndEitherRoutineGivesTheSameKey)
{
    // Each part has its own byte value, so a mix-up of fields would change the result.
    const Crypto block(AES128_CTR_CipherParams::fromIv(QByteArray(8, '\1')), QByteArray(32, '\2'),
                       ScryptKdfParams(32, 1024, 1, 8, QByteArray(32, '\3')), QByteArray(32, '\4'));
    const QJsonObject json = block.toJson().toJsonValue().toObject();

    // All three tasks are created before the first is waited for, so they can overlap.
    QCoro::Task<QByteArray> first = _asyncDeriveKey({json, "first", true});
    QCoro::Task<QByteArray> second = _asyncDeriveKey({json, "second", false});
    QCoro::Task<QByteArray> secondNative = _asyncDeriveKey({json, "second", true});
    const QByteArray a = runTask(std::move(first));
    const QByteArray b = runTask(std::move(second));
    const QByteArray c = runTask(std::move(secondNative));

    // The task must match a direct call, which shows that the parameters survive the trip through
    // JSON.
    EXPECT_EQ(a, block.getKdfParams().deriveKey(QStringLiteral("first"), true));
    EXPECT_EQ(b, c);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 32);
}

TEST(Scrypt, AFailureInsideAWorkerReachesTheCaller)
{
    // The worker reads the block back from its JSON; a block it cannot read ends
    // the task with the reader's error instead of leaving it waiting.
    QJsonObject json;
    // With no cipherparams in the object, the expected error names those, not the cipher.
    json.insert(QStringLiteral("cipher"), QStringLiteral("aes-256-gcm"));
    try {
        runTask(_asyncDeriveKey({json, "pw", true}));
        ADD_FAILURE() << "no error";
    } catch (const KeystoreException& e) {
        EXPECT_STREQ(e.what(), "cipherParams is null.");
    }
}
