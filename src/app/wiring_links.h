#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "flows/link/link_dispatcher.h"

// The window engine's link routing: every delivered link (command line, a second
// start, the session bus, QR images) reaches the deep-link receiver, which hands
// it to the routing's dispatcher; the screens that take links of their own (a
// page's navigation, a scanned QR text, a notice's link) hand theirs to it too.
// The composition root makes one per engine and hands it to them.
namespace link_wiring {

// What the links open.
struct LinkTargets {
    // The send sheet of a payment link; unset, the coin's wallet detail for the
    // keystore opens instead.
    std::function<QCoro::Task<>(link_flow::SendSheetRequest)> sendSheet;
    // The services' requests, made at the first link; unset, they show "not supported".
    std::function<link_flow::LinkFlows()> flows;
    // A page's "selectKeystore"; unset, nothing is chosen.
    std::function<QCoro::Task<std::optional<ruv_keystore::Keystore>>()> keystorePicker;
};

// Owned through a shared pointer: a link's work keeps the routing alive when its
// engine goes meanwhile.
class LinkRouting : public std::enable_shared_from_this<LinkRouting> {
public:
    explicit LinkRouting(LinkTargets targets);
    ~LinkRouting();
    LinkRouting(const LinkRouting&) = delete;
    LinkRouting& operator=(const LinkRouting&) = delete;

    // The URL interceptor: whether the caller must not load the link itself.
    QCoro::Task<bool> intercept(QString text);
    // The send sheet for a page's "sendTransaction" (the same opening as a link's).
    QCoro::Task<> openSendSheet(QString currencyId, QString recipient, ruv_web3::BigInt value);
    // The keystore picker for a page's "selectKeystore".
    QCoro::Task<std::optional<ruv_keystore::Keystore>> pickKeystore();

private:
    // Made at the first link, with the configuration of that moment.
    link_flow::LinkDispatcher& dispatcher();

    LinkTargets m_targets;
    std::unique_ptr<link_flow::LinkDispatcher> m_dispatcher;
};

} // namespace link_wiring
