#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "database/database.h"
#include "screen/wallet/wallet_home_services.h"

// The wallet list's own state (WalletListView.qml): the expanded coin row,
// shared through the memory database's instant value "wallet_list_selected", the
// notice count with its badge, the chain filter pick, the coin order editor and
// the QR button. The rows themselves come from the main screen.
//
// Every overlay this list shows is dismissed on every path: a notices call, a
// QR read or a link store that fails ends in an error toast.
class WalletListViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(int notificationCount READ notificationCount NOTIFY notificationCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY notificationCountChanged)
    Q_PROPERTY(bool badgeShown READ badgeShown NOTIFY notificationCountChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera CONSTANT)

public:
    // Pictures the QR reader takes.
    static QStringList qrImageExtensions();
    // The badge over the notices button: a blank for 0, the count up to 99, "99+".
    static QString badgeTextFor(int count);
    // The expanded row a stored instant value names: -1 for none or an unreadable one.
    static int parseSelectedIndex(const std::optional<QString>& value);

    // Made by QML: it starts when the engine begins it, with its engine's
    // ScreenServices (screen/screen_services.h).
    explicit WalletListViewState(QObject* parent = nullptr);
    // Made in C++: starts at once with the services handed in.
    WalletListViewState(WalletHomeServices services, QObject* parent = nullptr);
    ~WalletListViewState() override;

    void classBegin() override;
    void componentComplete() override {}

    int selectedIndex() const { return m_selectedIndex; }
    int notificationCount() const { return m_notificationCount; }
    QString badgeText() const { return badgeTextFor(m_notificationCount); }
    bool badgeShown() const { return m_notificationCount > 0; }
    bool hasCamera() const;

    // A tap on a coin row: expands it, or collapses it when it is the expanded one.
    Q_INVOKABLE void toggleRow(int index);
    QCoro::Task<> updateListState(int index);

    // The filter drop-down picked `value` ("" for all) while `current` shows:
    // a different value asks the main screen (filterChanged).
    Q_INVOKABLE void pickFilter(const QString& value, const QString& current);

    // The notices button: counts and shows the notices.
    Q_INVOKABLE void showNotices();
    QCoro::Task<> updateNotificationCount(bool needShow);

    // The "edit" button: the coin order editor; a save asks for a refresh.
    Q_INVOKABLE void openCoinOrderEditor();
    QCoro::Task<> editCoinOrder();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void resume();

    // The QR button: a picture file (the default route here).
    Q_INVOKABLE void scanQrImage();
    QCoro::Task<> readQrImage();
    // The QR button with a camera: the camera scanner in a sheet.
    Q_INVOKABLE void scanQrCamera();
    // The camera scanner's result ("" when it was closed without a code).
    QCoro::Task<> deliverScannedText(QString text);

signals:
    void selectedIndexChanged();
    void notificationCountChanged();
    void filterChanged(const QString& symbol);
    void refreshRequested();

private:
    // The work of a new screen: watches and the first loads.
    void start();
    void watchSelectedIndex();
    void setNotificationCount(int count);

    WalletHomeServices m_services;
    int m_selectedIndex = -1;
    int m_notificationCount = 0;
    Subscription m_selectedIndexSubscription;
};
