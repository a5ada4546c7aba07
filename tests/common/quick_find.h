#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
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

inline bool waitFor(QQuickWindow* window, const QString& name, int ms = waitDeadlineMs())
{
    return waitUntil([&] { return find(window, name) != nullptr; }, ms);
}

inline bool waitGone(QQuickWindow* window, const QString& name, int ms = waitDeadlineMs())
{
    return waitUntil([&] { return find(window, name) == nullptr; }, ms);
}

// A left click at the item's centre.
inline bool click(QQuickWindow* window, const QString& name, const QString& scope = {})
{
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
        QTest::qWait(300);
        window->grabWindow().save(QDir(folder).filePath(
            name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
    }
    QGuiApplication::setPalette(QPalette(Qt::white));
    QTest::qWait(100);
}

} // namespace quick_find
