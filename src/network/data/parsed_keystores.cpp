/*
 * Decodes a keystore on first request into the slot that has the same index as its row.
 */
#include "network/data/parsed_keystores.h"

#include "ruv_web3/core/json_read.h"

// The slots are counted from m_rows, not from the moved-from rows, so m_rows must stay declared
// first.
ParsedKeystores::ParsedKeystores(QList<KeystoreData> rows)
    : m_rows(std::move(rows)), m_keystores(static_cast<size_t>(m_rows.size()))
{
}

const ruv_keystore::Keystore& ParsedKeystores::at(qsizetype index)
{
    std::optional<ruv_keystore::Keystore>& keystore = m_keystores.at(static_cast<size_t>(index));
    if (!keystore)
        keystore = ruv_keystore::Keystore::fromJson(ruv_web3::json_read::requireObject(
            ruv_web3::json_read::decode(m_rows.at(index).body.toUtf8()), QStringLiteral("keystore")));
    return *keystore;
}
