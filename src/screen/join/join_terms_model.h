#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

class OverlayService;

// The terms page of the join screen: three agreements that must all be given
// before "next"; each document can be read in a sheet whose "accept" gives its
// agreement and whose dismissal takes it back. Nothing is stored.
class JoinTermsModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool termsOfUse READ termsOfUse WRITE setTermsOfUse NOTIFY changed)
    Q_PROPERTY(bool platformTerms READ platformTerms WRITE setPlatformTerms NOTIFY changed)
    Q_PROPERTY(bool privacyPolicy READ privacyPolicy WRITE setPrivacyPolicy NOTIFY changed)
    Q_PROPERTY(bool allAgrees READ allAgrees WRITE setAllAgrees NOTIFY changed)

public:
    enum Document { TermsOfUse = 0, PlatformTerms, PrivacyPolicy };
    Q_ENUM(Document)

    // Made by QML: the sheets open on the join screen's overlay, taken from the
    // engine's services when the engine begins the model.
    explicit JoinTermsModel(QObject* parent = nullptr);
    explicit JoinTermsModel(OverlayService* overlay, QObject* parent = nullptr)
        : QObject(parent), m_overlay(overlay)
    {
    }

    bool termsOfUse() const { return m_flags[TermsOfUse]; }
    bool platformTerms() const { return m_flags[PlatformTerms]; }
    bool privacyPolicy() const { return m_flags[PrivacyPolicy]; }
    bool allAgrees() const { return m_flags[0] && m_flags[1] && m_flags[2]; }
    void setTermsOfUse(bool value) { setFlag(TermsOfUse, value); }
    void setPlatformTerms(bool value) { setFlag(PlatformTerms, value); }
    void setPrivacyPolicy(bool value) { setFlag(PrivacyPolicy, value); }
    void setAllAgrees(bool value);

    void classBegin() override;
    void componentComplete() override {}

    // Opens the document's sheet and sets its agreement from the answer. A
    // document that cannot be loaded opens nothing and changes nothing.
    Q_INVOKABLE void showDocument(int document);
    QCoro::Task<> showDocumentTask(Document document);

    // The bundled HTML document for a platform locale name ("ko_KR"):
    // Korean for Korean in Korea, English otherwise; the platform terms exist in
    // one language. The resource path, under ":/resources/raws/".
    static QString documentPath(Document document, const QString& formedLocale);
    // The row label (and sheet title) key of a document.
    static QString labelKey(Document document);

signals:
    void changed();

private:
    void setFlag(int index, bool value);

    OverlayService* m_overlay = nullptr;
    bool m_flags[3] = {false, false, false};
};
