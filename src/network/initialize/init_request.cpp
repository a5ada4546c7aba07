#include "network/initialize/init_request.h"

#include <QJsonArray>
#include <QSysInfo>

#include "network/api_list.h"
#include "network/http.h"
#include "network/locale_platform.h"
#include "network/user_agent.h"
#include "ruv_web3/core/json_read.h"

namespace initialize {

namespace json_read = ruv_web3::json_read;

namespace {

OrderedJson text(const std::optional<QString>& value)
{
    return value ? OrderedJson(*value) : OrderedJson();
}

template <typename Record> OrderedJson record(const std::optional<Record>& value)
{
    return value ? value->toJson() : OrderedJson();
}

template <typename Record> std::optional<Record> optRecord(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return Record::fromJson(value);
}

QJsonObject object(const QJsonValue& json, const char* what)
{
    return json_read::requireObject(json, QLatin1String(what));
}

} // namespace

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
    return OrderedJson::object({
        {QStringLiteral("v_app_os"), appOs},
        {QStringLiteral("v_app_version"), appVersion},
        {QStringLiteral("v_app_code"), appCode},
        {QStringLiteral("v_country_code"), countryCode},
        {QStringLiteral("v_device_code"), deviceCode},
        {QStringLiteral("check_token"), checkToken},
        {QStringLiteral("v_device_os"), deviceOs},
        {QStringLiteral("v_device_os_version"), deviceOsVersion},
        {QStringLiteral("v_device_model"), deviceModel},
        {QStringLiteral("v_device_name"), deviceName},
        {QStringLiteral("v_device_company"), deviceCompany},
        {QStringLiteral("v_ruvid"), ruvId},
        {QStringLiteral("v_push_token"), text(pushToken)},
    });
}

Popup Popup::fromJson(const QJsonValue& json)
{
    const QJsonObject o = object(json, "pupup");
    Popup p;
    p.linkPath = json_read::optString(o, QStringLiteral("link_Path"));
    p.contents = json_read::optString(o, QStringLiteral("contents"));
    p.imageUrl = json_read::optString(o, QStringLiteral("image_url"));
    p.createDt = json_read::optString(o, QStringLiteral("create_dt"));
    p.title = json_read::optString(o, QStringLiteral("title"));
    p.seq = json_read::optString(o, QStringLiteral("seq"));
    p.linkType = json_read::optString(o, QStringLiteral("link_Type"));
    return p;
}

OrderedJson Popup::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("link_Path"), text(linkPath)},
        {QStringLiteral("contents"), text(contents)},
        {QStringLiteral("image_url"), text(imageUrl)},
        {QStringLiteral("create_dt"), text(createDt)},
        {QStringLiteral("title"), text(title)},
        {QStringLiteral("seq"), text(seq)},
        {QStringLiteral("link_Type"), text(linkType)},
    });
}

Notice Notice::fromJson(const QJsonValue& json)
{
    const QJsonObject o = object(json, "notice");
    Notice n;
    n.contents = json_read::optString(o, QStringLiteral("contents"));
    n.linkpath = json_read::optString(o, QStringLiteral("linkpath"));
    n.linktype = json_read::optString(o, QStringLiteral("linktype"));
    n.title = json_read::optString(o, QStringLiteral("title"));
    n.seq = json_read::optString(o, QStringLiteral("seq"));
    return n;
}

OrderedJson Notice::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("contents"), text(contents)},
        {QStringLiteral("linkpath"), text(linkpath)},
        {QStringLiteral("linktype"), text(linktype)},
        {QStringLiteral("title"), text(title)},
        {QStringLiteral("seq"), text(seq)},
    });
}

Version Version::fromJson(const QJsonValue& json)
{
    const QJsonObject o = object(json, "version");
    Version v;
    v.msg = json_read::optString(o, QStringLiteral("msg"));
    v.date = json_read::optString(o, QStringLiteral("date"));
    v.country = json_read::optString(o, QStringLiteral("country"));
    v.ver = json_read::optString(o, QStringLiteral("ver"));
    v.code = json_read::optString(o, QStringLiteral("code"));
    v.update = json_read::optString(o, QStringLiteral("update"));
    v.checkToken = json_read::optString(o, QStringLiteral("check_token"));
    v.userRuvid = json_read::optString(o, QStringLiteral("user_ruvid"));
    return v;
}

OrderedJson Version::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("msg"), text(msg)},
        {QStringLiteral("date"), text(date)},
        {QStringLiteral("country"), text(country)},
        {QStringLiteral("ver"), text(ver)},
        {QStringLiteral("code"), text(code)},
        {QStringLiteral("update"), text(update)},
        {QStringLiteral("check_token"), text(checkToken)},
        {QStringLiteral("user_ruvid"), text(userRuvid)},
    });
}

APIDevice APIDevice::fromJson(const QJsonValue& json)
{
    const QJsonObject o = object(json, "APIDevice");
    APIDevice d;
    d.date = json_read::optString(o, QStringLiteral("date"));
    d.type = json_read::optString(o, QStringLiteral("type"));
    return d;
}

OrderedJson APIDevice::toJson() const
{
    return OrderedJson::object({{QStringLiteral("date"), text(date)}, {QStringLiteral("type"), text(type)}});
}

InitResponse InitResponse::fromJson(const QJsonValue& json)
{
    const QJsonObject o = object(json, "init response");
    InitResponse response;
    const QJsonValue popups = o.value(QStringLiteral("pupup"));
    if (!popups.isUndefined() && !popups.isNull()) {
        if (!popups.isArray())
            throw ruv_web3::TypeError(
                QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>' of 'pupup'")
                    .arg(json_read::kindName(popups)));
        for (const QJsonValue& item : popups.toArray())
            response.popup.append(Popup::fromJson(item));
    }
    response.version = optRecord<Version>(o, QStringLiteral("version"));
    response.apiDevice = optRecord<APIDevice>(o, QStringLiteral("APIDevice"));
    response.notice = optRecord<Notice>(o, QStringLiteral("notice"));
    return response;
}

OrderedJson InitResponse::toJson() const
{
    OrderedJson popups = OrderedJson::array();
    for (const Popup& p : popup)
        popups.append(p.toJson());
    return OrderedJson::object({
        {QStringLiteral("pupup"), popups},
        {QStringLiteral("version"), record(version)},
        {QStringLiteral("APIDevice"), record(apiDevice)},
        {QStringLiteral("notice"), record(notice)},
    });
}

QCoro::Task<std::optional<InitResponse>> postInitRequest(InitRequest request)
{
    http::Headers headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const http::HttpResponse reply =
        co_await http::post(InitRequest::url(), request.toJson().toJsonText(), std::nullopt, &headers);
    if (reply.statusCode != 200)
        co_return std::nullopt;
    co_return InitResponse::fromJson(json_read::decode(reply.bodyBytes));
}

} // namespace initialize
