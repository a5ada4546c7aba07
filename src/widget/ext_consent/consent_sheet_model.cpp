/*
 * Carries a consent request into the sheet and the user's decision back out. The opener flattens
 * the request into a variant map, the sheet's model rebuilds it from that map, and the texts and
 * rows shown are derived from the rebuilt copy. The model's three flags (unreadable data accepted,
 * list seen, marked transactions accepted) decide when confirming is possible. The opener then
 * judges the closing result against its own request, not against the sheet's state.
 */
#include "widget/ext_consent/consent_sheet_model.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QUrl>

#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

using extinterface::ConsentRequest;
using extinterface::ConsentTransaction;

namespace {

// toProperties writes and fromMap reads with these same keys. Several also name fields in the maps
// that serviceRows and transactions give to QML, so a changed string must change in the QML too.
const QString kKind = QStringLiteral("kind");
const QString kServiceRuvId = QStringLiteral("serviceRuvId");
const QString kServiceOrigin = QStringLiteral("serviceOrigin");
const QString kServiceUnicodeHost = QStringLiteral("serviceUnicodeHost");
const QString kAccount = QStringLiteral("account");
const QString kTransactions = QStringLiteral("transactions");
const QString kTitle = QStringLiteral("title");
const QString kRows = QStringLiteral("rows");
const QString kUndecodable = QStringLiteral("undecodable");
const QString kLabel = QStringLiteral("label");
const QString kValue = QStringLiteral("value");
const QString kWarning = QStringLiteral("warning");
const QString kMark = QStringLiteral("mark");

// Replaces `placeholder` once in a translated text.
QString fill(QString text, QLatin1String placeholder, const QString& value)
{
    // A text without the placeholder comes back unchanged, and the value is then not shown.
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

// A row of the sheet; `name` is the value's objectName in QML.
QVariantMap row(const QString& label, const QString& value, const QString& name, bool warning = false)
{
    return {{kLabel, label}, {kValue, value}, {QStringLiteral("name"), name}, {kWarning, warning}};
}

} // namespace

QVariantMap ConsentSheetModel::toProperties(const ConsentRequest& request)
{
    // Labels and marks travel as catalog keys and are translated only when the model builds its
    // texts. A new request field has to be added both here and in fromMap, or the sheet's copy
    // lacks it.
    QVariantList transactions;
    for (const ConsentTransaction& tx : request.transactions) {
        QVariantList rows;
        for (const extinterface::ConsentRow& r : tx.rows)
            rows.append(QVariantMap{{kLabel, r.label}, {kValue, r.value}, {kWarning, r.warning}});
        transactions.append(
            QVariantMap{{kTitle, tx.title}, {kRows, rows}, {kUndecodable, tx.undecodable}, {kMark, tx.mark}});
    }
    const QVariantMap map{{kKind, request.kind == ConsentRequest::Kind::Login ? QStringLiteral("login")
                                                                              : QStringLiteral("sign")},
                          {kServiceRuvId, request.serviceRuvId},
                          {kServiceOrigin, request.serviceOrigin},
                          {kServiceUnicodeHost, request.serviceUnicodeHost},
                          {kAccount, request.account},
                          {kTransactions, transactions}};
    return {{QStringLiteral("request"), map}};
}

ConsentRequest ConsentSheetModel::fromMap(const QVariantMap& map)
{
    ConsentRequest request;
    // A kind other than "login", a missing one included, reads as a signing. Other missing keys
    // become empty texts, false or an empty list.
    request.kind = map.value(kKind).toString() == QLatin1String("login") ? ConsentRequest::Kind::Login
                                                                         : ConsentRequest::Kind::Sign;
    request.serviceRuvId = map.value(kServiceRuvId).toString();
    request.serviceOrigin = map.value(kServiceOrigin).toString();
    request.serviceUnicodeHost = map.value(kServiceUnicodeHost).toString();
    request.account = map.value(kAccount).toString();
    for (const QVariant& item : map.value(kTransactions).toList()) {
        const QVariantMap tx = item.toMap();
        ConsentTransaction transaction;
        transaction.title = tx.value(kTitle).toString();
        transaction.undecodable = tx.value(kUndecodable).toBool();
        transaction.mark = tx.value(kMark).toString();
        for (const QVariant& r : tx.value(kRows).toList()) {
            const QVariantMap fields = r.toMap();
            transaction.rows.append(extinterface::ConsentRow{fields.value(kLabel).toString(),
                                                             fields.value(kValue).toString(),
                                                             fields.value(kWarning).toBool()});
        }
        request.transactions.append(transaction);
    }
    return request;
}

bool ConsentSheetModel::agreed(const QVariant& result, bool needsAcknowledgement)
{
    // The type is checked before the text, so a closing without a result, or with a value that
    // merely converts to a string, counts as a refusal.
    if (result.typeId() != QMetaType::QString)
        return false;
    // The two results are not interchangeable: a plain "agreed" is refused when the request needs
    // the acknowledgement, and "agreed-unreadable" is refused when it does not.
    return result.toString() == (needsAcknowledgement ? kAgreedUnreadable : kAgreed);
}

QCoro::Task<bool> ConsentSheetModel::open(OverlayService& overlay, ConsentRequest request)
{
    const QVariant result = co_await overlay.showBottomSheet(QUrl(kSheet), toProperties(request));
    // The request was taken by value, so it is still there after the wait for the user. Asking it
    // again here makes the expected result depend on what the caller passed in.
    co_return agreed(result, request.needsAcknowledgement());
}

void ConsentSheetModel::setRequest(const QVariantMap& map)
{
    m_map = map;
    m_request = fromMap(map);
    // Acknowledgements belong to one request; without this reset, a newly set request could be
    // confirmed on the strength of the previous one's.
    m_acknowledged = false;
    m_listSeen = false;
    m_attentionAcknowledged = false;
    emit changed();
}

void ConsentSheetModel::setListSeen(bool seen)
{
    // Setting false is ignored, so scrolling back up cannot take the confirmation away again; only
    // a new request clears the flag.
    if (!seen || m_listSeen)
        return;
    m_listSeen = true;
    emit changed();
}

void ConsentSheetModel::setAttentionAcknowledged(bool acknowledged)
{
    if (m_attentionAcknowledged == acknowledged)
        return;
    m_attentionAcknowledged = acknowledged;
    emit changed();
}

bool ConsentSheetModel::canConfirm() const
{
    // The two conditions add up: a batch with unreadable data needs the acknowledgement and also
    // one of the batch steps below.
    if (needsAcknowledgement() && !m_acknowledged)
        return false;
    // A login without transactions and a signing of a single one have no list to go through.
    if (!batch())
        return true;
    // Acknowledging the marked transactions replaces reading to the end only if there are some: in
    // a batch of 3 without marks, m_attentionAcknowledged has no effect and the list must be seen.
    return m_listSeen || (m_attentionAcknowledged && !attention().isEmpty());
}

QString ConsentSheetModel::attention() const
{
    if (!batch())
        return {};
    QStringList calls;
    for (qsizetype i = 0; i < m_request.transactions.size(); ++i) {
        const QString& mark = m_request.transactions[i].mark;
        if (mark.isEmpty())
            continue;
        QString item = AppLocalization::tr(QStringLiteral("external_interface_consent_attention_item"));
        // Numbered from 1 to match the titles that transactions() builds: the entry at index 40 is
        // named as 41 in both places.
        item = fill(item, QLatin1String("{number}"), QString::number(i + 1));
        calls << fill(item, QLatin1String("{mark}"), AppLocalization::tr(mark));
    }
    if (calls.isEmpty())
        return {};
    return fill(AppLocalization::tr(QStringLiteral("external_interface_consent_attention")),
                QLatin1String("{calls}"), calls.join(QStringLiteral(", ")));
}

void ConsentSheetModel::setAcknowledged(bool acknowledged)
{
    // Unlike listSeen, this can be withdrawn: clearing the tick makes canConfirm false again for a
    // request that needs it.
    if (m_acknowledged == acknowledged)
        return;
    m_acknowledged = acknowledged;
    emit changed();
}

QString ConsentSheetModel::title() const
{
    return login() ? tr("external_interface_consent_login_title")
                   : tr("external_interface_consent_sign_title");
}

QString ConsentSheetModel::message() const
{
    // Translated first, then each placeholder replaced once.
    QString text = login() ? tr("external_interface_consent_login_message")
                           : tr("external_interface_consent_sign_message");
    // An empty origin shows as "-", so the sentence does not silently lack its service.
    const QString service = m_request.serviceOrigin.isEmpty() ? QStringLiteral("-") : m_request.serviceOrigin;
    const qsizetype at = text.indexOf(QLatin1String("{service}"));
    // The literal lengths belong to the placeholders, 9 for "{service}" and 7 for "{count}" below,
    // and must change along with them.
    if (at >= 0)
        text.replace(at, 9, service);
    const qsizetype countAt = text.indexOf(QLatin1String("{count}"));
    if (countAt >= 0)
        text.replace(countAt, 7, QString::number(m_request.transactions.size()));
    return text;
}

QString ConsentSheetModel::confirmLabel() const
{
    return login() ? tr("external_interface_consent_login_confirm")
                   : tr("external_interface_consent_sign_confirm");
}

QVariantList ConsentSheetModel::serviceRows() const
{
    // The service and account rows are there even when their values are empty; the Unicode host
    // and the service id get a row only when filled.
    QVariantList rows{row(AppLocalization::tr(QStringLiteral("external_interface_consent_service")),
                          m_request.serviceOrigin, QStringLiteral("consentService"))};
    if (!m_request.serviceUnicodeHost.isEmpty())
        rows.append(row(AppLocalization::tr(QStringLiteral("external_interface_consent_service_unicode")),
                        m_request.serviceUnicodeHost, QStringLiteral("consentServiceUnicode")));
    if (!m_request.serviceRuvId.isEmpty())
        rows.append(row(AppLocalization::tr(QStringLiteral("external_interface_consent_service_id")),
                        m_request.serviceRuvId, QStringLiteral("consentServiceId")));
    rows.append(row(AppLocalization::tr(QStringLiteral("external_interface_consent_account")),
                    m_request.account, QStringLiteral("consentAccount")));
    return rows;
}

QVariantList ConsentSheetModel::transactions() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_request.transactions.size(); ++i) {
        const ConsentTransaction& tx = m_request.transactions[i];
        // Object names count from 0 while the visible titles count from 1, so the rows named
        // "consentTx0_..." belong to the transaction titled 1.
        const QString prefix = QStringLiteral("consentTx%1_").arg(i);
        QVariantList rows;
        for (qsizetype r = 0; r < tx.rows.size(); ++r) {
            const extinterface::ConsentRow& line = tx.rows[r];
            // The objectName: the label key's own part ("consentTx0_spender").
            QString name = line.label;
            // For example, "external_interface_consent_param_spender" becomes "spender". Names
            // come from the key, not the translation, so they stay the same in each language.
            name.remove(QLatin1String("external_interface_consent_")).remove(QLatin1String("param_"));
            rows.append(row(AppLocalization::tr(line.label), line.value, prefix + name, line.warning));
        }
        QString title = tr("external_interface_consent_transaction");
        const qsizetype at = title.indexOf(QLatin1String("{number}"));
        if (at >= 0)
            title.replace(at, 8, QString::number(i + 1));
        // The mark is not passed on here; it reaches the user through attention(), which is filled
        // only for a batch.
        list.append(QVariantMap{{kTitle, title + QStringLiteral(" · ") + tx.title},
                                {kUndecodable, tx.undecodable},
                                {kRows, rows}});
    }
    return list;
}
