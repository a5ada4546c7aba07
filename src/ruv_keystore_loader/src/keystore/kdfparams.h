#pragma once

#include <QString>

namespace ruv_keystore {

// What every key-derivation block of a keystore names: its function.
class KdfParams {
public:
    explicit KdfParams(QString kdf) : m_kdf(std::move(kdf)) {}

    const QString& getKdf() const { return m_kdf; }

    bool operator==(const KdfParams&) const = default;

private:
    QString m_kdf;
};

} // namespace ruv_keystore
