#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "flows/file_pick_context.h"

class DownloadCache;
class OverlayService;

// What the PDF page needs of the window: toasts and starting the system's opener.
class PdfViewContext {
public:
    // Toasts go to `overlay`; without one they are only logged.
    explicit PdfViewContext(OverlayService* overlay = nullptr) : m_overlay(overlay) {}
    virtual ~PdfViewContext() = default;
    // A plain toast of the notice's text.
    virtual void showToast(OverlayNotice notice, int durationMs);
    // Started without waiting; a failure to start is not shown.
    virtual void startProgram(const QString& program, const QStringList& arguments);

private:
    QPointer<OverlayService> m_overlay;
};

// The PDF page: a document given by a URI, titled `title` (default: the
// translation of "no_name"). On this desktop a document behind an "http" or
// "https" URI is fetched through the download cache (a stored copy is reused) and
// handed to the system's opener ("xdg-open"), and the page closes; any other URI
// shows "not_supported" and closes the page; a failed download shows
// "unknown_error" and closes it. Until then the page shows "now_loading" under
// its title bar.
//
// PdfViewWidget.qml (qrc:/qml/widget/pdf_viewer/) is the page; it makes this
// model from its `uri` and `title` and starts it when it opens.
class PdfViewWidget : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PdfViewModel)
    Q_PROPERTY(QUrl uri READ uri WRITE setUri NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    // A single space while no document is shown.
    Q_PROPERTY(QString pageIndicator READ pageIndicator CONSTANT)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closeRequested)

public:
    static inline const QUrl kPageQml{QStringLiteral("qrc:/qml/widget/pdf_viewer/PdfViewWidget.qml")};
    static constexpr int kToastMs = 1000;

    // Without a context the overlays of the page's engine and QProcess serve;
    // without a cache, the application's download cache. Both must outlive the page.
    explicit PdfViewWidget(QObject* parent = nullptr);
    PdfViewWidget(QUrl uri, QString title, PdfViewContext* context = nullptr, DownloadCache* cache = nullptr,
                  QObject* parent = nullptr);

    QUrl uri() const { return m_uri; }
    void setUri(const QUrl& uri);
    QString title() const;
    void setTitle(const QString& title);
    QString pageIndicator() const { return QStringLiteral(" "); }
    bool isClosed() const { return m_closed; }

    // Called when the page opens: loading starts once control returns to the
    // event loop, and only once.
    Q_INVOKABLE void start();
    // The close button; also where loading ends.
    Q_INVOKABLE void close();

    QCoro::Task<> _loadPdfFile();

signals:
    void changed();
    // The page is to be closed (once).
    void closeRequested();

private:
    QUrl m_uri;
    QString m_title;
    PdfViewContext* m_context = nullptr;
    DownloadCache* m_cache = nullptr;
    bool m_started = false;
    bool m_closed = false;
};
