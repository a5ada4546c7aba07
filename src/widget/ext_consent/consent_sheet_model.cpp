#include "widget/ext_consent/consent_sheet_model.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QUrl>

#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

using extinterface::ConsentRequest;
using extinterface::ConsentTransaction;

namespace {

void registerTypes()
{
    qmlRegisterType<ConsentSheetModel>("Pexlo", 1, 0, "ConsentSheetModel");
}

const QString kKind = QStringLiteral("kind");
const QString kServiceRuvId = QStringLiteral("serviceRuvId");
const QString kServiceOrigin = QStringLiteral("serviceOrigin");
const QString kAccount = QStringLiteral("account");
const QString kTransactions = QStringLiteral("transactions");
const QString kRecipient = QStringLiteral("recipient");
const QString kContract = QStringLiteral("contract");
const QString kAmount = QStringLiteral("amount");
const QString kFee = QStringLiteral("fee");
const QString kNonce = QStringLiteral("nonce");

QString tr(const char* key)
{
    return AppLocalization::tr(QString::fromLatin1(key));
}

// A row of the sheet; `name` is the value's objectName in QML.
QVariantMap row(const char* labelKey, const QString& value, const QString& name)
{
    return {{QStringLiteral("label"), tr(labelKey)},
            {QStringLiteral("value"), value},
            {QStringLiteral("name"), name}};
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTypes)

QVariantMap ConsentSheetModel::toProperties(const ConsentRequest& request)
{
    QVariantList transactions;
    for (const ConsentTransaction& tx : request.transactions)
        transactions.append(QVariantMap{{kKind, tx.kind},
                                        {kRecipient, tx.recipient},
                                        {kContract, tx.contract},
                                        {kAmount, tx.amount},
                                        {kFee, tx.fee},
                                        {kNonce, tx.nonce}});
    const QVariantMap map{{kKind, request.kind == ConsentRequest::Kind::Login ? QStringLiteral("login")
                                                                              : QStringLiteral("sign")},
                          {kServiceRuvId, request.serviceRuvId},
                          {kServiceOrigin, request.serviceOrigin},
                          {kAccount, request.account},
                          {kTransactions, transactions}};
    return {{QStringLiteral("request"), map}};
}

ConsentRequest ConsentSheetModel::fromMap(const QVariantMap& map)
{
    ConsentRequest request;
    request.kind = map.value(kKind).toString() == QLatin1String("login") ? ConsentRequest::Kind::Login
                                                                         : ConsentRequest::Kind::Sign;
    request.serviceRuvId = map.value(kServiceRuvId).toString();
    request.serviceOrigin = map.value(kServiceOrigin).toString();
    request.account = map.value(kAccount).toString();
    for (const QVariant& item : map.value(kTransactions).toList()) {
        const QVariantMap tx = item.toMap();
        request.transactions.append(ConsentTransaction{
            tx.value(kKind).toString(), tx.value(kRecipient).toString(), tx.value(kContract).toString(),
            tx.value(kAmount).toString(), tx.value(kFee).toString(), tx.value(kNonce).toString()});
    }
    return request;
}

bool ConsentSheetModel::agreed(const QVariant& result)
{
    return result.typeId() == QMetaType::QString && result.toString() == kAgreed;
}

QCoro::Task<bool> ConsentSheetModel::open(ConsentRequest request)
{
    const QVariant result =
        co_await OverlayService::instance().showBottomSheet(QUrl(kSheet), toProperties(request));
    co_return agreed(result);
}

void ConsentSheetModel::setRequest(const QVariantMap& map)
{
    m_map = map;
    m_request = fromMap(map);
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
    const QString service = m_request.serviceOrigin.isEmpty() ? QStringLiteral("-") : m_request.serviceOrigin;
    const qsizetype at = text.indexOf(QLatin1String("{service}"));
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
    return {
        row("external_interface_consent_service", m_request.serviceOrigin, QStringLiteral("consentService")),
        row("external_interface_consent_service_id", m_request.serviceRuvId,
            QStringLiteral("consentServiceId")),
        row("external_interface_consent_account", m_request.account, QStringLiteral("consentAccount"))};
}

QVariantList ConsentSheetModel::transactions() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_request.transactions.size(); ++i) {
        const ConsentTransaction& tx = m_request.transactions[i];
        const QString prefix = QStringLiteral("consentTx%1_").arg(i);
        QVariantList rows;
        const auto add = [&](const char* key, const QString& value, const char* name) {
            if (!value.isEmpty())
                rows.append(row(key, value, prefix + QString::fromLatin1(name)));
        };
        add("external_interface_consent_kind", tx.kind, "kind");
        add("external_interface_consent_recipient", tx.recipient, "recipient");
        add("external_interface_consent_contract", tx.contract, "contract");
        add("external_interface_consent_amount", tx.amount, "amount");
        add("external_interface_consent_fee", tx.fee, "fee");
        add("external_interface_consent_nonce", tx.nonce, "nonce");
        QString title = tr("external_interface_consent_transaction");
        const qsizetype at = title.indexOf(QLatin1String("{number}"));
        if (at >= 0)
            title.replace(at, 8, QString::number(i + 1));
        list.append(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}});
    }
    return list;
}
