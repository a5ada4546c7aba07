#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// The application's identity on the wire: the User-Agent, the package and device
// values it is built from, and the installation's two device identifiers.

struct PackageInfo {
    QString appName;
    QString version;
    QString buildNumber;

    // The running application's name and version, and this build's number.
    static PackageInfo current();
};

struct DeviceInfo {
    QString os; // "Linux", "Windows", "MacOS", or the system's own identifier
    QString model;
    QString name;
    QString company;

    // What this machine reports; fallbacks where it reports nothing.
    static DeviceInfo current();
};

// Builds the User-Agent and the values below from the platform, the package and
// the device (making the device identifiers on first need). Run at each
// configuration reset, before any request of this layer.
QCoro::Task<> initUserAgent();
// The same from given package and device values.
void initUserAgent(const PackageInfo& package, const DeviceInfo& device);

// Logs "CustomUserAgent : …" through the application's gate and returns it.
QString getUserAgent();

QString appName();
QString appVersion();
QString appBuildNumber();
QString appOS();
QString appDeviceModel();
QString appDeviceName();
QString appDeviceCompany();

// Keeps only digits, ASCII letters, "_", "." and ",".
QString sanitizePackageText(const QString& text);

// The stored installation identifiers, made and stored on first need: a random
// version-4 UUID, and nine characters from [0-9A-Za-z] drawn from the system's
// secure random source. A stored value, even an empty one, is never replaced.
QString uuid();
QString generateCode();
// uuid() + "+" + generateCode()
QString deviceGenCode();
