#pragma once

#include "flows/keystore/keystore_export_context.h"

// The keystore file flows' password sheet on the window: a bottom sheet with the
// request's message and one field (two that must match when the request asks for
// a confirmation). It yields the text, or nothing when it is dismissed.
class PasswordSheetPrompt : public PasswordPrompt {
public:
    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) override;
};

// A prompt that is never meant to be shown (the backup asks nothing): it yields
// nothing.
class NoPasswordPrompt : public PasswordPrompt {
public:
    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest) override { co_return std::nullopt; }
};
