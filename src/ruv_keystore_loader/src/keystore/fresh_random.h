#pragma once

#include <QByteArray>

namespace ruv_keystore {

// bits / 8 bytes from the system's secure random source, for new IVs and salts.
QByteArray freshRandom(int bits);

} // namespace ruv_keystore
