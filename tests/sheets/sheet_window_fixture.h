#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTemporaryDir>

#include "common/event_wait.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "flows/device_unlock/secure_storage.h"
#include "screen/screen_services.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"
#include "widget/widget_services.h"

namespace sheets_test {

struct SheetDatabases;

// A window with the overlay host, as the application shows sheets: QML sheets
// opened through OverlayService appear in it.
class SheetWindow {
public:
    SheetWindow();
    // Its keystore selector and recipient picker read these databases.
    explicit SheetWindow(const SheetDatabases& databases);
    ~SheetWindow();

    QQuickWindow* window() const { return m_window; }
    // The screens' services of this window's engine: a test sets its fakes here.
    ScreenServices& services();
    // The shared widgets' (the password sheet's) services of this window's engine.
    WidgetServices& widgets();
    // The visible item with this objectName, waiting up to `ms` for it and then
    // for the window to come to rest.
    QQuickItem* find(const QString& objectName, int ms = waitDeadlineMs()) const;
    // Clicks the middle of the item.
    void click(QQuickItem* item);
    // Gives the text field the focus and types the text.
    void type(QQuickItem* field, const QString& text) const;
    // Waits until a sheet or page shown at the last click has gone from the window
    // (one closed by the click, or later) and the window is at rest.
    void waitClosed() const;
    // Renders the window into `name`.png when PEXLO_SCREENSHOT_DIR is set.
    void shoot(const QString& name) const;

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    QList<QPointer<QObject>> m_shownAtClick;
};

// Databases in a folder of their own, installed as the sheets' services.
struct SheetDatabases {
    SheetDatabases();
    void addKeystore(int n, const QString& password, const QString& name, qint64 priority);
    void addAddress(const QString& netCcyId, const QString& recipient, const QString& name, qint64 ageSeconds,
                    std::optional<qint64> favorite = std::nullopt, std::optional<qint64> useCount = 1);

    QTemporaryDir folder;
    std::shared_ptr<ServicesDb> servicesDb;
    std::shared_ptr<PersonalizeDb> personalizeDb;
    WalletSheetServices services() const;
};

// Secure storage in memory; reads can be held back to play a slow key chain.
class MemorySecureStorage : public SecureStorage {
public:
    QMap<QString, QString> entries;
    bool holdReads = false;
    bool failing = false;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
};

} // namespace sheets_test
