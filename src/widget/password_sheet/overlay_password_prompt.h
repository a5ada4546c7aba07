#pragma once

#include "flows/keystore/keystore_export_context.h"

// The password sheet on the window's overlays: each request opens
// PasswordBottomWidget.qml as a bottom sheet and yields what it closes with.
class OverlayPasswordPrompt : public PasswordPrompt {
public:
    static inline const QString kSheet = QStringLiteral("qrc:/qml/widget/password/PasswordBottomWidget.qml");

    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) override;
};
