#pragma once

#include <functional>

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The standard desktop-application interface on the session bus
// ("org.freedesktop.Application" at the object path made from the application
// id), through which the desktop hands links to the running wallet: a caller can
// only ask to show the window or to open links, and every link goes through the
// same checks as a link on the command line.
class DesktopApplicationBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    struct Handlers {
        std::function<void()> activate;
        std::function<void(const QStringList& links)> open;
    };

    explicit DesktopApplicationBus(Handlers handlers, QObject* parent = nullptr);
    ~DesktopApplicationBus() override;

    // "/" + the application id with its dots as slashes ("com.pexlo.wallet" ->
    // "/com/pexlo/wallet").
    static QString objectPath(const QString& applicationId);

    // Exports the interface and claims the application id as a name on the session
    // bus. False, leaving nothing exported, when there is no session bus or another
    // process owns the name already.
    bool claim(const QString& applicationId);

public slots:
    // Shows and raises the window.
    void Activate(const QVariantMap& platformData);
    // Takes each link in the order given.
    void Open(const QStringList& uris, const QVariantMap& platformData);
    // The wallet offers no actions: answered with a "not supported" error.
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

private:
    Handlers m_handlers;
    QString m_serviceName;
    QString m_path;
};
