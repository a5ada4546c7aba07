#pragma once

#include <QPluginLoader>
#include <QString>

// Libraries installed with the program and loaded only when first needed, through
// QPluginLoader (the camera scanner, the barcode reader, the drive's sign-in, the
// secure storage): what they link is then neither mapped nor relocated at a start
// that does not use them.
namespace LoadedLibrary {

// Where such a library is looked for: beside the program or library this code is
// part of (the build tree), or in the installed program's library folder.
QString path(const QString& fileName);
// Loads `loader`'s library for the rest of the program (never unloaded) and gives
// its object, which then belongs to the application's thread whichever thread
// asked; null when it cannot be loaded (the reason is logged, as `what`).
QObject* loadForever(QPluginLoader& loader, const QString& what);

// The object of the library `fileName` that offers `Interface`, loaded on the
// first call from any thread and kept; null when it cannot be loaded (the reason
// is logged once, as `what`). One library per interface.
template <class Interface> Interface* instance(const char* fileName, const char* what)
{
    static Interface* const loaded = [&] {
        // The loader lives as long as the program, not on the heap.
        static QPluginLoader loader(path(QString::fromLatin1(fileName)));
        return qobject_cast<Interface*>(loadForever(loader, QString::fromLatin1(what)));
    }();
    return loaded;
}

} // namespace LoadedLibrary
