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
    // {"v_app_os", "v_app_version", "v_app_code", "v_country_code", "v_device_code",
    //  "check_token", "v_device_os", "v_device_os_version", "v_device_model",
    //  "v_device_name", "v_device_company", "v_ruvid", "v_push_token"}
    OrderedJson toJson() const;
};

// The records of the reply. Every field is a text that may be absent (a JSON null
// is absent too); a value of another JSON type fails the whole reply with
// ruv_web3::TypeError.

struct Popup {
    std::optional<QString> seq;
    std::optional<QString> title;
    std::optional<QString> contents;
    std::optional<QString> imageUrl;
    std::optional<QString> createDt;
    std::optional<QString> linkPath;
    std::optional<QString> linkType;

    static Popup fromJson(const QJsonValue& json);
    // {"link_Path", "contents", "image_url", "create_dt", "title", "seq", "link_Type"}
    OrderedJson toJson() const;
};

struct Notice {
    std::optional<QString> seq;
    std::optional<QString> title;
    std::optional<QString> contents;
    std::optional<QString> linkpath;
    std::optional<QString> linktype;

    static Notice fromJson(const QJsonValue& json);
    // {"contents", "linkpath", "linktype", "title", "seq"}
    OrderedJson toJson() const;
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
    // {"msg", "date", "country", "ver", "code", "update", "check_token", "user_ruvid"}
    OrderedJson toJson() const;
};

struct APIDevice {
    std::optional<QString> date;
    std::optional<QString> type;

    static APIDevice fromJson(const QJsonValue& json);
    // {"date", "type"}
    OrderedJson toJson() const;
};

struct InitResponse {
    QList<Popup> popup; // the reply's "pupup", in reply order
    std::optional<Version> version;
    std::optional<APIDevice> apiDevice;
    std::optional<Notice> notice;

    // Throws ruv_web3::TypeError when the reply does not fit the records.
    static InitResponse fromJson(const QJsonValue& json);
    // {"pupup", "version", "APIDevice", "notice"}, absent records as null.
    OrderedJson toJson() const;
};

// Posts the report as JSON to InitRequest::url(). Only a reply of status 200 is
// read: its InitResponse, or a TypeError when it does not fit the records; any
// other status gives none. Transport failures reach the caller.
QCoro::Task<std::optional<InitResponse>> postInitRequest(InitRequest request);

} // namespace initialize
