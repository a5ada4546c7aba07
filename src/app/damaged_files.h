#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "widget/damaged_file/damaged_file_prompt.h"

// The window's answer to a data file found damaged after the start: the damage
// handler of the configuration's databases (see DamagedFilePrompt).
void reportDamagedFile(const QString& file);

// The question itself, in the window's dialog.
QCoro::Task<DamagedFilePrompt::Choice> askAboutDamagedFile(QString file, bool heldKeystores);
