#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QQmlEngine>

// A set of services that one QML engine owns (the screens' ScreenServices, the
// widgets' WidgetServices): made on first use as a child of the engine, filled by
// the application's composition root or by a test, and read by the view models
// that the engine makes. `Set` derives from this, declares Q_OBJECT (the engine
// holds one child of each set, told apart by type) and makes this its friend.
template <typename Set> class EngineServices : public QObject {
public:
    // The engine's set, made on first use and owned by the engine.
    static Set& of(QQmlEngine& engine)
    {
        if (auto* services = engine.findChild<Set*>(QString(), Qt::FindDirectChildrenOnly))
            return *services;
        return *new Set(engine);
    }
    // The set of the engine that made `object`; null when QML did not make it or
    // its engine has none.
    static const Set* forObject(const QObject* object)
    {
        QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
        return engine ? engine->findChild<Set*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }
    // The services that the engine of `object` makes with its `part`, or
    // nothing when it has none.
    template <typename Services>
    static std::optional<Services> make(const QObject* object, std::function<Services()> Set::*part)
    {
        const Set* services = forObject(object);
        if (!services || !(services->*part))
            return std::nullopt;
        return (services->*part)();
    }
    // The object that the engine of `object` holds in `part`; null when QML did
    // not make `object` or its engine has none.
    template <typename T> static T* objectOf(const QObject* object, T* Set::*part)
    {
        const Set* services = forObject(object);
        return services ? services->*part : nullptr;
    }

protected:
    explicit EngineServices(QQmlEngine& engine) : QObject(&engine) {}
};
