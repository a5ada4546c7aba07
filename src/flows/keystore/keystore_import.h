#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include "flows/keystore/keystore_export_context.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

class ServicesDb;

// Brings the keystores of one keystore file (".ruvkey", as export and backup
// write them) into the keystore table, converted from the file's password to the
// wallet password:
//
// 1. The user picks the file (the app lock paused meanwhile); a name that does
//    not end in "ruvkey" is refused with "can_not_use".
// 2. The file is read as UTF-8 and parsed (one record or a list); the file
//    password is asked for and checked against the first record by the sheet,
//    which stays open until it is right.
// 3. An empty wallet takes a new wallet password, typed twice; otherwise the
//    wallet password is asked for and checked against the first row the same way.
// 4. Each record, in file order: one whose pubHash is stored already (also by
//    this import) is skipped; every other one must open with the file password
//    (its MAC is checked) and its pubHash and addresses must be those of the key
//    it holds. A record that fails either check is refused and reported, never
//    stored. The rest are sealed under the wallet password and written one by
//    one, numbered from one past the table's highest priority (0 on an empty
//    table), so that imported keystores follow the existing ones.
//
// Yields the keystores written and the records found stored already: true when
// there are any; false when the import stopped before writing (no file, a
// refused name, a sheet dismissed or left empty, every record refused), having
// said why where the user did not stop it. A file that cannot be read or parsed, or holds no record, ends
// the task with that error; so does a database failure. Such a failure is shown
// first: the file's reason, or "Not enough disk space" for a full disk. Log lines
// carry counts and pubHashes only.
// `context` and `db` must outlive the task.
struct KeystoreImportResult {
    qsizetype written = 0; // keystores stored by this import
    qsizetype present = 0; // records skipped: stored already
    // Keystores were written, or all were stored already.
    operator bool() const { return written + present > 0; }
};
QCoro::Task<KeystoreImportResult> importKeystoreFromPlatformFile(KeystoreFileContext& context,
                                                                 ServicesDb& db);
// The same from step 2 on, for a file the application names itself: the kept
// copy of a new key that could not be read (it may also hold {"keystore": …}).
QCoro::Task<KeystoreImportResult> importKeystoreFromFile(KeystoreFileContext& context, ServicesDb& db,
                                                         QString path);

// Why a decrypted private key does not belong to its record (its pubHash, or a
// stored address that differs from the key's), or nothing when it does. Empty
// stored addresses claim nothing and pass; the pubHash must be present.
std::optional<QString> keystoreRecordMismatch(const ruv_keystore::Keystore& keystore,
                                              const QByteArray& privateKey);
