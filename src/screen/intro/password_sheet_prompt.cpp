/*
 * Shows the password sheet through the shared overlay service, suspends until it closes and turns
 * the loosely typed answer into an optional string.
 */
#include "screen/intro/password_sheet_prompt.h"

#include <QUrl>
#include <QVariant>

#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

QCoro::Task<std::optional<QString>> PasswordSheetPrompt::askPassword(PasswordSheetRequest request)
{
    const QVariant answer = co_await OverlayService::instance().showBottomSheet(
        QUrl(QStringLiteral("qrc:/qml/screen/intro/KeystorePasswordSheet.qml")),
        {{QStringLiteral("header"), request.headerCaption},
         {QStringLiteral("message"),
          request.message.isEmpty() ? QString() : AppLocalization::tr(request.message)},
         {QStringLiteral("confirm"), request.confirm}});
    // Only a string counts as an answer. An empty string is still returned as text, which keeps it
    // distinct from no answer.
    if (!answer.isValid() || answer.isNull() || answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer.toString();
}
