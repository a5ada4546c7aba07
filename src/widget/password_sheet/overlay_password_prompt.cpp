#include "widget/password_sheet/overlay_password_prompt.h"

#include <QUrl>
#include <QVariantMap>

#include "widget/overlay/overlay_service.h"

QCoro::Task<std::optional<QString>> OverlayPasswordPrompt::askPassword(PasswordSheetRequest request)
{
    const QVariantMap properties{
        {QStringLiteral("deviceAuth"), request.deviceUnlock},
        {QStringLiteral("verify"), request.confirm},
        {QStringLiteral("message"), request.message},
        {QStringLiteral("headerCaption"), request.headerCaption},
    };
    QVariant result = co_await OverlayService::instance().showBottomSheet(QUrl(kSheet), properties);
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    QString password = result.toString();
    result.clear();
    co_return password;
}
