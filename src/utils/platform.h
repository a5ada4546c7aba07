#pragma once

#include <QtGlobal>

// Whether this build runs on a phone (Android, iOS); desktop builds answer false.
constexpr bool kIsPhone =
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    true;
#else
    false;
#endif
