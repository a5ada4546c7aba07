/*
 * Builds the start-up report, posts it and turns the answer into records. Reading and writing both
 * run through json_fields, driven by each class's `fields` template, so a key is added or renamed
 * there and not here. Each fromJson first requires a JSON object; InitResponse then reads its
 * nested records and hands "pupup" to its own list reader.
 */
#include "network/initialize/init_request.h"

#include <QJsonArray>
#include <QSysInfo>

#include "network/api_list.h"
#include "network/http.h"
#include "network/locale_platform.h"
#include "network/user_agent.h"
#include "ruv_web3/core/json_fields.h"
#include "ruv_web3/core/json_read.h"

namespace initialize {

namespace json_fields = ruv_web3::json_fields;
namespace json_read = ruv_web3::json_read;

namespace {

QJsonObject object(const QJsonValue& json, const char* what)
{
    return json_read::requireObject(json, QLatin1String(what));
}

} // namespace

// The country is the second part of the lower-cased locale name: "ko_KR" becomes "ko_kr", then
// "kr"; a name without "_" gives an empty text. ::appVersion() needs its "::" because the member
// of the same name hides the function. The device's OS version is the kernel's, not the product's.
InitRequest::InitRequest(std::optional<QString> pushToken_, const QLocale& locale)
    : appOs(appOS()), appVersion(::appVersion()), appCode(appBuildNumber()),
      countryCode(LocalePlatform::formedLocaleName(locale).toLower().split(QLatin1Char('_')).value(1)),
      deviceCode(generateCode()), checkToken(ruvelantApi().service.checkToken), deviceOs(appOS()),
      deviceOsVersion(QSysInfo::kernelVersion()), deviceModel(appDeviceModel()), deviceName(appDeviceName()),
      deviceCompany(appDeviceCompany()), pushToken(std::move(pushToken_))
{
}

QString InitRequest::url()
{
    return ruvelantApi().service.service + QStringLiteral("/init");
}

OrderedJson InitRequest::toJson() const
{
    return json_fields::write(*this);
}

Popup Popup::fromJson(const QJsonValue& json)
{
    return json_fields::read<Popup>(object(json, "pupup"));
}

OrderedJson Popup::toJson() const
{
    return json_fields::write(*this);
}

Notice Notice::fromJson(const QJsonValue& json)
{
    return json_fields::read<Notice>(object(json, "notice"));
}

OrderedJson Notice::toJson() const
{
    return json_fields::write(*this);
}

Version Version::fromJson(const QJsonValue& json)
{
    return json_fields::read<Version>(object(json, "version"));
}

OrderedJson Version::toJson() const
{
    return json_fields::write(*this);
}

APIDevice APIDevice::fromJson(const QJsonValue& json)
{
    return json_fields::read<APIDevice>(object(json, "APIDevice"));
}

OrderedJson APIDevice::toJson() const
{
    return json_fields::write(*this);
}

QList<Popup> InitResponse::readPopups(const QJsonObject& json, const QString& key)
{
    const QJsonValue popups = json.value(key);
    QList<Popup> out;
    // A missing key reads as undefined; both cases give an empty list, as an empty array does.
    if (popups.isUndefined() || popups.isNull())
        return out;
    if (!popups.isArray())
        throw ruv_web3::TypeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of '%2'")
                                      .arg(json_read::kindName(popups), key));
    // One item that does not fit throws and discards the popups already read.
    for (const QJsonValue& item : popups.toArray())
        out.append(Popup::fromJson(item));
    return out;
}

InitResponse InitResponse::fromJson(const QJsonValue& json)
{
    return json_fields::read<InitResponse>(object(json, "init response"));
}

OrderedJson InitResponse::toJson() const
{
    return json_fields::write(*this);
}

QCoro::Task<std::optional<InitResponse>> postInitRequest(InitRequest request)
{
    // Lives in the coroutine's frame, so the pointer given to post stays valid across the wait.
    http::Headers headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const http::HttpResponse reply =
        co_await http::post(InitRequest::url(), request.toJson().toJsonText(), std::nullopt, &headers);
    // Checked before decoding, so an error page that is not JSON gives none instead of throwing.
    if (reply.statusCode != 200)
        co_return std::nullopt;
    co_return InitResponse::fromJson(json_read::decode(reply.bodyBytes));
}

} // namespace initialize
