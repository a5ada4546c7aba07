#pragma once

#include <exception>

#include <QString>

#include "widget/localization/app_localization.h"

// Texts the wallet list's view models show: catalog entries and the message of a
// failed step.
namespace wallet_state_texts {

inline QString catalog(const char* key)
{
    return AppLocalization::tr(QString::fromLatin1(key));
}

// The failure's message; empty for a failure that is no std::exception.
inline QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace wallet_state_texts
