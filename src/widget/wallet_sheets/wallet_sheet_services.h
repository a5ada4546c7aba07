#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_keystore_loader/src/keystore/keystore.h"

class OverlayService;
class PersonalizeDb;
class ServicesDb;

// What the wallet's sheets read and write: the keystore table, the address book,
// and whether the configured network is MAIN_NET (Bitcoin addresses).
struct WalletSheetServices {
    std::shared_ptr<ServicesDb> servicesDb;
    std::shared_ptr<PersonalizeDb> personalizeDb;
    // The window's overlays, where the sheets open.
    OverlayService* overlay = nullptr;
    bool mainnet = true;
    // Whether the camera QR scanner can run (a camera exists); absent: never.
    std::function<bool()> cameraAvailable;
};

// A keystore row's body as a keystore; throws when it is no keystore JSON object.
ruv_keystore::Keystore keystoreFromBody(const QString& body);
// Every keystore of the table in priority order, read once.
QCoro::Task<QList<ruv_keystore::Keystore>> readKeystoreList(ServicesDb& db);
