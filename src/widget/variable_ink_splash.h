#pragma once

#include <optional>

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// The touch ripple of the application's ink controls (InkWell.qml): a growing
// circle whose growth while the touch is not yet confirmed takes a process-wide
// duration instead of a fixed second. The application sets 150 ms.
//
// A ripple is a child item that fills its ink control (the reference box). It
// starts growing when made (start()), grows on at one logical pixel per
// millisecond once the touch becomes a tap (confirm()), fades over 200 ms after
// confirm() or cancel(), and then deletes itself.
class VariableInkSplash : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF position READ position WRITE setPosition NOTIFY geometryChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool containedInkWell READ containedInkWell WRITE setContainedInkWell NOTIFY geometryChanged)
    // A fixed radius; negative (the default) lets the rule below decide.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY geometryChanged)
    Q_PROPERTY(qreal borderRadius READ borderRadius WRITE setBorderRadius NOTIFY geometryChanged)
    Q_PROPERTY(qreal currentRadius READ currentRadius NOTIFY progressChanged)
    Q_PROPERTY(qreal targetRadius READ targetRadius NOTIFY geometryChanged)

public:
    static constexpr int kDefaultSplashDurationMs = 1000;
    static constexpr int kFadeDurationMs = 200;
    static constexpr qreal kUncontainedRadius = 35;

    // Sets the unconfirmed-growth duration for ripples made from now on.
    static void overrideSplashFactory(int durationMs);
    // overrideSplashFactory(150).
    static void androidSplashFactory();
    // The duration in force: 1 s until one is set.
    static int splashDurationMs();
    static void resetSplashDuration();

    // The radius a ripple grows to: the given one; else, contained, the greatest
    // distance from the touch to a corner of the box, rounded up; else 35.
    static qreal targetRadiusFor(const QSizeF& box, const QPointF& position, bool contained,
                                 std::optional<qreal> radius = std::nullopt);
    // Growth duration once confirmed: floor(target radius) ms.
    static int confirmedDurationMs(qreal targetRadius);

    explicit VariableInkSplash(QQuickItem* parent = nullptr);

    Q_INVOKABLE void start();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    void paint(QPainter* painter) override;

    QPointF position() const { return m_position; }
    void setPosition(const QPointF& position);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool containedInkWell() const { return m_contained; }
    void setContainedInkWell(bool contained);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal borderRadius() const { return m_borderRadius; }
    void setBorderRadius(qreal radius);
    qreal targetRadius() const;
    qreal currentRadius() const { return m_progress * m_target; }
    // 0 to 1: how far the circle has grown.
    qreal progress() const { return m_progress; }
    int radiusDurationMs() const { return m_radiusDurationMs; }
    bool fading() const { return m_fade.state() == QAbstractAnimation::Running; }

signals:
    void geometryChanged();
    void colorChanged();
    void progressChanged();
    void finished();

private:
    void runRadius(int durationMs);

    QPointF m_position;
    QColor m_color;
    bool m_contained = false;
    qreal m_radius = -1;
    qreal m_borderRadius = 0;
    qreal m_target = 0;
    qreal m_progress = 0;
    qreal m_alpha = 0;
    int m_radiusDurationMs = 0;
    bool m_fadeStarted = false;
    QVariantAnimation m_grow;
    QVariantAnimation m_fade;
};
