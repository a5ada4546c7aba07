/*
 * Checks the URLs that explorer requests build, their JSON forms and the texts of the two
 * exceptions. The fixture loads two hosts into the shared endpoint list, and toRequestUrl picks
 * one by its channel. The list stays loaded after a test, so a test that needs other hosts has to
 * load them itself.
 */
#include <gtest/gtest.h>

#include "history/explorer_hosts.h"
#include "network/ruvscan_v2/ruvscan_exception.h"
#include "network/ruvscan_v2/ruvscan_request.h"

namespace {

class ExplorerRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two hosts differ in form on purpose: a bare name gets https in front, while a full
        // address keeps its http scheme and port, and its final slash is not doubled in the URL.
        useExplorerHosts(QStringLiteral("api.main.example"), QStringLiteral("http://127.0.0.1:9/"));
    }
};

const QString kRuvId = QStringLiteral("0x0001000000000012000a");

TEST_F(ExplorerRequest, Urls)
{
    struct Case {
        QUrl url;
        const char* expected;
    };
    // The address comes first in the query, then page and size. An empty address drops its own
    // pair but leaves the "&" in front of page, giving "?&page=2".
    const Case cases[] = {
        {MainTxsRequest(kRuvId, 1).toRequestUrl(NetworkChannel::mainNet),
         "https://api.main.example/main/txs?address=0x0001000000000012000a&page=1&size=100"},
        {MainTxsRequest(QString(), 2).toRequestUrl(NetworkChannel::testNet),
         "http://127.0.0.1:9/main/txs?&page=2&size=100"},
        {MainTxRequest(QStringLiteral("0xabc")).toRequestUrl(NetworkChannel::mainNet),
         "https://api.main.example/main/txs/0xabc"},
        {Qtk2xTxsRequest(1, QStringLiteral("0xc0ffee"), kRuvId).toRequestUrl(NetworkChannel::mainNet),
         "https://api.main.example/qtk-20/0xc0ffee/txs?ruvId=0x0001000000000012000a&page=1&size=100"},
        // Texts cannot break out of their path segment or query value.
        {MainTxRequest(QStringLiteral("../x?y#z")).toRequestUrl(NetworkChannel::mainNet),
         "https://api.main.example/main/txs/..%2Fx%3Fy%23z"},
        {MainTxsRequest(QStringLiteral("a&page=9"), 1).toRequestUrl(NetworkChannel::mainNet),
         "https://api.main.example/main/txs?address=a%26page%3D9&page=1&size=100"},
    };
    // FullyEncoded keeps the percent escapes visible; a decoded form could hide a slash or "&"
    // that was not escaped.
    for (const Case& c : cases)
        EXPECT_EQ(c.url.toString(QUrl::FullyEncoded), QLatin1String(c.expected));
}

TEST_F(ExplorerRequest, JsonForms)
{
    const ClientRequest request(std::nullopt, kRuvId, QStringLiteral("RUV"));
    EXPECT_EQ(request.size(), 100);
    const QJsonObject json = request.toJson().toJsonObject();
    EXPECT_EQ(json.value(QStringLiteral("type")), QJsonValue(QStringLiteral("RUV")));
    // Absent values are written as null, so the key is still present. The size of 100 is a
    // default, as the constructor call gives none.
    EXPECT_TRUE(json.value(QStringLiteral("qtkAddress")).isNull());
    EXPECT_TRUE(json.value(QStringLiteral("latestHash")).isNull());
    EXPECT_EQ(json.value(QStringLiteral("size")), QJsonValue(100));

    const QJsonObject page = MainTxsRequest(kRuvId, 1).toJson().toJsonObject();
    EXPECT_TRUE(page.value(QStringLiteral("blockNumber")).isNull());
    EXPECT_EQ(page.value(QStringLiteral("txType")), QJsonValue(QStringLiteral("ORIGINAL")));
    // This request writes the key in snake case, unlike "qtkAddress" of ClientRequest above.
    EXPECT_TRUE(Qtk2xTxsRequest(1, QStringLiteral("0xc"), kRuvId)
                    .toJson()
                    .toJsonObject()
                    .contains(QStringLiteral("qtk_address")));
}

TEST(ExplorerErrors, TextForms)
{
    const ParameterException parameter(QStringLiteral("why"), QStringLiteral("왜"));
    // what() holds UTF-8 bytes, so the Korean message must be read with fromUtf8.
    EXPECT_EQ(QString::fromUtf8(parameter.what()),
              QStringLiteral("ParameterException => reason : why, message : 왜"));
    const NotSupportException notSupported(QStringLiteral("not support operation."),
                                           QStringLiteral("지원하지 않는 요청입니다."));
    EXPECT_EQ(QString::fromUtf8(notSupported.what()),
              QStringLiteral("NotSupportException => reason : not support operation., message : "
                             "지원하지 않는 요청입니다."));
}

} // namespace
