#pragma once

#include <functional>

#include <QObject>

#include "widget/lifecycle_state.h"

class QQmlEngine;

// What the widgets that QML creates work with, one set per QML engine: the
// widget layer's counterpart of the screens' set. The application's composition
// root fills it before the engine loads the window; a test fills it with fakes
// first, and the root then leaves what the test set. A widget takes its part
// when the engine begins it (QQmlParserStatus::classBegin).
class WidgetServices : public QObject {
    Q_OBJECT
public:
    // The engine's set, made on first use and owned by the engine.
    static WidgetServices& of(QQmlEngine& engine);
    // The set of the engine that made `object`; null when QML did not make it or
    // its engine has none.
    static const WidgetServices* forObject(const QObject* object);

    // Every screen's life: the coin-list reload and the window's overlays.
    std::function<LifecycleState::Services()> lifecycle;

private:
    explicit WidgetServices(QQmlEngine& engine);
};
