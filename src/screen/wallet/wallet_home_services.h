#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include "config/network_type.h"

class MemoryDb;
class OverlayService;
class PersonalizeDb;
class ServicesDb;

// The web pages of the main screen's tabs, for the network in force.
struct WalletWebPages {
    QString exchange; // the outside party's page (root of its host)
    QString shopping; // the maker's shop, "/ruvelant/index"
    QString notices;  // the maker's wallet site, "/mypage/noticeslist.php"
};

// What the wallet home screens (main screen, wallet list, coin order editor)
// need from the rest of the application. Everything is handed in: the screens
// never read the configuration themselves. QML-made view models take them from
// their engine's ScreenServices (screen/screen_services.h); tests build the
// struct with their own databases and fakes.
struct WalletHomeServices {
    std::shared_ptr<ServicesDb> servicesDb;
    std::shared_ptr<PersonalizeDb> personalizeDb;
    std::shared_ptr<MemoryDb> memoryDb;
    // The window's overlays: loading, toasts and sheets.
    OverlayService* overlay = nullptr;

    // The configured network, read at each use.
    std::function<Network()> network = [] { return Network::MAIN_NET; };
    // The preference "debug_mode", read at each use.
    std::function<bool()> debugMode = [] { return false; };
    // The full data refresh: node list, coin list (with rates), balances.
    std::function<QCoro::Task<>()> refresh;
    // When the stored balances were last refreshed (none: not known).
    std::function<std::optional<QDateTime>()> balancesUpdatedAt;
    // The notices call ("/init"): the popups (JSON of each) of a 200 reply,
    // none for another status; transport failures throw.
    std::function<QCoro::Task<std::optional<QJsonArray>>()> fetchNotices;
    // Shows the notice popup pager (without "not today"); ends when it closed.
    std::function<QCoro::Task<>(QJsonArray popups)> showNoticePopups;
    // Opens a web page in the system browser; the answer may be ignored.
    std::function<QCoro::Task<bool>(QString url)> openUrl;
    std::function<WalletWebPages()> webPages;
    // Opens a route and yields what it is closed with.
    std::function<QCoro::Task<QVariant>(QString route)> openRoute;
    // The file drop dialog for pictures; nothing when it was closed without one.
    std::function<QCoro::Task<std::optional<QString>>(QString message, QStringList extensions)> pickImageFile;
    // The accepted deep link among the texts (findScheme), or none.
    std::function<std::optional<QString>(QStringList texts)> findScheme;
    // Stores a link as the pending deep link; yields the row id, 0 when nothing
    // was stored.
    std::function<QCoro::Task<qint64>(QString link)> storePendingLink;
    // Turns the deep-link deliver watch on (and asks the shell for a pending link).
    std::function<QCoro::Task<>()> startDeliverWatch;
    // Whether no Ethereum node is set for the network in use (the user's
    // setting, else the endpoint list's): Ethereum balances cannot be asked for.
    std::function<bool()> ethereumNodeMissing = [] { return false; };
    // Whether the machine has a camera for the QR scanner.
    std::function<bool()> hasCamera = [] { return false; };
};
