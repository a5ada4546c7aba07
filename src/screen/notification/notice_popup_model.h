#pragma once

#include <functional>

#include <QDate>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

// What the notice popups work with; installed by the application's wiring,
// given by tests as recorders.
struct NoticeServices {
    // Opens a web page: the system browser, or the in-app browser when the user
    // chose to open service pages inside Pexlo. The outcome is not shown.
    std::function<QCoro::Task<bool>(QString url)> webPageLaunch;
    // The URL interceptor (the wallet's own links); fails with a text to show.
    std::function<QCoro::Task<bool>(QString url)> intercept;
    // An error toast (2 s).
    std::function<void(QString text)> showError;
    // Opens the notice dialog over the popup with a document already made safe;
    // completes when it has closed.
    std::function<QCoro::Task<>(QString title, QString html)> showDocument;
    // Stores the preference "do_not_show_me_today"; fails when it cannot.
    std::function<QCoro::Task<>(QString date)> writeDoNotShowToday;
    std::function<QDate()> today;
};

// The notice popup pager's logic (NotificationPopupWidget.qml lays it out): the
// excerpt of a page, the link action of a tap, the notice document, and the
// button "do not show me today".
class NoticePopupModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

public:
    enum class LinkAction { Web, In, Document };

    explicit NoticePopupModel(QObject* parent = nullptr);
    NoticePopupModel(NoticeServices services, QObject* parent = nullptr);

    // A screen that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    // The plain-text excerpt of a notice's contents: line-break tags removed (not
    // replaced), every other tag removed, white space at both ends trimmed.
    Q_INVOKABLE static QString excerpt(const QString& contents);
    // By the link type, compared exactly: "WEB", "IN", anything else the document.
    static LinkAction linkActionOf(const QString& linkType);
    // The notice picture's URL when it is an https one; empty otherwise (nothing
    // else is loaded).
    Q_INVOKABLE static QString pictureUrl(const QString& url);
    // Whether a web page may be opened for a notice: https only (no file:, smb:,
    // http: or other scheme reaches the system's opener).
    static bool isOpenableWebPage(const QString& url);
    // The complete HTML document of a notice's title (as text, escaped) and contents.
    static QString noticeDocument(const QString& title, const QString& contents);

    // A tap on a page: follows the notice's link, or opens the notice dialog with
    // the document made safe to show.
    Q_INVOKABLE void openLink(const QVariantMap& popup);
    // A link inside the notice document: the wallet's own links go to the URL
    // interceptor, web pages to the browser; anything else is ignored.
    Q_INVOKABLE void openDocumentLink(const QString& url);
    // Stores today's date, then asks to close (closeRequested); a failed write
    // leaves the popup open.
    Q_INVOKABLE void doNotShowMeToday();

    // The tasks behind the invokables, for tests.
    QCoro::Task<> follow(QVariantMap popup);
    QCoro::Task<> followDocumentLink(QString url);
    QCoro::Task<bool> storeDoNotShowToday();

signals:
    void closeRequested();

private:
    QCoro::Task<> intercept(QString url);

    NoticeServices m_services;
};
