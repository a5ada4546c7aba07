/*
 * Reads the keystore table and parses each row's JSON body into a keystore; one body that fails to
 * parse ends the whole read with an exception.
 */
#include "widget/wallet_sheets/wallet_sheet_services.h"

#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>

#include "database/services_db.h"

ruv_keystore::Keystore keystoreFromBody(const QString& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("keystore body is not a JSON object.");
    return ruv_keystore::Keystore::fromJson(document.object());
}

// db is held by reference across the co_await, so it must outlive the task.
QCoro::Task<QList<ruv_keystore::Keystore>> readKeystoreList(ServicesDb& db)
{
    QList<ruv_keystore::Keystore> keystores;
    for (const KeystoreData& row : co_await db.allKeystoreList().get())
        keystores.append(keystoreFromBody(row.body));
    co_return keystores;
}
