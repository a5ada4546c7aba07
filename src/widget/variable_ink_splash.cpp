/*
 * Draws one touch ripple as a circle driven by two animations: m_grow moves m_progress towards 1,
 * m_fade moves m_alpha to 0, and paint() reads both. start() must come first, since it fixes the
 * target radius and the opacity the fade begins from. confirm() retimes the growth and begins the
 * fade, while cancel() only begins the fade. The end of the fade, not of the growth, stops the
 * ripple and schedules its deletion.
 */
#include "widget/variable_ink_splash.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace {
// Held per thread: a duration set on one thread leaves the others on the default.
thread_local std::optional<int> t_splashDuration;
}

void VariableInkSplash::overrideSplashFactory(int durationMs)
{
    t_splashDuration = durationMs;
}
void VariableInkSplash::androidSplashFactory()
{
    overrideSplashFactory(150);
}
int VariableInkSplash::splashDurationMs()
{
    return t_splashDuration.value_or(kDefaultSplashDurationMs);
}
void VariableInkSplash::resetSplashDuration()
{
    t_splashDuration.reset();
}

qreal VariableInkSplash::targetRadiusFor(const QSizeF& box, const QPointF& position, bool contained,
                                         std::optional<qreal> radius)
{
    if (radius)
        return *radius;
    if (!contained)
        return kUncontainedRadius;
    const QPointF corners[] = {{0, 0}, {box.width(), 0}, {0, box.height()}, {box.width(), box.height()}};
    // The circle has to reach the farthest corner to cover the box: in a 100 by 40 box touched at
    // (30, 20) that is 70 across and 20 up, 72.8, so 73.
    qreal longest = 0;
    for (const QPointF& corner : corners)
        longest = std::max(longest, std::hypot(corner.x() - position.x(), corner.y() - position.y()));
    return std::ceil(longest);
}

int VariableInkSplash::confirmedDurationMs(qreal targetRadius)
{
    return int(std::floor(targetRadius / 1.0));
}

VariableInkSplash::VariableInkSplash(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        emit progressChanged();
        update();
    });
    m_fade.setDuration(kFadeDurationMs);
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_alpha = value.toReal();
        update();
    });
    // Growth may still be running here, so it stops before listeners hear finished();
    // deleteLater() keeps the item alive until they have returned.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        m_grow.stop();
        emit finished();
        deleteLater();
    });
}

qreal VariableInkSplash::targetRadius() const
{
    const QSizeF box = parentItem() ? parentItem()->size() : size();
    return targetRadiusFor(box, m_position, m_contained,
                           m_radius >= 0 ? std::optional<qreal>(m_radius) : std::nullopt);
}

void VariableInkSplash::runRadius(int durationMs)
{
    m_radiusDurationMs = durationMs;
    m_grow.stop();
    // Growing on from the present size keeps a retimed circle from jumping. At progress 0.4 with a
    // target of 100, confirm() leaves 60 ms for the last 60 pixels.
    m_grow.setStartValue(m_progress);
    // What is left of the growth takes its share of the duration.
    m_grow.setDuration(qMax(0, int(std::lround((1.0 - m_progress) * durationMs))));
    if (m_grow.duration() == 0) {
        m_progress = 1.0;
        emit progressChanged();
        update();
        return;
    }
    m_grow.start();
}

void VariableInkSplash::start()
{
    // Taken once: a position, radius or box changed later does not alter the size this circle
    // grows to.
    m_target = targetRadius();
    m_alpha = m_color.alphaF();
    m_fade.setStartValue(m_alpha);
    runRadius(splashDurationMs());
}

void VariableInkSplash::confirm()
{
    runRadius(confirmedDurationMs(m_target));
    cancel();
}

void VariableInkSplash::cancel()
{
    // A confirm() after cancel() still retimes the growth but leaves the fade as it is.
    if (m_fadeStarted)
        return;
    m_fadeStarted = true;
    m_fade.start();
}

void VariableInkSplash::paint(QPainter* painter)
{
    if (m_alpha <= 0)
        return;
    QColor color = m_color;
    // m_alpha replaces the colour's own alpha, so a colour set after start() changes the hue but
    // not the opacity.
    color.setAlphaF(m_alpha);
    QPointF centre = m_position;
    if (!m_contained) {
        const QPointF boxCentre(width() / 2, height() / 2);
        // The centre drifts from the touch to the middle of the item, arriving as growth
        // completes.
        centre = m_position + (boxCentre - m_position) * m_progress;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_contained) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, width(), height()), m_borderRadius, m_borderRadius);
        painter->setClipPath(clip);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    const qreal r = currentRadius();
    painter->drawEllipse(centre, r, r);
}

void VariableInkSplash::setPosition(const QPointF& position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit geometryChanged();
}

void VariableInkSplash::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
}

void VariableInkSplash::setContainedInkWell(bool contained)
{
    if (contained == m_contained)
        return;
    m_contained = contained;
    emit geometryChanged();
}

void VariableInkSplash::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit geometryChanged();
}

void VariableInkSplash::setBorderRadius(qreal radius)
{
    if (radius == m_borderRadius)
        return;
    m_borderRadius = radius;
    emit geometryChanged();
}
