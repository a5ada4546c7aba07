/*
 * Reads the keystore table in a coroutine, shows it to QML as row maps and brings the tapped
 * keystore back to the C++ caller of the sheet. The services have to be in place before load(),
 * which takes the database from them. A successful read replaces the list and announces it once;
 * resultAt() then wraps a keystore in a QVariant, whose type open() checks when the sheet's result
 * arrives.
 */
#include "widget/keystore_selector/keystore_selector_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include "database/services_db.h"
#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"
#include "widget/widget_services.h"

KeystoreSelectorModel::KeystoreSelectorModel(QObject* parent)
    : KeystoreSelectorModel(WalletSheetServices{}, parent)
{
}

KeystoreSelectorModel::KeystoreSelectorModel(WalletSheetServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

void KeystoreSelectorModel::classBegin()
{
    if (auto services = WidgetServices::make(this, &WidgetServices::walletSheets))
        m_services = std::move(*services);
}

QVariantList KeystoreSelectorModel::keystores() const
{
    QVariantList rows;
    for (const ruv_keystore::Keystore& keystore : m_list) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), keystore.name()},
            {QStringLiteral("badge"),
             keystore.name().isEmpty() ? QStringLiteral("_") : keystore.name().left(1)},
            {QStringLiteral("pubHash"), keystore.pubHash()},
            {QStringLiteral("ruvId"), keystore.getRuvId()},
            {QStringLiteral("ethereum"), keystore.getEthereum()},
            {QStringLiteral("bitcoin"), keystore.getBitcoin(m_services.mainnet)},
        });
    }
    return rows;
}

void KeystoreSelectorModel::load()
{
    loadKeystores(QPointer<KeystoreSelectorModel>(this));
}

QCoro::Task<> loadKeystores(QPointer<KeystoreSelectorModel> self)
{
    // The coroutine starts inside load(), so self is still alive here. This copy keeps the
    // database alive through the await, even if the model goes away meanwhile.
    const std::shared_ptr<ServicesDb> db = self->m_services.servicesDb;
    if (!db)
        co_return;
    QList<ruv_keystore::Keystore> list;
    try {
        list = co_await readKeystoreList(*db);
    } catch (const std::exception& e) {
        logPrint(QStringLiteral("[KeystoreSelector] keystore list unreadable : ") +
                 QString::fromUtf8(e.what()));
        // Nothing is emitted and the list and loaded flag stay as they were, so rows from an
        // earlier load remain.
        co_return;
    }
    if (!self)
        co_return; // the sheet closed meanwhile
    self->m_list = std::move(list);
    self->m_loaded = true;
    emit self->changed();
}

QVariant KeystoreSelectorModel::resultAt(int index) const
{
    if (index < 0 || index >= m_list.size())
        return {};
    return QVariant::fromValue(m_list.at(index));
}

QCoro::Task<std::optional<ruv_keystore::Keystore>> KeystoreSelectorModel::open(OverlayService& overlay)
{
    const QVariant result = co_await overlay.showBottomSheet(QUrl(kSheet));
    // The type must match exactly, without conversion, because the cast below reads the variant's
    // storage directly as a keystore.
    if (result.metaType() != QMetaType::fromType<ruv_keystore::Keystore>())
        co_return std::nullopt;
    co_return *static_cast<const ruv_keystore::Keystore*>(result.constData());
}
