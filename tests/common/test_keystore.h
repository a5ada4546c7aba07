#pragma once

#include <QByteArray>
#include <QString>

#include "ruv_keystore_loader/src/keystore/keystore.h"

// What a test keystore names besides its key.
struct TestKeystoreFields {
    // The account number after RuvID 0x00000000000012ab.
    qint64 ruvAccount = 0;
    QString id;
    QString name;
    qint64 createdAt = 1700000000000;
};

// A complete keystore record of the key: sealed under `password` with scrypt
// (N = 1024, a salt that ends in the key's last byte) and a fixed IV, so that one
// key and password always give the same record and tests stay fast; every address
// block matches the key.
ruv_keystore::Keystore makeTestKeystore(const QByteArray& key, const QString& password,
                                        const TestKeystoreFields& fields);
