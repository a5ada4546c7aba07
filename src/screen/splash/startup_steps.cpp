#include "screen/splash/startup_steps.h"

#include <stdexcept>

#include <QUrl>
#include <QVariantMap>

#include "network/initialize/init_request.h"
#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"

namespace {

// The start-up steps of this build. Each step calls the job that owns its data;
// a job that this build does not have yet fails its step with a clear text, so
// the splash shows it and goes on with what is stored.
class StartupSteps : public SplashSteps {
public:
    QCoro::Task<QJsonArray> pullNodes() override
    {
        throw std::runtime_error("The node list service is not available.");
        co_return QJsonArray();
    }

    QCoro::Task<QJsonArray> updateCoins() override
    {
        throw std::runtime_error("The coin list service is not available.");
        co_return QJsonArray();
    }

    // The service's "/init" report. The push token is sent when the engine's local
    // store holds one; this build has no handle to it yet, so none is sent.
    QCoro::Task<std::optional<QJsonArray>> updateNotifications() override
    {
        const std::optional<initialize::InitResponse> reply =
            co_await initialize::postInitRequest(initialize::InitRequest(std::nullopt));
        if (!reply)
            co_return std::nullopt;
        logPrint(QStringLiteral("initResponse : ") + reply->toJson().toJsonText());
        QJsonArray popups;
        for (const initialize::Popup& popup : reply->popup)
            popups.append(popup.toJson().toJsonValue());
        co_return popups;
    }

    QCoro::Task<QJsonArray> storedNodes() override { co_return QJsonArray(); }
    QCoro::Task<QJsonArray> storedCoins() override { co_return QJsonArray(); }

    QCoro::Task<bool> hasKeystore() override { co_return false; }

    QCoro::Task<> armAppLock() override { co_return; }

    QCoro::Task<> showNoticePopups(QJsonArray popups) override
    {
        const QVariantMap properties{{QStringLiteral("popups"), popups.toVariantList()},
                                     {QStringLiteral("showDismissButton"), true}};
        const QVariantMap options{{QStringLiteral("transparent"), true}, {QStringLiteral("inset"), 16}};
        co_await OverlayService::instance().showDialog(
            QUrl(QStringLiteral("qrc:/qml/screen/notification/NotificationPopupWidget.qml")), properties,
            options);
    }
};

} // namespace

std::shared_ptr<SplashSteps> makeStartupSteps() { return std::make_shared<StartupSteps>(); }
