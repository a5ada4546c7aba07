/*
 * Assembles the User-Agent text from package, device, locale and installation values and keeps it,
 * together with its parts, in one thread-local record that the getters read. initUserAgent() has
 * to run first on a thread; until then the getters called there return empty strings. The two
 * installation identifiers stay outside that record: they are looked up in the preferences at each
 * call and made when the lookup finds nothing.
 */
#include "network/user_agent.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include "network/app_preferences.h"
#include "network/locale_platform.h"
#include "utils/log_print.h"

#ifndef PEXLO_VERSION
// An empty literal keeps QStringLiteral(PEXLO_VERSION) compiling in a build that defines no
// version; the reported version is then empty unless the application set one at run time.
#define PEXLO_VERSION ""
#endif
#ifndef PEXLO_BUILD_NUMBER
#define PEXLO_BUILD_NUMBER ""
#endif

namespace {
struct AgentValues {
    QString customUserAgent;
    QString appName;
    QString appVersion;
    QString appBuildNumber;
    QString appOS;
    QString appDeviceModel;
    QString appDeviceName;
    QString appDeviceCompany;
};
// Filled by initUserAgent() for the calling thread alone; another thread sees its own, still empty
// copy.
thread_local AgentValues t_values;

// A file that can't be opened gives the same empty text as a blank one, so orFallback() covers
// both cases. Trimming removes the line break that ends such system values, which would otherwise
// end up inside the User-Agent.
QString readSysFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString orFallback(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}
} // namespace

PackageInfo PackageInfo::current()
{
    PackageInfo info;
    info.appName = QCoreApplication::applicationName();
    info.version = QCoreApplication::applicationVersion();
    // The version set on the application at run time wins; the build's macro only fills in when
    // that is empty.
    if (info.version.isEmpty())
        info.version = QStringLiteral(PEXLO_VERSION);
    info.buildNumber = QStringLiteral(PEXLO_BUILD_NUMBER);
    return info;
}

DeviceInfo DeviceInfo::current()
{
    DeviceInfo info;
    const QString kernel = QSysInfo::kernelType();
    // The branches compare with Qt's lower-case kernel names. Only Linux reads the model and
    // vendor from system files, so only there can they turn out empty and need a fallback.
    if (kernel == QLatin1String("linux")) {
        info.os = QStringLiteral("Linux");
        info.model = orFallback(readSysFile(QStringLiteral("/sys/devices/virtual/dmi/id/product_name")),
                                QStringLiteral("Unknown Model"));
        info.name = orFallback(QSysInfo::prettyProductName(), QStringLiteral("Unknown Name"));
        info.company = orFallback(readSysFile(QStringLiteral("/sys/devices/virtual/dmi/id/sys_vendor")),
                                  QStringLiteral("Unknown Manufacturer"));
    } else if (kernel == QLatin1String("winnt")) {
        info.os = QStringLiteral("Windows");
        info.model = QStringLiteral("General Desktop");
        info.name = QStringLiteral("General Desktop ") + QSysInfo::machineHostName();
        info.company = QStringLiteral("General Manufacturer");
    } else if (kernel == QLatin1String("darwin")) {
        info.os = QStringLiteral("MacOS");
        info.model = QSysInfo::productType();
        info.name = QStringLiteral("macOS ") + QSysInfo::machineHostName();
        info.company = QStringLiteral("Apple");
    } else {
        // An unlisted system keeps its kernel name, so the User-Agent still tells such platforms
        // apart.
        info.os = kernel;
        info.model = QStringLiteral("Unknown Model");
        info.name = QStringLiteral("Unknown Name");
        info.company = QStringLiteral("Unknown Manufacturer");
    }
    return info;
}

// Characters outside the set are dropped, not replaced: "My App-1.2" becomes "MyApp1.2", and a
// name written wholly in another script becomes empty.
QString sanitizePackageText(const QString& text)
{
    // Only ASCII letters, digits and "_.,"; a plain loop, as this runs at every
    // start (a regular expression would load its engine for it).
    QString result;
    // The result can't be longer than the input, so one allocation is enough.
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' ||
            u == u'.' || u == u',')
            result.append(c);
    }
    return result;
}

void initUserAgent(const PackageInfo& package, const DeviceInfo& device)
{
    t_values.appOS = device.os;
    t_values.appDeviceModel = device.model;
    t_values.appDeviceName = device.name;
    t_values.appDeviceCompany = device.company;

    // Only the name has a fallback after filtering. Version and build number may stay empty, which
    // leaves "app/+" in the text; the separators are written regardless.
    t_values.appName = orFallback(sanitizePackageText(package.appName), QStringLiteral("app"));
    t_values.appBuildNumber = sanitizePackageText(package.buildNumber);
    t_values.appVersion = sanitizePackageText(package.version);

    const QString osId = QSysInfo::kernelType();
    // Reads the fields assigned above, so it has to come last. Name "demo", version "1.2" and
    // build "7" on Linux give a tail of the form "demo/1.2+7 Linux:company(model-name)
    // (uuid+code)". On a first run deviceGenCode() also stores both identifiers.
    t_values.customUserAgent =
        QStringLiteral("Qt/") + QString::fromLatin1(qVersion()) + QStringLiteral(" (") + osId +
        QStringLiteral("; ") + osId + QStringLiteral(" ") + QSysInfo::kernelVersion() + QStringLiteral("; ") +
        LocalePlatform::formedLocaleName() + QStringLiteral("; total cores ") +
        QString::number(QThread::idealThreadCount()) + QStringLiteral(";) ") + t_values.appName +
        QStringLiteral("/") + t_values.appVersion + QStringLiteral("+") + t_values.appBuildNumber +
        QStringLiteral(" ") + t_values.appOS + QStringLiteral(":") + t_values.appDeviceCompany +
        QStringLiteral("(") + t_values.appDeviceModel + QStringLiteral("-") + t_values.appDeviceName +
        QStringLiteral(") (") + deviceGenCode() + QStringLiteral(")");
}

QCoro::Task<> initUserAgent()
{
    // Nothing is awaited here and a QCoro task starts running at the call, so the values are
    // already set when the caller receives the task.
    initUserAgent(PackageInfo::current(), DeviceInfo::current());
    co_return;
}

QString getUserAgent()
{
    // Returns the text as last built; a locale changed since then shows only after another
    // initUserAgent().
    logPrint(QStringLiteral("CustomUserAgent : ") + t_values.customUserAgent);
    return t_values.customUserAgent;
}

QString appName()
{
    return t_values.appName;
}
QString appVersion()
{
    return t_values.appVersion;
}
QString appBuildNumber()
{
    return t_values.appBuildNumber;
}
QString appOS()
{
    return t_values.appOS;
}
QString appDeviceModel()
{
    return t_values.appDeviceModel;
}
QString appDeviceName()
{
    return t_values.appDeviceName;
}
QString appDeviceCompany()
{
    return t_values.appDeviceCompany;
}

QString uuid()
{
    if (const auto stored = app_preferences::readText(QStringLiteral("uuid")))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Stored before it is returned, so that later calls find this value instead of making another.
    app_preferences::writeText(QStringLiteral("uuid"), made);
    return made;
}

QString generateCode()
{
    if (const auto stored = app_preferences::readText(QStringLiteral("generate_code")))
        return *stored;
    QString code;
    while (code.size() < 9) {
        // Draws 0 to 122, where 122 is 'z', and keeps only codes of digits and letters: 65 appends
        // 'A', 64 is drawn again. Rejecting instead of mapping keeps all 62 characters equally
        // likely, at a cost of about 18 draws for nine characters.
        const quint32 c = QRandomGenerator::system()->bounded(123u);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            code.append(QChar(static_cast<char16_t>(c)));
    }
    app_preferences::writeText(QStringLiteral("generate_code"), code);
    return code;
}

QString deviceGenCode()
{
    return uuid() + QStringLiteral("+") + generateCode();
}
