#pragma once

#include <optional>
#include <vector>

#include <QList>

#include "database/services_db.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

// The keystores of one refresh run: each row's body is read into a Keystore the
// first time the run needs it, and kept for the rest of the run, so that a run
// over many coins reads every keystore once. A body that is no JSON object throws
// (the JSON reader's failure) each time that keystore is asked for.
class ParsedKeystores {
public:
    explicit ParsedKeystores(QList<KeystoreData> rows);

    qsizetype size() const { return m_rows.size(); }
    const ruv_keystore::Keystore& at(qsizetype index);

private:
    QList<KeystoreData> m_rows;
    std::vector<std::optional<ruv_keystore::Keystore>> m_keystores;
};
