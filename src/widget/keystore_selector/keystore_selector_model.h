#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"

// The keystore selector sheet (KeystoreSelectorBottomWidget.qml): every keystore
// of the table in priority order, read once when the sheet opens; the sheet
// closes with the tapped one. A failing read or a body that is no keystore
// leaves the list unloaded (empty).
class KeystoreSelectorModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // One map per keystore: "name", "badge" (first character or "_"), "pubHash",
    // "ruvId", "ethereum", "bitcoin" (of the configured network).
    Q_PROPERTY(QVariantList keystores READ keystores NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)

public:
    static inline const QString kSheet =
        QStringLiteral("qrc:/qml/widget/keystore_selector/KeystoreSelectorBottomWidget.qml");

    explicit KeystoreSelectorModel(QObject* parent = nullptr);
    KeystoreSelectorModel(WalletSheetServices services, QObject* parent = nullptr);

    // The sheet that QML makes takes its services from its engine's
    // WidgetServices (widget/widget_services.h).
    void classBegin() override;
    void componentComplete() override {}

    QVariantList keystores() const;
    bool loaded() const { return m_loaded; }

    // `loadKeystoreList`: reads the table once.
    Q_INVOKABLE void load();
    // The sheet's result for a row: the keystore itself, which QML hands on to
    // open() unchanged (null past the list).
    Q_INVOKABLE QVariant resultAt(int index) const;

    const QList<ruv_keystore::Keystore>& list() const { return m_list; }

    // Opens the sheet on the window's overlays; the tapped keystore, or nothing
    // when it was closed.
    static QCoro::Task<std::optional<ruv_keystore::Keystore>> open(OverlayService& overlay);

signals:
    void changed();

private:
    friend QCoro::Task<> loadKeystores(QPointer<KeystoreSelectorModel> self);
    WalletSheetServices m_services;
    QList<ruv_keystore::Keystore> m_list;
    bool m_loaded = false;
};
