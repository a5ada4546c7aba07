#pragma once

#include <functional>

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

class OverlayService;

// What the deep-link receiver works with, one set per engine (WidgetServices,
// widget/widget_services.h).
struct DeepLinkServices {
    // Takes a link and yields whether the caller must not load it itself; a
    // failure is an exception whose text is shown to the user. Unset, links wait.
    std::function<QCoro::Task<bool>(QString link)> interceptor;
    // Where the interceptor's failures show; unset, they are not shown.
    OverlayService* overlay = nullptr;
    // Called when the receiver is set up, with the callback to hand links to
    // (the deep-link watch records it), and when it is removed.
    std::function<void(std::function<void(QString)> receiver)> onSetUp;
    std::function<void()> onRemoved;
};

// The deep-link receiver: the outermost element of the UI (MainMaterialApp.qml
// wraps the whole application in it). Every delivered link is run through the
// URL interceptor of the web-view handler; a failure shows the error overlay.
// A receiver that QML makes takes its engine's services when the engine begins
// it; one made in C++ is handed them.
//
// How links reach it (window engine's thread only):
//   SchemeHandleableWidget::deliver(link);
// Links delivered before the receiver exists, or while it has no interceptor,
// wait in its queue and are handed on in order by the first receiver that has one.
// At most LocalStoreDb::maxPendingLinks wait; newer ones are refused, and the
// receiver tells the user ("links_refused_too_many").
class SchemeHandleableWidget : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(DeepLinkReceiver)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList pendingLinks READ pendingLinks NOTIFY pendingLinksChanged)

public:
    explicit SchemeHandleableWidget(QObject* parent = nullptr);
    explicit SchemeHandleableWidget(DeepLinkServices services, QObject* parent = nullptr);
    ~SchemeHandleableWidget() override;

    // Takes the services of the engine that made it.
    void classBegin() override;
    void componentComplete() override {}

    // Hands a link to this engine's receiver (queued until it can be handled), or
    // refuses it when the queue is full.
    static void deliver(const QString& link);
    // Links refused on their way here: the receiver tells the user once it exists.
    static void refuse(int count);
    // The receiver on screen, if any.
    static SchemeHandleableWidget* current();

    QStringList pendingLinks() const;

signals:
    void pendingLinksChanged();
    void linkHandled(const QString& link, bool intercepted);
    void linkFailed(const QString& link, const QString& error);
    // Links were refused (`count` since the last notice); the notice is shown.
    void linksRefused(int count);

private:
    void begin();
    void drain();
    void tellRefused();
    QCoro::Task<> handle(QString link);
    DeepLinkServices m_services;
    bool m_busy = false;
    bool m_telling = false;
};
