#pragma once

#include <QPluginLoader>
#include <QString>

// Libraries installed with the program and loaded only when first needed, through
// QPluginLoader (the camera scanner, the barcode reader, the drive's sign-in, the
// secure storage): what they link is then neither mapped nor relocated at a start
// that does not use them.
namespace LoadedLibrary {

// Where such a library is looked for: the private folder lib/pexlo/ of the
// installation, found from the program's folder (bin/); the build tree has the same
// shape for the program and libApp.so.
// Empty when the program's own file cannot be told.
QString path(const QString& fileName);
// The file of the program or library that holds `code`, in full (empty if none
// does), whatever name the program was started with.
QString fileOf(const void* code);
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
