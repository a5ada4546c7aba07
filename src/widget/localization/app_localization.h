#pragma once

#include <memory>

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QTranslator>

// The string catalogs: JSON files under resources/languages ("en.json",
// "ko-KR.json"), one object of key → text each. Texts are looked up by key:
// `qsTrId("key")` in QML, `AppLocalization::tr("key")` (or qtTrId) in C++. A key
// missing from the current catalog falls back to English, then to the key itself.
//
// The chosen locale is saved in the preference "locale" and restored at start;
// without a saved choice the system's locale is used when it is supported.
// Changing the locale switches every shown text at once.
class AppLocalization : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ localeName WRITE setLocaleName NOTIFY localeChanged)
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT)

public:
    static inline const QString kFallbackLocale = QStringLiteral("en");
    static inline const QString kCatalogFolder = QStringLiteral(":/resources/languages");
    static inline const QString kLocalePreference = QStringLiteral("locale");

    // This engine's catalogs; made, loaded and installed on first use.
    static AppLocalization& instance();

    // The text of a key in the current locale.
    static QString tr(const QString& key);
    // A message of a key and a plain detail: the key's text, a line break and the
    // detail; a text that holds "{detail}" takes it in that place instead. Either
    // part may be empty.
    static QString noticeText(const QString& key, const QString& detail);

    // "en", "ko-KR": in this order.
    QStringList supportedLocales() const;

    // The current locale as "en" or "ko-KR".
    QString localeName() const { return m_locale; }
    // A supported name (either "ko-KR" or "ko_KR") switches and saves the choice;
    // anything else is ignored.
    Q_INVOKABLE void setLocaleName(const QString& name);
    // The current locale for number and date formatting.
    QLocale currentLocale() const;

    // The text of a key in the given catalog, or a null text when it has none.
    QString lookup(const QString& locale, const QString& key) const;

    // The supported locale a system locale maps to: its language decides.
    static QString matchSupported(const QLocale& locale);

signals:
    void localeChanged();

private:
    AppLocalization();
    void loadCatalogs();

    class CatalogTranslator;
    QString m_locale;
    QHash<QString, QHash<QString, QString>> m_catalogs;
    std::unique_ptr<QTranslator> m_translator;
};

// The current locale of `catalogs`, for number and date formatting; the system's
// when none was handed in.
inline QLocale currentLocaleOf(const AppLocalization* catalogs)
{
    return catalogs ? catalogs->currentLocale() : QLocale();
}
