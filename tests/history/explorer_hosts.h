#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "config/network_type.h"
#include "network/api_list.h"

// Points the explorer API of the two channels at the given hosts through the
// endpoint list (nothing else of the list is set).
inline void useExplorerHosts(const QString& mainNet, const QString& testNet)
{
    const QJsonObject asset{
        {"ruvelant", QJsonObject{{"scanApiMainNet", mainNet}, {"scanApiTestNet", testNet}}}};
    loadApiListFromJson(QJsonDocument(asset).toJson(), Network::MAIN_NET);
}
