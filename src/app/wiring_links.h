#pragma once

#include <functional>

#include <QCoro/QCoroTask>

#include "flows/link/link_dispatcher.h"

// The window engine's URL interceptor: every delivered link (command line, a
// second start, the session bus, QR images) reaches the deep-link receiver, which
// hands it to the dispatcher made here.
namespace link_wiring {

// The sheets and flows the links open (connected by wiring_ext.cpp at start).
// Without them a payment link opens the coin's wallet detail and a request of a
// service shows "not supported".
void setSendSheet(std::function<QCoro::Task<>(link_flow::SendSheetRequest)> open);
void setFlows(std::function<link_flow::LinkFlows()> flows);

// The interceptor itself, for the screens that take links of their own (a page's
// navigation, a scanned QR text, a notice's link).
QCoro::Task<bool> intercept(QString text);

} // namespace link_wiring

namespace link_wiring {
// The send sheet for a page's "sendTransaction" (the same opening as a link's).
QCoro::Task<> openSendSheet(QString currencyId, QString recipient, ruv_web3::BigInt value);
// The keystore picker for a page's "selectKeystore" (connected with the sheets).
void setKeystorePicker(std::function<QCoro::Task<std::optional<ruv_keystore::Keystore>>()> pick);
QCoro::Task<std::optional<ruv_keystore::Keystore>> pickKeystore();
} // namespace link_wiring
