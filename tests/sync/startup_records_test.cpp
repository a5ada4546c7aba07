// The start-up report and the registration request: their bodies as the services
// receive them, and the reply records.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSysInfo>

#include "common/fakes/platform_service_fakes.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "network/api_list.h"
#include "network/app_preferences.h"
#include "network/initialize/init_request.h"
#include "network/join/join_register_request.h"
#include "network/user_agent.h"
#include "ruv_web3/core/json_read.h"

using namespace initialize;
using namespace join;

namespace {

// Fixes the device, the app version and the endpoints before each test, so that whole request
// bodies can be compared as text. GoogleTest builds a new fixture for each test, so the fakes
// start without recorded requests.
class StartupRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_preferences::writeText(QStringLiteral("uuid"),
                                   QStringLiteral("11111111-2222-4333-8444-555555555555"));
        app_preferences::writeText(QStringLiteral("generate_code"), QStringLiteral("AbC123xyZ"));
        // These values come back in the init body: version and code from the package, then system,
        // model, name and company from the device.
        initUserAgent(PackageInfo{"Pexlo", "1.2.0", "7"}, DeviceInfo{"Linux", "Model X", "Debian", "Maker"});
        // "service" holds the address of the registration host and "api" that of the platform
        // service. Swapped, each request would reach the wrong fake.
        const QJsonObject asset{
            {"ruvelant",
             QJsonObject{{"service", ca.baseUrl()}, {"api", service.baseUrl()}, {"checkToken", "4821"}}}};
        loadApiListFromJson(QJsonDocument(asset).toJson(), Network::MAIN_NET);
    }

    fakes::FakeServiceApi service;
    fakes::FakeCaApi ca;
};

// The texts passed here are valid JSON, so in the tests of unfit replies the TypeError comes from
// reading the record, not from decoding.
QJsonValue parse(const char* text)
{
    return ruv_web3::json_read::decode(QByteArray(text));
}

} // namespace

TEST_F(StartupRecords, InitRequestBodyAsTheServiceReceivesIt)
{
    // "pupup" is the key on the wire; its items are read into the field `popup`.
    service.setInitReply(fakes::Reply::json(QJsonObject{{"pupup", QJsonArray{QJsonObject{{"seq", "3"}}}}}));
    // An explicit locale makes the country "us" on any machine, and an empty push token is sent as
    // "" rather than null.
    const auto response =
        runTask(postInitRequest(InitRequest(QString(), QLocale(QLocale::English, QLocale::UnitedStates))));

    ASSERT_EQ(service.requests().size(), 1);
    const fakes::Request& sent = service.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/init");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // Only the kernel version depends on the machine. The rest is literal, including the order of
    // the members, because the bytes are compared.
    const QByteArray expected =
        R"({"v_app_os":"Linux","v_app_version":"1.2.0","v_app_code":"7",)"
        R"("v_country_code":"us","v_device_code":"AbC123xyZ","check_token":"4821",)"
        R"("v_device_os":"Linux","v_device_os_version":")" +
        QSysInfo::kernelVersion().toUtf8() +
        R"(","v_device_model":"Model X","v_device_name":"Debian","v_device_company":"Maker",)"
        R"("v_ruvid":"","v_push_token":""})";
    EXPECT_EQ(sent.body, expected);

    // The optional has to hold a value before the lines below may look into it, so this stops the
    // test instead of just recording a failure.
    ASSERT_TRUE(response.has_value());
    ASSERT_EQ(response->popup.size(), 1);
    EXPECT_EQ(response->popup.first().seq, "3");
}

TEST_F(StartupRecords, InitRequestPushTokenAndCountry)
{
    // No token at all becomes JSON null, which differs from the empty string that an empty QString
    // gives in the test above.
    EXPECT_EQ(InitRequest(std::nullopt).toJson().value("v_push_token"), ruv_web3::OrderedJson());
    EXPECT_EQ(InitRequest(QStringLiteral("tok")).toJson().value("v_push_token"),
              ruv_web3::OrderedJson("tok"));
    // The country comes from the given locale and is written in lower case.
    EXPECT_EQ(InitRequest(QString(), QLocale(QLocale::Korean, QLocale::SouthKorea)).countryCode, "kr");
    EXPECT_EQ(InitRequest::url(), service.baseUrl() + "/init");
}

TEST_F(StartupRecords, InitReplyOtherThan200IsNotRead)
{
    // The body is not JSON, so decoding it would fail. An empty result without an exception shows
    // that the status is looked at first.
    service.setInitReply(fakes::Reply{500, "not json", "text/plain"});
    EXPECT_EQ(runTask(postInitRequest(InitRequest())), std::nullopt);
}

TEST(InitResponse, ReadsAndWritesTheRecords)
{
    // Each reply is read and written again. A missing member and a null one end up the same: an
    // empty list for "pupup", null for the others. The key "popup" is ignored, so its item does
    // not show up in the output.
    const struct {
        const char* reply;
        const char* json;
    } cases[] = {
        {"{}", R"({"pupup":[],"version":null,"APIDevice":null,"notice":null})"},
        {R"({"popup":[{"seq":"1"}]})", R"({"pupup":[],"version":null,"APIDevice":null,"notice":null})"},
        {R"({"pupup":null,"version":null})", R"({"pupup":[],"version":null,"APIDevice":null,"notice":null})"},
        {R"({"pupup":[{"seq":"1","title":"T","contents":"C","image_url":"I","create_dt":"D","link_Path":"P","link_Type":"L"},{}],)"
         R"("version":{"ver":"2.0","code":"20","update":"Y","check_token":"4821","user_ruvid":null},)"
         R"("APIDevice":{"type":"A","date":"d"},"notice":{"seq":"9","linkpath":"p","linktype":"t"}})",
         R"({"pupup":[{"link_Path":"P","contents":"C","image_url":"I","create_dt":"D","title":"T","seq":"1","link_Type":"L"},)"
         R"({"link_Path":null,"contents":null,"image_url":null,"create_dt":null,"title":null,"seq":null,"link_Type":null}],)"
         R"("version":{"msg":null,"date":null,"country":null,"ver":"2.0","code":"20","update":"Y","check_token":"4821","user_ruvid":null},)"
         R"("APIDevice":{"date":"d","type":"A"},)"
         R"("notice":{"contents":null,"linkpath":"p","linktype":"t","title":null,"seq":"9"}})"},
    };
    // Compared as bytes: the output follows the record's own member order, not that of the reply.
    // An empty object among the items gives a record with each field null.
    for (const auto& c : cases)
        EXPECT_EQ(InitResponse::fromJson(parse(c.reply)).toJson().toJson(), QByteArray(c.json)) << c.reply;
}

TEST(InitResponse, RepliesThatDoNotFitFail)
{
    // Types are not converted: the number 3 is no "seq" and the text "2.0" is no "version". An
    // object or a list in the place of the other fails as well, at the top level and inside.
    for (const char* reply : {R"([])", R"("text")", R"({"pupup":{}})", R"({"pupup":[{"seq":3}]})",
                              R"({"pupup":[1]})", R"({"version":"2.0"})", R"({"version":{"ver":2}})",
                              R"({"notice":{"seq":true}})", R"({"APIDevice":[]})"})
        EXPECT_THROW(InitResponse::fromJson(parse(reply)), ruv_web3::TypeError) << reply;
}

TEST_F(StartupRecords, RegistrationBodyAsTheCaReceivesIt)
{
    ca.setRegisterReply(fakes::Reply::json(QJsonObject{
        {"message", "ok"}, {"result", QJsonObject{{"id", 17}, {"ruvId", "00000000000000120001"}}}}));
    const auto response = runTask(postJoinRegister(JoinRegisterRequest("ko_KR", "0xabc123", "Kim")));

    ASSERT_EQ(ca.requests().size(), 1);
    const fakes::Request& sent = ca.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/ca/v1/citizenInfo");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // One placeholder fills both "id" and "mobileNum"; the name, the key hash and the country are
    // the caller's.
    const QString id = JoinRegisterRequest::placeholderId;
    EXPECT_EQ(QString::fromUtf8(sent.body),
              R"({"id":")" + id + R"(","email":")" + JoinRegisterRequest::placeholderEmail +
                  R"(","userNm":"Kim","mobileNum":")" + id +
                  R"(","publicKeyHash":"0xabc123","verificationType":"CELL_PHONE","country":"ko_KR"})");

    // Both the response and its result are optional, so both are checked before the fields are
    // read.
    ASSERT_TRUE(response && response->result);
    // The RuvID is text and keeps its leading zeros, whereas the id is a number.
    EXPECT_EQ(response->result->ruvId, "00000000000000120001");
    EXPECT_EQ(response->result->id(), 17);
}

TEST_F(StartupRecords, RegistrationsDifferOnlyInTheUsersFields)
{
    // The two requests differ in all three arguments, so a member that is equal in both cannot
    // depend on them.
    auto a = JoinRegisterRequest("ko_KR", "0x01", "Kim").toJson();
    auto b = JoinRegisterRequest("en_US", "0x02", "Lee").toJson();
    for (const char* key : {"id", "email", "mobileNum", "verificationType"})
        EXPECT_EQ(a.value(key), b.value(key)) << key;
    EXPECT_EQ(JoinRegisterRequest::url(), ca.baseUrl() + "/ca/v1/citizenInfo");
}

TEST_F(StartupRecords, RegistrationReplyOtherThan200IsNotRead)
{
    // As with the init reply, a body that cannot be decoded proves that a status other than 200
    // ends the reading early.
    ca.setRegisterReply(fakes::Reply{409, "{not json", "text/plain"});
    EXPECT_EQ(runTask(postJoinRegister(JoinRegisterRequest("ko_KR", "0x01", "Kim"))), std::nullopt);
}

TEST(JoinRegisterResponse, ReadsAndWritesTheRecords)
{
    // The last reply lists its members in reverse, and the output must still come in the record's
    // order. A missing id is written as null, while id() answers 0 for it.
    const struct {
        const char* reply;
        const char* json;
        qint64 id;
    } cases[] = {
        {R"({"message":"done"})", R"({"message":"done","result":null})", 0},
        {R"({"result":{"ruvId":"0001"}})",
         R"({"message":null,"result":{"id":null,"ruvId":"0001","citizenId":null,"caOrgId":null,"userNm":null,"email":null,"mobileNum":null,"birthday":null}})",
         0},
        {R"({"message":null,"result":{"birthday":"1990","mobileNum":"0000","email":"e","userNm":"u","caOrgId":4,"citizenId":"c","ruvId":"r","id":17}})",
         R"({"message":null,"result":{"id":17,"ruvId":"r","citizenId":"c","caOrgId":4,"userNm":"u","email":"e","mobileNum":"0000","birthday":"1990"}})",
         17},
    };
    for (const auto& c : cases) {
        const JoinRegisterResponse response = JoinRegisterResponse::fromJson(parse(c.reply));
        EXPECT_EQ(response.toJson().toJson(), QByteArray(c.json)) << c.reply;
        // The first case has no result, so its expected id is not compared.
        if (response.result)
            EXPECT_EQ(response.result->id(), c.id) << c.reply;
    }
}

TEST(JoinRegisterResponse, RepliesThatDoNotFitFail)
{
    // Numbers are strict too: "17" as text is no id, and 1.5 is no "caOrgId" because it is not
    // whole.
    for (const char* reply : {R"([])", R"({"message":1})", R"({"result":"x"})", R"({"result":{"id":"17"}})",
                              R"({"result":{"caOrgId":1.5}})", R"({"result":{"ruvId":12}})"})
        EXPECT_THROW(JoinRegisterResponse::fromJson(parse(reply)), ruv_web3::TypeError) << reply;
}
