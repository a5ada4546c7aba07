#pragma once

#include <memory>

#include <QDir>
#include <QFile>
#include <QString>

#include "database/personalize_db.h"

// A personalize database of the main network in `folder` whose file is no
// database at all (8 KiB of one letter): every statement on it fails as damaged.
inline std::shared_ptr<PersonalizeDb> personalizeDbOverGarbage(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("Network.MAIN_NET_pdb.db")));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(8192, 'x'));
    return std::make_shared<PersonalizeDb>(Network::MAIN_NET, folder);
}
