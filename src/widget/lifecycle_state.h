#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QQmlParserStatus>
#include <QSizeF>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

class OverlayService;

// The base of a screen's life, placed inside the screen's QML:
//
//   LifecycleState { id: lifecycle; screenType: "Splash"
//                    viewWidth: root.width; viewHeight: root.height }
//
// It logs when the screen opens and closes and when the application changes
// state, reloads the coin list when the application comes back to the
// foreground (and, on desktops, when the screen opens), decides between portrait
// and landscape layout (`landscape`), and dismisses a loading overlay that is
// still showing when the screen closes. A screen adds to `onResume` by handling
// `resumed()`, which comes after the base reload has started.
class LifecycleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString screenType READ screenType WRITE setScreenType NOTIFY screenTypeChanged)
    Q_PROPERTY(qreal applyingLandscapeWidth READ applyingLandscapeWidth WRITE setApplyingLandscapeWidth NOTIFY
                   layoutChanged)
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool landscape READ landscape NOTIFY landscapeChanged)

public:
    enum class Orientation { Portrait, Landscape };
    static constexpr qreal kDefaultLandscapeWidth = 480;

    using Reloader = std::function<QCoro::Task<>()>;
    // What every screen's life works with, one per engine (WidgetServices,
    // widget/widget_services.h).
    struct Services {
        // The reload that opening and resuming start: the coin-list update of the
        // synchronisation jobs; unset, reloading does nothing.
        Reloader reloadCoinList;
        // The window's overlays, whose loading overlay a closing screen dismisses;
        // unset, nothing is dismissed.
        OverlayService* overlay = nullptr;
    };

    // Landscape when the view is at least `applyingLandscapeWidth` wide and its
    // width ÷ height is at least 0.75; false when either value is not a number.
    static bool needLandscapeLayout(qreal width, qreal height, qreal applyingLandscapeWidth);

    explicit LifecycleState(QObject* parent = nullptr);
    ~LifecycleState() override;

    // Takes the services of the engine that made it.
    void classBegin() override;
    void componentComplete() override;

    QString screenType() const { return m_screenType; }
    void setScreenType(const QString& type);
    qreal applyingLandscapeWidth() const { return m_landscapeWidth; }
    void setApplyingLandscapeWidth(qreal width);
    qreal viewWidth() const { return m_width; }
    void setViewWidth(qreal width);
    qreal viewHeight() const { return m_height; }
    void setViewHeight(qreal height);
    bool landscape() const { return m_landscape; }

    // The application came back to the foreground: the base reloads the coin
    // list, then `resumed()` lets the screen add its own update.
    void onResume();
    // An application state change, named as "resumed", "inactive", "paused" or
    // "detached".
    void didChangeAppLifecycleState(const QString& state);

signals:
    void screenTypeChanged();
    void layoutChanged();
    void landscapeChanged();
    void resumed();

private:
    void reloadData();
    void updateLayout();

    QString m_screenType;
    qreal m_landscapeWidth = kDefaultLandscapeWidth;
    qreal m_width = 0;
    qreal m_height = 0;
    bool m_landscape = false;
    Services m_services;
    bool m_complete = false;
    std::optional<Orientation> m_lastOrientation;
};
