#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include "widget/lifecycle_state.h"

// The widgets' own headers include this one; it names their services only, so
// that no widget folder and this one include each other.
class QQmlEngine;
struct PasswordSheetServices;
struct WalletSheetServices;

// What the shared widgets that QML creates (the sheets) work with, one set per
// QML engine: the widgets' counterpart of the screens' ScreenServices. The
// application's composition root fills it before the engine loads the window; a
// test fills it with fakes, and the root then leaves what the test set. A
// widget's view model takes its part when the engine begins it
// (QQmlParserStatus::classBegin); one made in C++ is handed its services through
// its constructor instead.
class WidgetServices : public QObject {
    Q_OBJECT
public:
    // The engine's set, made on first use and owned by the engine.
    static WidgetServices& of(QQmlEngine& engine);
    // The set of the engine that made `object`; null when QML did not make it or
    // its engine has none.
    static const WidgetServices* forObject(const QObject* object);
    // The services that the engine of `object` makes with its `part`, or
    // nothing when it has none.
    template <typename Services>
    static std::optional<Services> make(const QObject* object,
                                        std::function<Services()> WidgetServices::*part)
    {
        const WidgetServices* services = forObject(object);
        if (!services || !(services->*part))
            return std::nullopt;
        return (services->*part)();
    }

    std::function<PasswordSheetServices()> passwordSheet;
    std::function<WalletSheetServices()> walletSheets;
    // Every screen's life: the coin-list reload and the window's overlays.
    std::function<LifecycleState::Services()> lifecycle;

private:
    explicit WidgetServices(QQmlEngine& engine);
};
