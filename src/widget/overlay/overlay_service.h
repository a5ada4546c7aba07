#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>

class PendingResult;

// The overlays every screen and flow shares: bottom sheets and dialogs that yield
// a value, the loading overlay and toasts. One per engine; the window's
// OverlayHost.qml shows what it asks for, while the timing (how long a toast
// stays, what a sheet answers) lives here, so flows can be tested without a
// window.
//
// At most one loading overlay or toast shows at a time: a new one replaces the
// previous one, whose awaited end then comes at once.
class OverlayService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY overlayChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY overlayChanged)
    Q_PROPERTY(QString text READ text NOTIFY overlayChanged)
    Q_PROPERTY(MaskType maskType READ maskType NOTIFY overlayChanged)
    Q_PROPERTY(Position position READ position NOTIFY overlayChanged)
    Q_PROPERTY(bool dismissOnTap READ dismissOnTap NOTIFY overlayChanged)
    // A link under the toast's text ("" for none): its text, and the page it opens.
    Q_PROPERTY(QString linkText READ linkText NOTIFY overlayChanged)
    Q_PROPERTY(QString linkUrl READ linkUrl NOTIFY overlayChanged)

public:
    // The application makes one per window thread and hands it in; a test may
    // make its own.
    explicit OverlayService(QObject* parent = nullptr) : QObject(parent) {}

    enum Kind { Loading, Toast, Success, Error, Info };
    Q_ENUM(Kind)
    enum MaskType { NoMask, ClearMask, BlackMask };
    Q_ENUM(MaskType)
    enum Position { Center, Bottom };
    Q_ENUM(Position)

    struct ToastOptions {
        int durationMs = 2000;
        MaskType mask = NoMask;
        bool dismissOnTap = true;
        Position position = Center;
        // A link under the text; the application opens `linkUrl` (linkActivated).
        QString linkText = {};
        QString linkUrl = {};
    };
    // Error and information toasts show for 1 s unless told otherwise.
    static ToastOptions shortToast();

    // How long the overlay takes to fade out.
    static constexpr int kFadeMs = 200;

    // The loading overlay, with an optional status text.
    void showLoading(const QString& status = {}, MaskType mask = BlackMask);
    bool isLoadingShowing() const { return m_visible && m_kind == Loading; }
    // Hides the loading overlay or toast; completes when it has faded out.
    QCoro::Task<> dismiss();

    // Each completes when its toast has gone (its time is up, a tap dismissed it,
    // or another overlay replaced it).
    // Without options: a plain toast for 2 s; success, error and information
    // toasts for 1 s.
    QCoro::Task<> showToast(const QString& text, ToastOptions options);
    QCoro::Task<> showSuccess(const QString& text, ToastOptions options);
    QCoro::Task<> showError(const QString& text, ToastOptions options);
    QCoro::Task<> showInfo(const QString& text, ToastOptions options);
    QCoro::Task<> showToast(const QString& text);
    QCoro::Task<> showSuccess(const QString& text);
    QCoro::Task<> showError(const QString& text);
    QCoro::Task<> showInfo(const QString& text);

    // A bottom sheet or dialog whose QML content is `content`, built with
    // `properties`. It yields the value the content closes it with, or null when
    // the user dismisses it. Dialog options: "dismissible" (default true),
    // "transparent" (no background of its own), "inset" (logical pixels).
    QCoro::Task<QVariant> showBottomSheet(const QUrl& content, const QVariantMap& properties = {});
    QCoro::Task<QVariant> showDialog(const QUrl& content, const QVariantMap& properties = {},
                                     const QVariantMap& options = {});

    // From QML: the sheet or dialog `id` closed with a result (null: dismissed).
    Q_INVOKABLE void close(int id, const QVariant& result = {});
    // From QML: the user tapped the toast.
    Q_INVOKABLE void tapOverlay();
    // From QML: the user chose the toast's link; it goes with the toast.
    Q_INVOKABLE void activateLink();

    bool visible() const { return m_visible; }
    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    MaskType maskType() const { return m_mask; }
    Position position() const { return m_position; }
    bool dismissOnTap() const { return m_dismissOnTap; }
    QString linkText() const { return m_linkText; }
    QString linkUrl() const { return m_linkUrl; }
    // Ids of the sheets and dialogs that are open, oldest first.
    QList<int> openRequests() const;
    // The bottom sheets that are open (dialogs not counted), and whether one of
    // this content is.
    int openSheetCount() const { return static_cast<int>(m_sheets.size()); }
    bool isSheetOpen(const QUrl& content) const { return m_sheets.values().contains(content); }

signals:
    void overlayChanged();
    // For the host: open a sheet ("sheet") or a dialog ("dialog").
    void sheetRequested(int id, const QString& kind, const QUrl& content, const QVariantMap& properties,
                        const QVariantMap& options);
    void sheetClosed(int id);
    // The toast's link was chosen: the application opens the page.
    void linkActivated(const QString& url);

private:
    QCoro::Task<> showTimed(Kind kind, const QString& text, ToastOptions options);
    QPointer<PendingResult> replaceOverlay(Kind kind, const QString& text, MaskType mask, bool dismissOnTap,
                                           Position position);
    void hideOverlay();
    QCoro::Task<QVariant> request(const QString& kind, const QUrl& content, const QVariantMap& properties,
                                  const QVariantMap& options);

    bool m_visible = false;
    Kind m_kind = Toast;
    QString m_text;
    MaskType m_mask = NoMask;
    Position m_position = Center;
    bool m_dismissOnTap = true;
    QString m_linkText;
    QString m_linkUrl;
    quint64 m_generation = 0;
    QPointer<PendingResult> m_current;

    int m_nextId = 1;
    QList<QPair<int, QPointer<PendingResult>>> m_requests;
    QHash<int, QUrl> m_sheets; // the open bottom sheets' contents
};
