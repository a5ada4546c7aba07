#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class AppLocalization;
class OverlayService;
class ServicesDb;
class PersonalizeDb;
struct KeystoreData;
struct CoinInfoData;

// The creator and owner of a QTK token contract, as its node reports them.
struct ContractParties {
    QString creator;
    QString owner;
};

// What the wallet detail, its receive sheet and its history detail sheets work
// with. The application installs a factory for the window's engine; tests build
// the services from fakes.
struct WalletDetailServices {
    std::shared_ptr<ServicesDb> servicesDb;
    std::shared_ptr<PersonalizeDb> personalizeDb;
    // The window's overlays: the copy toast and the receive and history sheets.
    OverlayService* overlay = nullptr;
    // The catalogs: a change of language rewrites the texts made here. A model
    // that QML makes without them takes its engine's.
    AppLocalization* localization = nullptr;
    // The configured network is the main network (Bitcoin addresses).
    std::function<bool()> isMainNet;
    // Host of the maker's wallet site, which serves share links.
    std::function<QString()> walletHost;
    // When the stored balances were last refreshed (none: not known).
    std::function<std::optional<QDateTime>()> balancesUpdatedAt;
    // The balance and history jobs of one keystore and coin; started, not awaited.
    std::function<QCoro::Task<>(QList<KeystoreData>, QList<CoinInfoData>)> updateBalance;
    std::function<QCoro::Task<>(QList<KeystoreData>, QList<CoinInfoData>)> updateHistories;
    // The parties of the contract "0x…"; none when no node answers with them.
    std::function<QCoro::Task<std::optional<ContractParties>>(QString)> readContract;
    // Turns the deep-link deliver watch on again (the portrait page does it on
    // every build); not awaited.
    std::function<void()> startDeliverWatch;
    // Opens a web page in the user's browser.
    std::function<QCoro::Task<bool>(QString)> openUrl;
    // The desktop has a mail program, and hands a subject and text to it (false
    // when nothing was started).
    std::function<bool()> hasMailProgram;
    std::function<bool(QString subject, QString body)> composeEmail;
};
