#include <gtest/gtest.h>

#include <memory>

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include "common/event_wait.h"
#include "widget/vector_image/vector_image_provider.h"

namespace {

// Whether any pixel of the picture is drawn (not fully transparent).
bool drawsSomething(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(VectorImageProvider, DrawsTheFolderPictureAtTheSizeAsked)
{
    VectorImageProvider provider;
    // The splash logo is square; the intro picture too.
    const struct {
        const char* id;
        QSize requested;
        QSize expected;
    } cases[] = {
        {"vector_splash_logo_light.svg", QSize(200, 200), QSize(200, 200)},
        {"vector_splash_logo_dark.svg", QSize(400, 400), QSize(400, 400)},
        {"vector_intro_page_01.svg", QSize(220, 0), QSize(220, 220)},
        {"vector_intro_page_01_dark.svg", QSize(0, 64), QSize(64, 64)},
        // Proportions are kept inside a box of another shape.
        {"vector_splash_logo_light.svg", QSize(300, 100), QSize(100, 100)},
    };
    for (const auto& c : cases) {
        QSize size;
        const QImage image = provider.requestImage(QString::fromLatin1(c.id), &size, c.requested);
        EXPECT_EQ(image.size(), c.expected) << c.id;
        EXPECT_EQ(size, c.expected) << c.id;
        EXPECT_TRUE(drawsSomething(image)) << c.id;
    }
    // With no size asked, the picture's own.
    QSize size;
    EXPECT_FALSE(provider.requestImage(QStringLiteral("vector_ruv_icon_grey.svg"), &size, QSize()).isNull());
    EXPECT_FALSE(size.isEmpty());
}

TEST(VectorImageProvider, NamesNothingOutsideTheFolder)
{
    VectorImageProvider provider;
    for (const char* id :
         {"", "missing.svg", "../fonts/SpoqaHanSansNeo-Bold.otf", "../vector/vector_ruv_icon_grey.svg",
          "sub/vector_ruv_icon_grey.svg", "vector_ruv_icon_grey.png", "..svg", "/etc/passwd"}) {
        QSize size(1, 1);
        EXPECT_TRUE(provider.requestImage(QString::fromLatin1(id), &size, QSize(10, 10)).isNull()) << id;
        EXPECT_FALSE(size.isValid()) << id;
    }
}

// An Image in QML reaches the provider through the shell's engine set-up.
TEST(VectorImageProvider, ServesQmlImages)
{
    QQmlEngine engine;
    VectorImageProvider::installOn(&engine);
    VectorImageProvider::installOn(&engine); // a second call keeps the first
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\n"
        "Image { sourceSize: Qt.size(50, 50); source: \"image://vector/vector_splash_logo_light.svg\" }",
        QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_TRUE(image) << component.errorString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return image->property("status").toInt() == 1; })); // Image.Ready
    EXPECT_EQ(image->property("implicitWidth").toReal(), 50);
}

} // namespace
