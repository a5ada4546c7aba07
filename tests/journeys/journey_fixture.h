#pragma once

#include <memory>
#include <optional>

#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include "common/event_wait.h"
#include "common/fakes/qt_printers.h"
#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"

class PexloShell;

namespace journeys {

inline const QString kRuv = QStringLiteral("000000000001");
inline const QString kEther = QStringLiteral("010000000002");
inline const QString kBitcoin = QStringLiteral("020000000003");

// The addresses of the wallet's first keystore.
struct WalletAddresses {
    QString pubHash;
    QString ruvId;    // "0x" and 20 hex digits
    QString ethereum; // "0x" and 40 hex digits
    QString bitcoin;  // of the test network
};

// pexlo-localnet in a process of its own, its endpoint asset in a folder of its
// own. It stops when its input closes (stop()) or the object goes.
class Localnet {
public:
    // Starts the tool and waits until it is ready; `ethereum` false leaves the
    // Ethereum node out (a faster start).
    explicit Localnet(bool ethereum = true);
    ~Localnet();

    bool ready() const { return m_ready; }
    const QString& assetPath() const { return m_assetPath; }
    const QJsonObject& asset() const { return m_asset; }
    // The "localnet" block of the asset: faucet addresses, the token.
    QJsonObject info() const { return m_asset.value(QStringLiteral("localnet")).toObject(); }
    // A service's URL from the asset, e.g. url("ruvelant", "bgwJsonRpc").
    QString url(const QString& group, const QString& key) const;
    // Stops the services (all of them, at once).
    void stop();
    // The tool's output so far.
    QByteArray output();

    // A JSON-RPC call to the platform node or the Ethereum node; the "result".
    // The whole reply stays in lastReply.
    QJsonValue rpc(const QString& url, const QString& method, const QJsonArray& params);
    QJsonObject lastReply;
    // A GET of a JSON document (an explorer or provider path).
    QJsonValue getJson(const QString& url);

private:
    QTemporaryDir m_folder;
    QString m_assetPath;
    QJsonObject m_asset;
    QProcess m_process;
    QByteArray m_output;
    bool m_ready = false;
};

// A journey: Pexlo's shell and application started in this process on the local
// network, from the profile of this test process (fresh folders made by the test
// main), and its window driven through its QML items.
class Journey : public ::testing::Test {
public:
    static constexpr const char* kPassword = "journey.Pass1";

protected:
    Journey();
    ~Journey() override;
    void SetUp() override;
    void TearDown() override;

    // The local network; `ethereum` false leaves the Ethereum node out.
    void startLocalnet(bool ethereum = true);
    // Pexlo on the local network, as the Pexlo program starts it with `args`.
    // Fails the test when the entry point does not finish.
    void startPexlo(const QStringList& args = {});

    QQuickWindow* window() const { return m_window; }
    // The visible item named `name` (inside the visible item `scope` when given),
    // waiting up to `ms` for it; null when it does not appear.
    QQuickItem* find(const QString& name, int ms = waitDeadlineMs(), const QString& scope = {});
    // The item, without waiting.
    QQuickItem* findNow(const QString& name, const QString& scope = {}) const;
    // Clicks the middle of the named item once it lies inside the window and its
    // page or sheet has come to rest. False when it never appears.
    [[nodiscard]] bool tap(const QString& name, int ms = waitDeadlineMs(), const QString& scope = {});
    // Focuses the named field and types the text key by key.
    [[nodiscard]] bool type(const QString& name, const QString& text);
    // Waits for the navigator's top route.
    [[nodiscard]] bool routeIs(const QString& route, int ms = waitDeadlineMs());
    // Waits until `done` holds, spinning the event loop.
    [[nodiscard]] bool waitFor(const std::function<bool()>& done, int ms = waitDeadlineMs());
    // The window as it is now, saved as <output>/<journey>/<NN>_<step>.png.
    void shoot(const QString& step);
    // The text property of the named item ("" when it is not there).
    QString textOf(const QString& name, const QString& scope = {}) const;

    // Every toast, success, error and information text shown so far, and its
    // kind (OverlayService::Kind).
    QStringList toasts;
    QList<int> toastKinds;
    // The links toasts carried, in order.
    QStringList toastLinks;
    // Whether the toast showing now is drawn over everything else (sheets included):
    // the window's pixel at its middle is the toast's dark colour.
    [[nodiscard]] bool toastOnTop();
    // Whether a toast holding `text` has been shown, waiting up to `ms`.
    [[nodiscard]] bool toastShown(const QString& text, int ms = waitDeadlineMs());

    // The wallet list's row of the coin, and the text of its item whose name
    // starts with `prefix` (e.g. "walletCoinTotal_").
    QQuickItem* coinRow(const QString& currencyId) const;
    QString coinRowText(const QString& currencyId, const QString& prefix) const;
    // "objectName: text" of every visible item with a name (for failure messages).
    QString describeWindow() const;

    // The coin editor from the wallet list: every unselected coin is tapped into
    // the selected grid, and the order saved.
    void addAllCoins();
    // The first keystore of the keystore table.
    WalletAddresses walletAddresses() const;

    // From the wallet list: the coin's row opened, its first keystore's detail.
    void openCoinDetail(const QString& currencyId);
    // What a send through the sheet showed.
    struct SendResult {
        QString hash;   // the sent transaction, from the success toast's explorer link ("" when none)
        QString sent;   // the success toast's text ("Sent 2 RUV")
        QString error;  // the error toast's text ("" when none)
        QString amount; // the summary's amount and fee, as shown
        QString fee;
        QString sheetFee; // the chosen fee row's total on the sheet, as shown
    };
    // On the wallet detail: the send sheet, the recipient and amount typed, the
    // fee option `feeIndex` chosen in its box, the summary confirmed, the password
    // typed. Waits for the sheet to close after a success, or for the error toast.
    // `beforeSend` runs just before the send button is tapped.
    SendResult sendThroughSheet(const QString& recipient, const QString& amount, int feeIndex,
                                const QString& shotPrefix = {}, const std::function<void()>& beforeSend = {});

    // The onboarding from the intro: agree, name, password, create. Ends on the
    // wallet list.
    void createKey(const QString& name);

    // Scrolls the list (Flickable) that holds the named item until the item lies
    // in its view, as the user's wheel would. False when the item is not there.
    [[nodiscard]] bool scrollTo(const QString& name);

    // The desktop's side of the file flows, which the window's file picker and
    // program starts reach instead of the system's: the picker answers
    // `fileToPick` (nothing, as a cancel, when empty) and records what it was asked
    // for; a program start is recorded, never run.
    QString fileToPick;
    QList<QStringList> pickerRequests;  // the extensions of each pick
    QList<QStringList> startedPrograms; // program, then its arguments

    std::unique_ptr<Localnet> localnet;
    std::unique_ptr<PexloShell> shell;
    QString outputFolder;
    QString logFolder;

private:
    // New keystores are made cheap: the journeys are not about the cost.
    ruv_keystore::ScryptKdfParams::TestCost m_cheapKeys{1 << 12};
    QQuickWindow* m_window = nullptr;
    int m_shots = 0;
    std::optional<QCoro::Task<>> m_main;
};

// Money texts as the screens show them: digits and one point, no grouping.
QString plainNumber(const QString& text);

} // namespace journeys
