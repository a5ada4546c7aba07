#pragma once

#include <QString>
#include <QStringList>

// The profile (databases with the keystores, preferences with the PIN record,
// the hand-over file of a second start) is the user's alone: its folders 0700 and
// its files 0600.
namespace private_files {

// From now on, this process creates files 0600 and folders 0700 (umask 077).
void createPrivately();

// Tightens a profile folder that exists: the folder and every folder below it to
// 0700, every file to 0600. Symbolic links are not followed. Returns the count of
// entries whose mode was changed.
int tighten(const QString& folder);

} // namespace private_files
