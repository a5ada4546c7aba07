#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "database/database.h"
#include "database/personalize_db.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"

class AppLocalization;

// Which chain's entries the recipient picker lists.
enum class AddressBookType { ALL, RUV, ETH, BTC };

// The type of a send sheet's network coin: "00" RUV, "01" ETH, "02" BTC, else ALL.
AddressBookType addressBookTypeOf(const QString& currencyId);

// The text a picked entry stands for (and the address a row shows): "0x" and the
// recipient for platform and Ethereum entries, the recipient as it is otherwise.
QString displayedAddress(const AddressBookData& entry);

// The two writes of the picker, each of only its own columns and the update time
// (which moves the entry to the top of both lists), so that a send that updated the
// row meanwhile keeps its use count and body. True when a row changed.
QCoro::Task<bool> setAddressBookFavorite(PersonalizeDb& db, const AddressBookData& entry, bool favorite,
                                         const QDateTime& updateDt);
QCoro::Task<bool> storeAddressBookName(PersonalizeDb& db, const AddressBookData& entry, const QString& name,
                                       const QDateTime& updateDt);

// The recipient picker with the address book (QRScanWithAddressBookView.qml): the
// user's own addresses, favourite and recent address-book entries of one chain
// (or all), a camera scan where the machine has a camera. It closes once, with the
// picked text or with nothing.
class RecipientPickerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int type READ typeValue WRITE setTypeValue NOTIFY typeChanged)
    // Rows of each section: maps with "name" (translated for stored entries),
    // "address" (as displayed), "date" (locale's numeric date), "favorite" (bool).
    Q_PROPERTY(QVariantList myAddresses READ myAddresses NOTIFY listsChanged)
    Q_PROPERTY(QVariantList favorites READ favorites NOTIFY listsChanged)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY listsChanged)
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable CONSTANT)

public:
    enum Section { MySection, FavoriteSection, RecentSection };
    Q_ENUM(Section)
    static inline const QString kPage = QStringLiteral("qrc:/qml/screen/send/QRScanWithAddressBookView.qml");
    static inline const QString kRenameSheet =
        QStringLiteral("qrc:/qml/widget/edit/TextEditBottomWidget.qml");

    explicit RecipientPickerModel(QObject* parent = nullptr);
    RecipientPickerModel(WalletSheetServices services, QObject* parent = nullptr);

    // The sheet that QML makes takes its services from its engine's
    // WidgetServices (widget/widget_services.h).
    void classBegin() override;
    void componentComplete() override {}

    int typeValue() const { return int(m_type); }
    void setTypeValue(int type);
    AddressBookType type() const { return m_type; }

    QVariantList myAddresses() const;
    QVariantList favorites() const;
    QVariantList recent() const;
    bool cameraAvailable() const;

    // The page's start: own addresses once, then the two watched queries.
    Q_INVOKABLE void start();
    // Stops the watches (the page closes).
    Q_INVOKABLE void stop();

    // The text the page closes with for a row.
    Q_INVOKABLE QString resultAt(int section, int index) const;
    // The camera button: the camera QR scanner; its text (as the code holds it)
    // closes the page.
    Q_INVOKABLE void scanWithCamera();
    // The scanner's result as the code holds it: a text it wrapped into the
    // external-interface link ("ruvelant://extinterface?payload=...") unwrapped.
    static QString scannedText(const QString& scannerResult);

    // The page closes once: true for the first caller only.
    Q_INVOKABLE bool claimClose();

    // The star of a favourite or recent row: flips the favourite mark (only that
    // column is written) and shows the toast.
    Q_INVOKABLE void toggleFavorite(int section, int index);
    // The pencil of a favourite row: the rename sheet, then the new name and update
    // time are written (only those columns) and the toast shows.
    Q_INVOKABLE void rename(int index);

    const QList<AddressBookData>& myList() const { return m_my; }
    const std::optional<QList<AddressBookData>>& favoriteList() const { return m_favorites; }
    const std::optional<QList<AddressBookData>>& recentList() const { return m_recent; }

    // What the rename sheet starts with: the entry's name as the list shows it
    // (the translated text of a stored key such as "no_name").
    static QString renameText(const QString& storedName);
    // `_modifyNamePopup` with a given sheet (the text edit sheet; a function in
    // tests): yields whether a new name was stored.
    static QCoro::Task<bool> modifyName(std::shared_ptr<PersonalizeDb> db, AddressBookData entry,
                                        std::function<QCoro::Task<QVariant>(QString)> sheet);

    // Opens the page on the window's overlays and yields its text.
    static QCoro::Task<std::optional<QString>> open(OverlayService& overlay, AddressBookType type);

signals:
    void typeChanged();
    void listsChanged();
    // A camera scan read this text; the page closes with it.
    void scanned(const QString& text);

private:
    friend QCoro::Task<> buildOwnAddresses(QPointer<RecipientPickerModel> self);
    friend QCoro::Task<> runToggle(QPointer<RecipientPickerModel> self, AddressBookData entry);
    friend QCoro::Task<> runRename(QPointer<RecipientPickerModel> self, AddressBookData entry);
    friend QCoro::Task<> runScan(QPointer<RecipientPickerModel> self);
    const AddressBookData* entryAt(int section, int index) const;
    QVariantList rowsOf(const QList<AddressBookData>& entries, bool stored) const;

    WalletSheetServices m_services;
    // The catalogs of the engine that made the page, whose locale writes the
    // rows' dates; none: the system's.
    AppLocalization* m_localization = nullptr;
    AddressBookType m_type = AddressBookType::ALL;
    bool m_started = false;
    bool m_closed = false;
    QList<AddressBookData> m_my;
    std::optional<QList<AddressBookData>> m_favorites;
    std::optional<QList<AddressBookData>> m_recent;
    Subscription m_favoriteStream;
    Subscription m_recentStream;
};
