#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/ordered_json.h"

// The start-up report: at start-up and when the wallet list counts its notices,
// the application posts who it is and on which device to the platform service's
// "/init", which answers with notice popups and version, device and notice records.
namespace initialize {

using ruv_web3::OrderedJson;

// The body of the report. Every field is read when the request is made.
class InitRequest {
public:
    // `pushToken` is sent as given: the empty text by default, JSON null when
    // absent. The country code comes from `locale`.
    explicit InitRequest(std::optional<QString> pushToken = QString(),
                         const QLocale& locale = QLocale::system());

    QString appOs;
    QString appVersion;
    QString appCode;
    QString countryCode; // lower case: "us", "kr"
    QString deviceCode;
    QString checkToken;
    QString deviceOs;
    QString deviceOsVersion;
    QString deviceModel;
    QString deviceName;
    QString deviceCompany;
    QString ruvId; // always empty
    std::optional<QString> pushToken;

    // The service URL followed by "/init".
    static QString url();
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("v_app_os", self.appOs);
        visit("v_app_version", self.appVersion);
        visit("v_app_code", self.appCode);
        visit("v_country_code", self.countryCode);
        visit("v_device_code", self.deviceCode);
        visit("check_token", self.checkToken);
        visit("v_device_os", self.deviceOs);
        visit("v_device_os_version", self.deviceOsVersion);
        visit("v_device_model", self.deviceModel);
        visit("v_device_name", self.deviceName);
        visit("v_device_company", self.deviceCompany);
        visit("v_ruvid", self.ruvId);
        visit("v_push_token", self.pushToken);
    }
};

// The records of the reply. Every field is a text that may be absent (a JSON null
// is absent too); a value of another JSON type fails the whole reply with
// ruv_web3::TypeError. Each record names its keys, in writing order, in `fields`
// (ruv_web3/core/json_fields.h).

struct Popup {
    std::optional<QString> seq;
    std::optional<QString> title;
    std::optional<QString> contents;
    std::optional<QString> imageUrl;
    std::optional<QString> createDt;
    std::optional<QString> linkPath;
    std::optional<QString> linkType;

    static Popup fromJson(const QJsonValue& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("link_Path", self.linkPath);
        visit("contents", self.contents);
        visit("image_url", self.imageUrl);
        visit("create_dt", self.createDt);
        visit("title", self.title);
        visit("seq", self.seq);
        visit("link_Type", self.linkType);
    }
};

struct Notice {
    std::optional<QString> seq;
    std::optional<QString> title;
    std::optional<QString> contents;
    std::optional<QString> linkpath;
    std::optional<QString> linktype;

    static Notice fromJson(const QJsonValue& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("contents", self.contents);
        visit("linkpath", self.linkpath);
        visit("linktype", self.linktype);
        visit("title", self.title);
        visit("seq", self.seq);
    }
};

struct Version {
    std::optional<QString> msg;
    std::optional<QString> date;
    std::optional<QString> country;
    std::optional<QString> ver;
    std::optional<QString> code;
    std::optional<QString> update;
    std::optional<QString> checkToken;
    std::optional<QString> userRuvid;

    static Version fromJson(const QJsonValue& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("msg", self.msg);
        visit("date", self.date);
        visit("country", self.country);
        visit("ver", self.ver);
        visit("code", self.code);
        visit("update", self.update);
        visit("check_token", self.checkToken);
        visit("user_ruvid", self.userRuvid);
    }
};

struct APIDevice {
    std::optional<QString> date;
    std::optional<QString> type;

    static APIDevice fromJson(const QJsonValue& json);
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("date", self.date);
        visit("type", self.type);
    }
};

struct InitResponse {
    QList<Popup> popup; // the reply's "pupup", in reply order
    std::optional<Version> version;
    std::optional<APIDevice> apiDevice;
    std::optional<Notice> notice;

    // Throws ruv_web3::TypeError when the reply does not fit the records.
    static InitResponse fromJson(const QJsonValue& json);
    // Absent records as null.
    OrderedJson toJson() const;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("pupup", self.popup, readPopups);
        visit("version", self.version);
        visit("APIDevice", self.apiDevice);
        visit("notice", self.notice);
    }

private:
    // Absent or null: none.
    static QList<Popup> readPopups(const QJsonObject& json, const QString& key);
};

// Posts the report as JSON to InitRequest::url(). Only a reply of status 200 is
// read: its InitResponse, or a TypeError when it does not fit the records; any
// other status gives none. Transport failures reach the caller.
QCoro::Task<std::optional<InitResponse>> postInitRequest(InitRequest request);

} // namespace initialize
