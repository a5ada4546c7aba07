#pragma once

#include <QByteArray>
#include <QString>

// Small byte helpers shared by the keystore code: wiping secrets, copying them
// into buffers of their own, comparing MACs and reading keystore hex.
namespace ruv_keystore {

// Overwrites the array's buffer with zeros and empties it. The buffer is wiped in
// place, so every copy that still shares it sees zeros: call it only on arrays
// whose copies all belong to the caller.
void wipeBytes(QByteArray& bytes);

// Wipes the array when the scope ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(QByteArray& bytes) : m_bytes(bytes) {}
    ~WipeOnExit() { wipeBytes(m_bytes); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    QByteArray& m_bytes;
};

// A copy in a buffer of its own, so that wiping it never touches the original.
QByteArray detachedCopy(const QByteArray& bytes);

// Constant-time equality of two byte strings (length first).
bool sameBytes(const QByteArray& a, const QByteArray& b);

// Hex of keystore JSON: blanks are skipped, both letter cases are read and an odd
// number of digits reads as if a "0" stood in front. Any other character throws
// ruv_web3::FormatException "Non-hex character detected in " + the text.
QByteArray keystoreHexDecode(const QString& text);

// The same reading for a secret held as hex (a record key, a session token): the
// error names `label` instead of repeating the secret.
QByteArray secretHexDecode(const QString& text, const QString& label);

// Two lowercase digits per byte, no "0x".
QString keystoreHexEncode(const QByteArray& bytes);

} // namespace ruv_keystore
