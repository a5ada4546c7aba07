#pragma once

#include <QString>

// Whether a host names this machine: 127.0.0.1, ::1 or localhost (any case).
// Plain http is allowed to such hosts only (the local network's services).
bool isLoopbackHost(const QString& host);
