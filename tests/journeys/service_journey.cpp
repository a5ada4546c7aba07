// Journey 4: a service. A service (the fake service kit's, on 127.0.0.1, its key
// registered as a citizen of the local network) hands the wallet a Vumo order
// through a "ruvelant://extinterface" link, as its page does through the desktop's
// link handler (a second Pexlo start). The wallet logs in and shows the consent
// sheets; confirmed, the order is signed, pushed to the service and the callback
// comes; the signed transaction is one the chain accepts. Declined, nothing is
// signed or sent.
#include "journey_fixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>

#include "common/fakes/ext_service_fakes.h"
#include "common/running_pexlo.h"
#include "common/task_helpers.h"
#include "network/join/join_register_request.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace journeys {
namespace {

// The link a service's page opens: "type=<kind>;<json>" as the payload.
QString serviceLink(const fakes::FakeExtService& service, const QString& kind, const QString& session)
{
    const QJsonObject json{{"session", session}, {"scope", service.url("/scope")}};
    const QString payload =
        "type=" + kind + ";" + QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    return "ruvelant://extinterface?payload=" + QString::fromLatin1(QUrl::toPercentEncoding(payload));
}

const QString kServiceHash = QStringLiteral("5e5e") + QString(60, QLatin1Char('7'));

} // namespace

TEST_F(Journey, ServiceLink)
{
    startLocalnet(false);
    startPexlo();
    createKey(QStringLiteral("Citizen"));
    ASSERT_FALSE(HasFatalFailure());
    const WalletAddresses wallet = walletAddresses();

    // The service, a citizen of the local network.
    fakes::FakeExtService service;
    const auto registered = runTask(join::postJoinRegister(join::JoinRegisterRequest(
        "en_US", "0x" + ruv_web3::hexEncode(service.serviceKey.pubKeyHash()), "Service")));
    ASSERT_TRUE(registered && registered->result && registered->result->ruvId);
    service.serviceRuvId = *registered->result->ruvId;
    const QString recipient = localnet->info().value("faucetRuvId").toString();
    const QByteArray order = ruv_web3::encodeRlp(
        {ruv_web3::RlpValue(ruv_web3::hexDecode(recipient.mid(2))),
         ruv_web3::RlpValue(ruv_web3::bigIntBytes(ruv_web3::BigInt("1000000000000000000")))});
    service.endpointReply = QJsonObject{{"result", QJsonObject{{"txHash", "0x" + kServiceHash}}}};
    service.setSingleVumo({{"endpoint", service.url("/endpoint")}, {"callback", service.url("/callback")}},
                          order);
    const QString home = QFileInfo(qEnvironmentVariable("XDG_DATA_HOME")).path();

    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "declined");
        const QString session = confirm ? QStringLiteral("s-2") : QStringLiteral("s-1");
        RunningPexlo page(home, {serviceLink(service, "vumo", session)});
        ASSERT_EQ(page.waitForExit(20000), 0) << page.log();

        // The keystore, then the login's consent before anything naming the user is
        // sent (the service's identity is checked on the chain afterwards), then
        // the password.
        ASSERT_TRUE(tap(QStringLiteral("keystoreRow0"), 10000)) << describeWindow().toStdString();
        ASSERT_TRUE(find(QStringLiteral("consentSheet"), 15000)) << describeWindow().toStdString();
        EXPECT_EQ(textOf(QStringLiteral("consentService")), service.baseUrl());
        EXPECT_FALSE(findNow(QStringLiteral("consentServiceId")));
        EXPECT_EQ(textOf(QStringLiteral("consentAccount")), wallet.ruvId);
        EXPECT_TRUE(service.scopeRequests.isEmpty()) << "nothing sent before the user agreed";
        if (confirm)
            shoot(QStringLiteral("consent_login"));
        if (!confirm) {
            ASSERT_TRUE(tap(QStringLiteral("consentDecline")));
            EXPECT_TRUE(waitFor([&] { return !findNow(QStringLiteral("consentSheet")); }));
            QTest::qWait(500);
            EXPECT_FALSE(service.walletSignatureValid.has_value()) << "no login was signed";
            EXPECT_TRUE(service.endpointRequests.isEmpty());
            continue;
        }
        ASSERT_TRUE(tap(QStringLiteral("consentConfirm")));
        ASSERT_TRUE(type(QStringLiteral("passwordField"), QString::fromLatin1(kPassword)));
        ASSERT_TRUE(tap(QStringLiteral("enterButton")));

        // The order's consent names the transfer and the service, now checked.
        ASSERT_TRUE(
            waitFor([&] { return findNow(QStringLiteral("consentTx0_recipient")) != nullptr; }, 15000))
            << describeWindow().toStdString();
        EXPECT_EQ(textOf(QStringLiteral("consentTx0_recipient")), recipient);
        EXPECT_EQ(textOf(QStringLiteral("consentTx0_amount")), QStringLiteral("1 RUV"));
        EXPECT_EQ(textOf(QStringLiteral("consentServiceId")), "0x" + service.serviceRuvId);
        shoot(QStringLiteral("consent_order"));
        ASSERT_TRUE(tap(QStringLiteral("consentConfirm")));
        if (find(QStringLiteral("passwordField"), 2000)) {
            ASSERT_TRUE(type(QStringLiteral("passwordField"), QString::fromLatin1(kPassword)));
            ASSERT_TRUE(tap(QStringLiteral("enterButton")));
        }
        ASSERT_TRUE(waitFor([&] { return service.endpointRequests.size() == 1; }, 15000))
            << describeWindow().toStdString();
        EXPECT_EQ(service.walletSignatureValid, std::optional<bool>(true));
        ASSERT_TRUE(waitFor([&] { return service.callbackRequests.size() == 1; }, 15000));
        shoot(QStringLiteral("order_sent"));

        // What the service received is the order, signed by the wallet's key for the
        // local network's chain. (The service answers with a hash of its own and
        // keeps the order: it never reaches the local ledger, which applies coin
        // and QTK-20 transfers.)
        const QString raw = QJsonDocument::fromJson(service.endpointRequests.at(0).request.body)
                                .object()
                                .value("data")
                                .toString();
        const fakes::SignedRuvTransaction tx = fakes::openSignedRuvTransaction(
            ruv_web3::hexDecode(raw.mid(2)), localnet->info().value("platformChainId").toInteger(), 0);
        EXPECT_EQ(ruv_web3::hexEncode(tx.signerKeyHash), wallet.pubHash);
        EXPECT_EQ(ruv_web3::hexEncode(tx.fields.at(4)), recipient.mid(2));
        EXPECT_EQ(ruv_web3::BigInt("0x" + ruv_web3::hexEncode(tx.fields.at(5)).toStdString()),
                  ruv_web3::BigInt("1000000000000000000"));
        // The callback carries the hash the service's endpoint answered, sealed for the wallet.
        const QJsonObject callback =
            QJsonDocument::fromJson(service.callbackRequests.at(0).request.body).object();
        EXPECT_EQ(service.decryptFrom(wallet.ruvId, callback.value("txhash").toString()),
                  QByteArray::fromHex(kServiceHash.toLatin1()));
    }
}

} // namespace journeys
