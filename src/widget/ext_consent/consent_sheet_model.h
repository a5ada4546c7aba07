#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "extinterface/ext_prompts.h"

class OverlayService;

// The consent sheet of the external-interface flows (ConsentBottomWidget.qml):
// which service asks (its origin and platform identity), the account, and for a
// signing every transaction as the wallet built it. Only its confirm button
// agrees; the decline button, the close control and a dismissal refuse.
class ConsentSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set by the opener: the request as `toProperties` wrote it.
    Q_PROPERTY(QVariantMap request READ request WRITE setRequest NOTIFY changed)
    Q_PROPERTY(bool login READ login NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
    // Rows {"label", "value", "name"} of the service and the account.
    Q_PROPERTY(QVariantList serviceRows READ serviceRows NOTIFY changed)
    // One map per transaction: "title", "undecodable" and "rows" (the same row
    // maps, with "warning" true for a marked line).
    Q_PROPERTY(QVariantList transactions READ transactions NOTIFY changed)
    // Data the wallet cannot read is signed only after a second, deliberate step:
    // the user ticks that they accept it, and only then can confirm.
    Q_PROPERTY(bool needsAcknowledgement READ needsAcknowledgement NOTIFY changed)
    Q_PROPERTY(bool acknowledged READ acknowledged WRITE setAcknowledged NOTIFY changed)
    // A sheet of several transactions says up front which ones need attention
    // ("Needs your attention: no. 41 (unlimited approval)"; empty when none
    // does), and confirms only once the list has been seen to its end (listSeen,
    // set by the view) or those transactions have been acknowledged.
    Q_PROPERTY(bool batch READ batch NOTIFY changed)
    Q_PROPERTY(QString attention READ attention NOTIFY changed)
    Q_PROPERTY(bool listSeen READ listSeen WRITE setListSeen NOTIFY changed)
    Q_PROPERTY(
        bool attentionAcknowledged READ attentionAcknowledged WRITE setAttentionAcknowledged NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    static inline const QString kSheet =
        QStringLiteral("qrc:/qml/widget/ext_consent/ConsentBottomWidget.qml");
    // What the confirm button closes the sheet with; after the second step for
    // data the wallet cannot read, kAgreedUnreadable.
    static inline const QString kAgreed = QStringLiteral("agreed");
    static inline const QString kAgreedUnreadable = QStringLiteral("agreed-unreadable");

    using QObject::QObject;

    // The sheet's properties for a request.
    static QVariantMap toProperties(const extinterface::ConsentRequest& request);
    static extinterface::ConsentRequest fromMap(const QVariantMap& map);
    // True only for the confirm button's result; for a request with data the
    // wallet cannot read, only for the result of the acknowledged confirm.
    static bool agreed(const QVariant& result, bool needsAcknowledgement = false);

    // Opens the sheet on the window's overlays; true when the user agreed.
    static QCoro::Task<bool> open(OverlayService& overlay, extinterface::ConsentRequest request);

    QVariantMap request() const { return m_map; }
    void setRequest(const QVariantMap& map);

    bool login() const { return m_request.kind == extinterface::ConsentRequest::Kind::Login; }
    QString title() const;
    QString message() const;
    QString confirmLabel() const;
    QVariantList serviceRows() const;
    QVariantList transactions() const;
    bool needsAcknowledgement() const { return m_request.needsAcknowledgement(); }
    bool acknowledged() const { return m_acknowledged; }
    void setAcknowledged(bool acknowledged);
    bool batch() const { return m_request.transactions.size() > 1; }
    QString attention() const;
    bool listSeen() const { return m_listSeen; }
    // Once seen, the list stays seen.
    void setListSeen(bool seen);
    bool attentionAcknowledged() const { return m_attentionAcknowledged; }
    void setAttentionAcknowledged(bool acknowledged);
    bool canConfirm() const;

signals:
    void changed();

private:
    QVariantMap m_map;
    extinterface::ConsentRequest m_request;
    bool m_acknowledged = false;
    bool m_listSeen = false;
    bool m_attentionAcknowledged = false;
};
