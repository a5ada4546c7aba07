#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include "common/event_wait.h"

// Finding and tapping items of a real window by objectName, for interaction
// tests of the screens.
namespace quick_find {

inline QList<QQuickItem*> allItems(QQuickItem* root)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems())
        found << child << allItems(child);
    return found;
}

// The first visible item with this objectName at or below `root` (depth first),
// or null.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The visible item with this objectName (inside the visible item named `scope`
// when one is given), or null.
inline QQuickItem* find(QQuickWindow* window, const QString& name, const QString& scope = {})
{
    QQuickItem* root = window->contentItem();
    if (!scope.isEmpty()) {
        root = find(window, scope);
        if (!root)
            return nullptr;
    }
    for (QQuickItem* item : allItems(root))
        if (item->objectName() == name && item->isVisible())
            return item;
    return nullptr;
}

namespace detail {

inline bool inherits(const QObject* object, const char* className)
{
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass())
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    return false;
}

// Whether this object is in the middle of a transition: a StackView pushing or
// popping, a popup or drawer opening or closing (visible but not yet, or no
// longer, opened), or the overlay's mask or toast fading.
inline bool moving(QObject* object)
{
    if (inherits(object, "QQuickStackView"))
        return object->property("busy").toBool();
    if (inherits(object, "QQuickPopup"))
        return object->property("visible").toBool() != object->property("opened").toBool();
    if (object->objectName() == QLatin1String("overlayMask") ||
        object->objectName() == QLatin1String("overlayToast")) {
        const qreal opacity = object->property("opacity").toReal();
        return opacity != 0 && opacity != 1;
    }
    return false;
}

// Calls `visit` for the window's objects until it says stop: their children and
// (for items) their child items. Popups hang off the items that made them; their
// content and the overlay's layers are child items of the window's overlay.
inline bool visitAll(QObject* object, QSet<QObject*>& seen, const std::function<bool(QObject*)>& visit)
{
    if (!object || seen.contains(object))
        return false;
    seen.insert(object);
    if (visit(object))
        return true;
    for (QObject* child : object->children())
        if (visitAll(child, seen, visit))
            return true;
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            if (visitAll(child, seen, visit))
                return true;
    return false;
}

inline bool visitAll(QQuickWindow* window, const std::function<bool(QObject*)>& visit)
{
    QSet<QObject*> seen;
    return visitAll(window, seen, visit) || visitAll(window->contentItem()->parentItem(), seen, visit);
}

} // namespace detail

// Whether the window is at rest: no page, sheet, dialog or overlay in a transition.
inline bool atRest(QQuickWindow* window)
{
    return !detail::visitAll(window, detail::moving);
}

// The popups (sheets, dialogs) the window shows now, opening and closing ones too.
inline QList<QPointer<QObject>> shownPopups(QQuickWindow* window)
{
    QList<QPointer<QObject>> shown;
    detail::visitAll(window, [&](QObject* object) {
        if (detail::inherits(object, "QQuickPopup") && object->property("visible").toBool())
            shown << object;
        return false;
    });
    return shown;
}

// Waits until the window has drawn a frame from now on (its items laid out for it).
inline bool waitFrame(QQuickWindow* window, int ms = waitDeadlineMs())
{
    bool swapped = false;
    const QMetaObject::Connection connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->update();
    const bool done = waitUntil([&] { return swapped; }, ms);
    QObject::disconnect(connection);
    return done;
}

// Waits until the window is at rest (see atRest) through a frame of its own. What
// was asked for before (a push, an opening sheet) starts its transition at once,
// so this does not return before it.
inline bool waitAtRest(QQuickWindow* window, int ms = waitDeadlineMs())
{
    QDeadlineTimer deadline(ms);
    while (waitUntil([&] { return atRest(window); }, int(deadline.remainingTime())) &&
           waitFrame(window, int(deadline.remainingTime())))
        if (atRest(window))
            return true;
    return false;
}

inline bool waitFor(QQuickWindow* window, const QString& name, int ms = waitDeadlineMs())
{
    return waitUntil([&] { return find(window, name) != nullptr; }, ms);
}

inline bool waitGone(QQuickWindow* window, const QString& name, int ms = waitDeadlineMs())
{
    return waitUntil([&] { return find(window, name) == nullptr; }, ms);
}

// Waits until the item (as `item` finds it now) is shown with its centre inside
// the window, in the same place before and after a frame (a list scrolled or a
// page moved to it has laid it out there), and the window is at rest.
inline bool waitInView(QQuickWindow* window, const std::function<QQuickItem*()>& item,
                       int ms = waitDeadlineMs())
{
    QDeadlineTimer deadline(ms);
    const auto centre = [&]() -> std::optional<QPointF> {
        QQuickItem* now = item();
        if (!now || !now->isVisible())
            return std::nullopt;
        return now->mapToScene(QPointF(now->width() / 2, now->height() / 2));
    };
    while (!deadline.hasExpired()) {
        const std::optional<QPointF> before = centre();
        if (!waitFrame(window, int(deadline.remainingTime())))
            return false;
        const std::optional<QPointF> after = centre();
        if (before && after && *before == *after && after->x() >= 0 && after->y() >= 0 &&
            after->x() < window->width() && after->y() < window->height() && atRest(window))
            return true;
    }
    return false;
}

inline bool waitInView(QQuickWindow* window, const QString& name, int ms = waitDeadlineMs())
{
    return waitInView(
        window, [&] { return find(window, name); }, ms);
}

// A left click at the item's centre, once it is in view (see waitInView).
inline bool click(QQuickWindow* window, const QString& name, const QString& scope = {})
{
    if (!find(window, name, scope) || !waitInView(window, [&] { return find(window, name, scope); }))
        return false;
    QQuickItem* item = find(window, name, scope);
    if (!item)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

// The application palette of the dark or the light theme.
inline void useTheme(bool dark)
{
    QGuiApplication::setPalette(QPalette(dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white)));
}

// Saves the window as it is to "<folder>/<name>.png"; an empty grab or a failed
// write fails the test.
inline void saveWindow(QQuickWindow* window, const QString& folder, const QString& name)
{
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// With PEXLO_SCREENSHOT_DIR set, saves "<name>_light.png" and "<name>_dark.png"
// of the window as it is; otherwise does nothing.
inline void shootBothThemes(QQuickWindow* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("PEXLO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    for (bool dark : {false, true}) {
        useTheme(dark);
        QCoreApplication::sendPostedEvents();
        waitAtRest(window);
        window->grabWindow().save(QDir(folder).filePath(
            name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
    }
    QGuiApplication::setPalette(QPalette(Qt::white));
    QCoreApplication::sendPostedEvents();
    waitAtRest(window);
}

} // namespace quick_find
