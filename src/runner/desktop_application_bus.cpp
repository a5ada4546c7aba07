/*
 * Puts the application on the session bus and passes incoming requests to the two handlers.
 * claim() exports the object and then takes the name; the destructor gives both back, using the
 * name and path that claim() stored. Until a claim succeeds, those two stay empty.
 */
#include "runner/desktop_application_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

DesktopApplicationBus::DesktopApplicationBus(Handlers handlers, QObject* parent)
    : QObject(parent), m_handlers(std::move(handlers))
{
}

DesktopApplicationBus::~DesktopApplicationBus()
{
    // An empty name means claim() never succeeded, so there is nothing to give back.
    if (m_serviceName.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(m_path);
    bus.unregisterService(m_serviceName);
}

QString DesktopApplicationBus::objectPath(const QString& applicationId)
{
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    // D-Bus object paths do not allow a dash: "org.my-app" becomes "/org/my_app".
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

bool DesktopApplicationBus::claim(const QString& applicationId)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString path = objectPath(applicationId);
    // The object is exported before the name is taken, so a caller that sees the name already
    // finds the object behind it.
    if (!bus.registerObject(path, this, QDBusConnection::ExportAllSlots))
        return false;
    // Never queue for the name or take it over: a second start is handed over by
    // the single-instance guard, not by the bus.
    const auto reply =
        bus.interface()->registerService(applicationId, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // The reply is invalid on a bus error and has another value when the name is taken; either way
    // the export is undone.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(path);
        return false;
    }
    m_serviceName = applicationId;
    m_path = path;
    return true;
}

void DesktopApplicationBus::Activate(const QVariantMap&)
{
    if (m_handlers.activate)
        m_handlers.activate();
}

void DesktopApplicationBus::Open(const QStringList& uris, const QVariantMap&)
{
    // Links are handed over before the window is raised. An empty handler is skipped.
    if (m_handlers.open)
        m_handlers.open(uris);
    if (m_handlers.activate)
        m_handlers.activate();
}

void DesktopApplicationBus::ActivateAction(const QString&, const QVariantList&, const QVariantMap&)
{
    // A direct C++ call has no D-Bus message to answer.
    if (calledFromDBus())
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("Pexlo has no application actions."));
}
