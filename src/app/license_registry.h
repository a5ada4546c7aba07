#pragma once

#include <QList>
#include <QString>

// Licences of bundled components, shown by the licence page. A licence's text is
// read from its asset when the page asks for it.
namespace LicenseRegistry {

struct Entry {
    QString package;
    QString assetPath; // under qrc:/
};

void addLicense(const QString& package, const QString& assetPath);
QList<Entry> licenses();
// The licence text, or an empty text when the asset is missing.
QString licenseText(const Entry& entry);

} // namespace LicenseRegistry
