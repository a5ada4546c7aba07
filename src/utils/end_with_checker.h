#pragma once

#include <QString>
#include <QStringList>

// The extension test of picked and dropped files.
class EndWithChecker {
public:
    // True when the path ends with one of the extensions, each taken without one
    // leading ".", in any letter case: "key.RUVKEY" and "keyruvkey" pass for
    // ".ruvkey", "key.ruvkey.txt" does not. An empty path or list gives false.
    static bool checkEndWith(const QStringList& extensions, const QString& path);
};
