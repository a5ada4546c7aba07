#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "extinterface/ext_prompts.h"

// The consent sheet of the external-interface flows (ConsentBottomWidget.qml):
// which service asks (its origin and platform identity), the account, and for a
// signing every transaction as the wallet built it. Only its confirm button
// agrees; the decline button, the close control and a dismissal refuse.
class ConsentSheetModel : public QObject {
    Q_OBJECT
    // Set by the opener: the request as `toProperties` wrote it.
    Q_PROPERTY(QVariantMap request READ request WRITE setRequest NOTIFY changed)
    Q_PROPERTY(bool login READ login NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
    // Rows {"label", "value", "name"} of the service and the account.
    Q_PROPERTY(QVariantList serviceRows READ serviceRows NOTIFY changed)
    // One map per transaction: "title" and "rows" (the same row maps; rows
    // without a value are left out).
    Q_PROPERTY(QVariantList transactions READ transactions NOTIFY changed)

public:
    static inline const QString kSheet =
        QStringLiteral("qrc:/qml/widget/ext_consent/ConsentBottomWidget.qml");
    // What the confirm button closes the sheet with.
    static inline const QString kAgreed = QStringLiteral("agreed");

    using QObject::QObject;

    // The sheet's properties for a request.
    static QVariantMap toProperties(const extinterface::ConsentRequest& request);
    static extinterface::ConsentRequest fromMap(const QVariantMap& map);
    // True only for the confirm button's result.
    static bool agreed(const QVariant& result);

    // Opens the sheet on the window's overlays; true when the user agreed.
    static QCoro::Task<bool> open(extinterface::ConsentRequest request);

    QVariantMap request() const { return m_map; }
    void setRequest(const QVariantMap& map);

    bool login() const { return m_request.kind == extinterface::ConsentRequest::Kind::Login; }
    QString title() const;
    QString message() const;
    QString confirmLabel() const;
    QVariantList serviceRows() const;
    QVariantList transactions() const;

signals:
    void changed();

private:
    QVariantMap m_map;
    extinterface::ConsentRequest m_request;
};
