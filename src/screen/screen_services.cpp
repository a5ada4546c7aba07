/*
 * Finds or makes the ScreenServices kept as a direct child of a QML engine, which destroys it: of
 * creates a missing one, while forObject returns null instead.
 */
#include "screen/screen_services.h"

#include <QQmlEngine>

ScreenServices::ScreenServices(QQmlEngine& engine) : QObject(&engine) {}

ScreenServices& ScreenServices::of(QQmlEngine& engine)
{
    if (auto* services = engine.findChild<ScreenServices*>(QString(), Qt::FindDirectChildrenOnly))
        return *services;
    return *new ScreenServices(engine);
}

const ScreenServices* ScreenServices::forObject(const QObject* object)
{
    QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    return engine ? engine->findChild<ScreenServices*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
