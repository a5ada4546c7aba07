#pragma once
// Shared support of the send tests: fake sheets and overlay that record what the
// send process asks of them, keystores with a low scrypt cost, and coin records.
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "common/fakes/fault_proxy.h"
#include "data/coin_service_info.h"
#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "flows/send/send_controller.h"
#include "flows/send/send_prompts.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

namespace send_test {

// The summary sheet: answers with `confirm` and keeps what it was shown.
class FakeSummary : public send_flow::SummaryPrompt {
public:
    bool confirm = true;
    QList<send_flow::SendSummary> shown;
    QCoro::Task<bool> confirmSummary(send_flow::SendSummary summary) override;
};

// The password sheet: answers with `answer`. Like the sheet, it runs the send's
// check and stays open on a wrong password: then `afterWrong` is typed (none: the
// sheet is closed); `wrongFor` keeps the keystore named under the field each time.
class FakePassword : public send_flow::PasswordPrompt {
public:
    std::optional<QString> answer;
    std::optional<QString> afterWrong;
    QStringList wrongFor;
    int asked = 0;
    QCoro::Task<std::optional<QString>> askPassword(send_flow::PasswordCheck check,
                                                    QString keystoreName) override;
};

// The overlay: records "progress <key>", "error <key> | <detail>", "success <detail>"
// and "dismiss", in order; toasts end at once.
class RecordingOverlay : public send_flow::SendOverlay {
public:
    QStringList events;
    QList<send_flow::SendToast> toasts;
    bool showing = false;
    void showProgress(const QString& key) override;
    QCoro::Task<> showToast(send_flow::SendToast toast) override;
    QCoro::Task<> dismiss() override;
    bool isShowing() const override { return showing; }
};

class InstantClock : public send_flow::SendClock {
public:
    QList<int> delays;
    QCoro::Task<> delay(int ms) override;
};

// The prompts of one send, with the databases it writes.
struct SendBench {
    SendBench();
    QTemporaryDir dir;
    PersonalizeDb personalizeDb;
    MemoryDb memoryDb;
    FakeSummary summary;
    FakePassword password;
    RecordingOverlay overlay;
    InstantClock clock;
    send_flow::SendPrompts prompts() { return {summary, password, overlay, clock}; }
    // The address-book row of a chain and recipient, if any.
    std::optional<AddressBookData> addressRow(const QString& netCcyId, const QString& recipient);
};

inline const QString kPassword = QStringLiteral("right horse 7");

// A 32-byte private key from a small number.
QByteArray privateKey(int n);
// A keystore of the key under `password` (scrypt N = 1024) with RuvID
// 0x00000000000012ab + the key's last byte as account number.
ruv_keystore::Keystore makeKeystore(const QByteArray& key, const QString& password = kPassword);

CoinServiceInfo coin(const QString& currencyId, const QString& symbol, const QString& contract = {});

// A push whose reply (or itself) a proxy loses, and what the user must be told.
struct PushFateCase {
    const char* name;
    fakes::FaultProxy::Fault fault;
    bool lookupWorks; // the chain can be asked afterwards
    send_flow::SendOutcome::Status status;
    bool applied; // the chain holds the transaction
};
extern const QList<PushFateCase> kPushFateCases;

// Before the sheet closes on "not known yet", the user was shown the hash with its text.
void expectToldNotKnownYet(const RecordingOverlay& overlay, const QString& hash);

} // namespace send_test
