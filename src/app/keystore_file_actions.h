#pragma once

#include <QObject>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

// QML's door to the keystore file flows (settings, intro): the singleton
// "KeystoreFiles" of the module "Pexlo.Shell", one per engine.
class KeystoreFileActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KeystoreFiles)
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    bool running() const { return m_running; }

    // Imports a keystore file picked by the user; `importFinished` tells whether
    // keystores were written (or were all present).
    Q_INVOKABLE void importKeystore() { runImport(); }
    // Exports every keystore under a new password; `exportFinished` gives the
    // written file's path ("" when nothing was written).
    Q_INVOKABLE void exportKeystores() { runExport(); }

signals:
    void runningChanged();
    void importFinished(bool imported);
    void exportFinished(const QString& path);

private:
    QCoro::Task<> runImport();
    QCoro::Task<> runExport();
    bool begin();
    void end();

    bool m_running = false;
};
