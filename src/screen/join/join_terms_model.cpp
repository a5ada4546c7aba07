/*
 * Keeps the three agreement flags of the join terms and shows the document behind each one.
 * showDocument() checks the number coming from QML, then a coroutine loads the text for the
 * current locale and opens it in a bottom sheet. The sheet's answer goes back through setFlag(),
 * with the document's enum value as the flag index.
 */
#include "screen/join/join_terms_model.h"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include "network/locale_platform.h"
#include "screen/join/join_services.h"
#include "screen/screen_services.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

JoinTermsModel::JoinTermsModel(QObject* parent) : QObject(parent) {}

void JoinTermsModel::classBegin()
{
    if (auto services = ScreenServices::make(this, &ScreenServices::join))
        m_overlay = services->overlay;
}

QString JoinTermsModel::documentPath(Document document, const QString& formedLocale)
{
    // Every locale other than ko_KR falls back to the English file: en_US gives
    // ":/resources/raws/terms_of_use_en_kr.html". The platform terms have one file for all
    // locales.
    const QString locale =
        formedLocale == QLatin1String("ko_KR") ? QStringLiteral("ko_kr") : QStringLiteral("en_kr");
    switch (document) {
    case TermsOfUse:
        return QStringLiteral(":/resources/raws/terms_of_use_") + locale + QStringLiteral(".html");
    case PlatformTerms:
        return QStringLiteral(":/resources/raws/ruvelant_terms_of_use.html");
    case PrivacyPolicy:
        return QStringLiteral(":/resources/raws/privacy_policy_") + locale + QStringLiteral(".html");
    }
    return {};
}

QString JoinTermsModel::labelKey(Document document)
{
    switch (document) {
    case TermsOfUse:
        return QStringLiteral("join_terms_of_use");
    case PlatformTerms:
        return QStringLiteral("join_platform_terms");
    case PrivacyPolicy:
        return QStringLiteral("join_privacy_policy");
    }
    return {};
}

void JoinTermsModel::setFlag(int index, bool value)
{
    if (index < 0 || index > 2 || m_flags[index] == value)
        return;
    m_flags[index] = value;
    emit changed();
}

void JoinTermsModel::setAllAgrees(bool value)
{
    // The flags change together with a single signal. With true, true, false and the value true,
    // one signal is sent; repeating the call sends none.
    if (m_flags[0] == value && m_flags[1] == value && m_flags[2] == value)
        return;
    m_flags[0] = m_flags[1] = m_flags[2] = value;
    emit changed();
}

void JoinTermsModel::showDocument(int document)
{
    // The range test relies on TermsOfUse and PrivacyPolicy being the lowest and highest enum
    // values.
    if (document < TermsOfUse || document > PrivacyPolicy)
        return;
    showDocumentTask(static_cast<Document>(document));
}

QCoro::Task<> JoinTermsModel::showDocumentTask(Document document)
{
    QFile file(documentPath(document, LocalePlatform::formedLocaleName()));
    // A document that cannot be opened shows no sheet, and its flag stays as it was.
    if (!file.open(QIODevice::ReadOnly)) {
        logPrint(QStringLiteral("[Join] document not loaded : ") + file.fileName());
        co_return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QPointer<JoinTermsModel> self(this);
    const QVariant answer = co_await m_overlay->showBottomSheet(
        QUrl(QStringLiteral("qrc:/qml/screen/join/TermsAndPrivacyContentWidget.qml")),
        {{QStringLiteral("title"), AppLocalization::tr(labelKey(document))},
         {QStringLiteral("content"), text}});
    // An invalid answer converts to false, so it also withdraws an agreement given earlier.
    if (self)
        self->setFlag(document, answer.toBool());
}
