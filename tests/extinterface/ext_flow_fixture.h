#pragma once

// A wallet with one keystore, its databases, headless prompts, a fake service
// and a fake node, and an engine wired to them.

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include "common/fakes/ext_service_fakes.h"
#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "extinterface/ext_engine.h"

namespace ext_test {

// The value of a consent row by its label key's own part ("amount",
// "param_spender"); "<none>" when the transaction has no such row.
QString rowValue(const extinterface::ConsentTransaction& tx, const QString& label);

class HeadlessPrompts : public extinterface::KeystoreChoicePrompt,
                        public extinterface::PasswordPrompt,
                        public extinterface::AmountPrompt,
                        public extinterface::ConsentPrompt,
                        public extinterface::ProgressOverlay {
public:
    std::optional<ruv_keystore::Keystore> keystore;
    std::optional<QString> password;
    std::optional<QString> amount;
    bool consent = true;

    QStringList
        events; // "keystore", "password", "amount <symbol> <digits>", "consent", "wait", "hide", "error …"
    QList<extinterface::ConsentRequest> consents;

    QCoro::Task<std::optional<ruv_keystore::Keystore>> selectKeystore() override;
    QCoro::Task<std::optional<QString>> askPassword() override;
    QCoro::Task<std::optional<QString>> askAmount(double initial, int fractionDigits,
                                                  const QString& symbol) override;
    QCoro::Task<bool> askConsent(const extinterface::ConsentRequest& request) override;
    void showWaiting(const QString& status) override;
    void hideWaiting() override;
    void showError(const QString& text, int durationMs) override;

    extinterface::ExtInterfacePrompts all();
};

class ExtFlowTest : public ::testing::Test {
public:
    ExtFlowTest();
    ~ExtFlowTest() override;

    // The engine (made on first use, with the settings below).
    extinterface::ExternalInterfaceEngine& engine();

    // A request of this service: its session, scope and the given members.
    extinterface::TypeData request(const QJsonObject& members = {}) const;
    // Logs in (kind "ma") so that a stored session exists.
    extinterface::AuthenticationResult login(const QString& sessionId = QStringLiteral("s-1"));

    // Hex of the RLP [recipient, amount] of a native payment.
    static QByteArray nativePayload(const QByteArray& recipient, const ruv_web3::BigInt& amount);
    // A Qtk20 transfer payload.
    static QByteArray tokenTransferPayload(const QString& recipient, const ruv_web3::BigInt& amount);
    // Stores a token coin row for the contract ("00…" currency id unless given).
    void storeToken(const QString& contract, const QString& currencyId = QStringLiteral("00000000a001"),
                    const std::optional<QString>& bgwUrl = std::nullopt);

    // Opens a pushed "0x…" transaction and checks that the wallet signed it.
    fakes::SignedRuvTransaction expectSignedByWallet(const QString& rawHex, qint64 chainId, qint64 forkId);

    // Whether any request reached the service.
    int serviceRequestCount() const;

    static QString errorOf(const std::function<void()>& run);

    QTemporaryDir dir;
    std::unique_ptr<ServicesDb> servicesDb;
    std::unique_ptr<PersonalizeDb> personalizeDb;
    std::unique_ptr<extinterface::AesSessionTokenSealer> sealer;
    HeadlessPrompts prompts;
    fakes::FakeExtService service;
    fakes::FakeJsonRpcNode node;
    std::optional<ruv_keystore::Keystore> wallet;
    QByteArray walletKeyHash; // 20 bytes
    QString walletRuvId;      // "0x…"
    QDateTime clock;
    Network network = Network::TEST_NET;
    int callbackDelayMs = 20;

private:
    std::unique_ptr<extinterface::ExternalInterfaceEngine> m_engine;
};

} // namespace ext_test
