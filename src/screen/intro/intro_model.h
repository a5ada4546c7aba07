#pragma once

#include <functional>

#include <QObject>
#include <QQmlParserStatus>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

class AppNavigator;
class OverlayService;

// What the intro works with. The application's composition root hands them to
// the window's engine (screen/screen_services.h); tests build them from fakes.
struct IntroServices {
    // The window's overlays and navigator.
    OverlayService* overlay = nullptr;
    AppNavigator* navigator = nullptr;
    // The keystore import from a file (picker and password sheets included); true
    // when keystores were stored. A failure it throws ends the import.
    std::function<QCoro::Task<bool>()> importKeystore;
    // The app lock's launch state and device screen filter, set after an import.
    std::function<QCoro::Task<>()> armAppLock;
    // The name of a new key kept on this computer that is not in the wallet yet
    // (its registration or its account unconfirmed); empty when there is none.
    std::function<QString()> keptKeyName;
};

// The intro: a pager of introduction pages with dots and arrows, and the two ways
// into the wallet, a new key ("/join") or a keystore file. A new key kept from an
// earlier run is named, so that it is not forgotten.
class IntroModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString keptKeyName READ keptKeyName NOTIFY changed)

public:
    explicit IntroModel(QObject* parent = nullptr);
    IntroModel(IntroServices services, QObject* parent = nullptr);

    // A screen that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    int pageCount() const { return 1; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    bool busy() const { return m_busy; }
    QString keptKeyName() const { return m_keptKeyName; }

    // The arrows: the next or previous page; nothing at the last or first one.
    Q_INVOKABLE void nextPage() { setCurrentPage(m_currentPage + 1); }
    Q_INVOKABLE void previousPage() { setCurrentPage(m_currentPage - 1); }

    // "new_create": opens "/join" above the intro.
    Q_INVOKABLE void newCreate();
    // "import_keystore": imports and, when keystores were stored, opens the wallet
    // in place of every route; otherwise shows "can_not_use" and stays.
    Q_INVOKABLE void importKeystore();
    QCoro::Task<> importKeystoreTask();

signals:
    void changed();

private:
    void adopt(IntroServices services);

    IntroServices m_services;
    QString m_keptKeyName;
    int m_currentPage = 0;
    bool m_busy = false;
};
