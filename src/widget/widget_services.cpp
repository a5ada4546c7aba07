/*
 * Keeps one set of services per QML engine as its direct child, so that the set is found by type
 * and destroyed with the engine.
 */
#include "widget/widget_services.h"

#include <QQmlEngine>

WidgetServices::WidgetServices(QQmlEngine& engine) : QObject(&engine) {}

WidgetServices& WidgetServices::of(QQmlEngine& engine)
{
    if (auto* services = engine.findChild<WidgetServices*>(QString(), Qt::FindDirectChildrenOnly))
        return *services;
    return *new WidgetServices(engine);
}

// Unlike of, this creates nothing: a null object, or one without an engine, gives null.
const WidgetServices* WidgetServices::forObject(const QObject* object)
{
    QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    return engine ? engine->findChild<WidgetServices*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
