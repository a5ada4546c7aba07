/*
 * Loads the JSON catalogs, picks a locale and answers Qt's text lookups through a translator of
 * its own. A lookup goes from tr() or QML through Qt to CatalogTranslator, which asks lookup() for
 * the current locale and then for English. The translator reads the owner's current locale on each
 * call, so a language switch needs no reload of catalogs, only a re-installation that makes the
 * application read its texts again.
 */
#include "widget/localization/app_localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "utils/log_print.h"

namespace {
const QStringList kSupported = {QStringLiteral("en"), QStringLiteral("ko-KR")};

QString normalise(QString name)
{
    // Gives the exact spelling used as catalog key: "KO_kr" becomes "ko-KR". A bare "ko" matches
    // nothing and yields an empty name.
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    for (const QString& supported : kSupported) {
        if (supported.compare(name, Qt::CaseInsensitive) == 0)
            return supported;
    }
    return {};
}
} // namespace

// Answers qtTrId / qsTrId lookups from the catalogs.
class AppLocalization::CatalogTranslator : public QTranslator {
public:
    explicit CatalogTranslator(const AppLocalization& owner) : m_owner(owner) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(context);
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!sourceText)
            return {};
        const QString key = QString::fromUtf8(sourceText);
        QString text = m_owner.lookup(m_owner.m_locale, key);
        if (text.isNull())
            text = m_owner.lookup(kFallbackLocale, key);
        // A null text lets Qt go on to other installed translators and finally show the key
        // itself.
        return text;
    }
    // No translation file is loaded, so the base class would answer true, and installTranslator()
    // sends no LanguageChange for an empty translator.
    bool isEmpty() const override { return false; }

private:
    const AppLocalization& m_owner;
};

AppLocalization& AppLocalization::instance()
{
    // Each thread that calls this gets its own instance, with separate catalogs, current locale
    // and translator.
    thread_local AppLocalization* t_instance = nullptr;
    if (!t_instance)
        t_instance = new AppLocalization(); // lives as long as the engine's thread's application
    return *t_instance;
}

AppLocalization::AppLocalization()
{
    loadCatalogs();
    QSettings settings;
    QString saved = normalise(settings.value(kLocalePreference).toString());
    // A saved name that is not supported has become empty above and counts as no choice.
    m_locale = saved.isEmpty() ? matchSupported(QLocale::system()) : saved;
    m_translator = std::make_unique<CatalogTranslator>(*this);
    // Comes last because installing sends LanguageChange, and texts read in response need the
    // catalogs and the locale.
    QCoreApplication::installTranslator(m_translator.get());
}

void AppLocalization::loadCatalogs()
{
    for (const QString& name : kSupported) {
        QFile file(QDir(kCatalogFolder).filePath(name + QStringLiteral(".json")));
        // A catalog that can't be opened or parsed is skipped, and its keys are then looked up in
        // English.
        if (!file.open(QIODevice::ReadOnly)) {
            printLine(QStringLiteral("[AppLocalization] missing catalog ") + file.fileName());
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (!doc.isObject()) {
            printLine(QStringLiteral("[AppLocalization] unreadable catalog ") + file.fileName() +
                      QStringLiteral(" : ") + error.errorString());
            continue;
        }
        QHash<QString, QString> texts;
        const QJsonObject object = doc.object();
        // A value that is not a string becomes a null text, which the translator treats like a
        // missing key.
        for (auto it = object.begin(); it != object.end(); ++it)
            texts.insert(it.key(), it.value().toString());
        m_catalogs.insert(name, texts);
    }
}

QString AppLocalization::tr(const QString& key)
{
    // Called for its side effect: the translator must be installed before qtTrId() looks up the
    // key.
    instance();
    return qtTrId(key.toUtf8().constData());
}

QString AppLocalization::noticeText(const QString& key, const QString& detail)
{
    QString head = key.isEmpty() ? QString() : tr(key);
    // Tested before the empty detail so that the placeholder is never shown: "Failed: {detail}"
    // with "timeout" gives "Failed: timeout", and with no detail "Failed: ".
    if (head.contains(QLatin1String("{detail}")))
        return head.replace(QLatin1String("{detail}"), detail);
    if (detail.isEmpty())
        return head;
    return head.isEmpty() ? detail : head + QLatin1Char('\n') + detail;
}

QStringList AppLocalization::supportedLocales() const
{
    return kSupported;
}

QString AppLocalization::matchSupported(const QLocale& locale)
{
    // The region plays no part: Korean of any country gives "ko-KR", and a German system gets
    // "en".
    if (locale.language() == QLocale::Korean)
        return QStringLiteral("ko-KR");
    return kFallbackLocale;
}

QLocale AppLocalization::currentLocale() const
{
    return m_locale == QStringLiteral("ko-KR") ? QLocale(QLocale::Korean, QLocale::SouthKorea)
                                               : QLocale(QLocale::English);
}

QString AppLocalization::lookup(const QString& locale, const QString& key) const
{
    const auto catalog = m_catalogs.constFind(locale);
    if (catalog == m_catalogs.constEnd())
        return {};
    const auto text = catalog->constFind(key);
    return text == catalog->constEnd() ? QString() : *text;
}

void AppLocalization::setLocaleName(const QString& name)
{
    const QString locale = normalise(name);
    if (locale.isEmpty() || locale == m_locale)
        return;
    // Must change before the translator is re-installed, since texts read again at that moment are
    // looked up under m_locale.
    m_locale = locale;
    QSettings().setValue(kLocalePreference, m_locale);
    // Re-installing the translator sends LanguageChange to the application, so
    // widgets and engines re-read their texts.
    QCoreApplication::removeTranslator(m_translator.get());
    QCoreApplication::installTranslator(m_translator.get());
    emit localeChanged();
}
