#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

class OverlayService;

// The deep-link receiver: the outermost element of the UI (MainMaterialApp.qml
// wraps the whole application in it). Every delivered link is run through the
// URL interceptor of the web-view handler; a failure shows the error overlay.
//
// How links reach it (window engine's thread only):
//   SchemeHandleableWidget::deliver(link);
// Links delivered before the receiver exists, or before an interceptor is
// installed, wait in its queue and are handed on in order once both are there.
class SchemeHandleableWidget : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DeepLinkReceiver)
    Q_PROPERTY(QStringList pendingLinks READ pendingLinks NOTIFY pendingLinksChanged)

public:
    // Takes a link and yields whether the caller must not load it itself; a
    // failure is an exception whose text is shown to the user.
    using UrlInterceptor = std::function<QCoro::Task<bool>(QString link)>;
    // Called when the receiver is set up, with the callback to hand links to
    // (the deep-link watch records it), and when it is removed.
    using SetUpHook = std::function<void(std::function<void(QString)> receiver)>;
    using RemovedHook = std::function<void()>;

    explicit SchemeHandleableWidget(QObject* parent = nullptr);
    ~SchemeHandleableWidget() override;

    // Hands a link to this engine's receiver (queued until it can be handled).
    static void deliver(const QString& link);
    // The web-view handler's URL interceptor, and the overlays where its failures
    // show (none: not shown), for this engine.
    static void setUrlInterceptor(UrlInterceptor interceptor, OverlayService* overlay);
    // The deep-link watch's hooks, for this engine.
    static void setHooks(SetUpHook onSetUp, RemovedHook onRemoved);
    // The receiver on screen, if any.
    static SchemeHandleableWidget* current();

    QStringList pendingLinks() const;

signals:
    void pendingLinksChanged();
    void linkHandled(const QString& link, bool intercepted);
    void linkFailed(const QString& link, const QString& error);

private:
    void drain();
    QCoro::Task<> handle(QString link);
    bool m_busy = false;
};
