#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "app/wiring_links.h"
#include "config/network_type.h"
#include "extinterface/ext_session.h"
#include "flows/link/link_dispatcher.h"

class ServicesDb;
class PersonalizeDb;
namespace ruv_web3 {
class Web3Service;
}

// The window's links reach the wallet's sheets: payment links open the send
// sheet, a page's "selectKeystore" the keystore selector, and the services'
// requests run the external-interface flows with the keystore, password, amount
// and consent sheets, their session tokens sealed under a key in the key chain.
namespace ext_wiring {

// What a flow's engine is made of, read when the flow starts.
struct EngineParts {
    std::function<std::shared_ptr<ServicesDb>()> servicesDb;
    std::function<std::shared_ptr<PersonalizeDb>()> personalizeDb;
    std::function<Network()> network;
    // Holds the key of the sealed session tokens; must outlive the flows.
    extinterface::SecretStore* secrets = nullptr;
    // A platform node (the node list's by default).
    std::function<std::shared_ptr<ruv_web3::Web3Service>()> anyNode;
    int callbackDelayMs = 2000;
};

// The flows of the window: each runs on an engine made for it (so a network
// switched since the last flow is the one used) with the window's sheets.
link_flow::LinkFlows windowFlows(EngineParts parts);

// Opens the send sheet of a link; completes once the sheet is asked for.
QCoro::Task<> openSendSheet(link_flow::SendSheetRequest request);

// What the window's links open: the send sheet, the keystore selector and the
// window's flows on the application's databases and key chain.
link_wiring::LinkTargets windowLinkTargets();

} // namespace ext_wiring
