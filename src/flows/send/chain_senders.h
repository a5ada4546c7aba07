#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "flows/send/recipient_rules.h"
#include "flows/send/send_controller.h"
#include "ruv_web3/crypto/ec_key_pair.h"

// One sender per chain: what a send does differently on the Ruvelant platform,
// on Ethereum and on Bitcoin. The send controller runs the same phases for all
// three (checks, summary, password, unlock, push) and asks the chain's sender for
// the numbers and for the signed push.
namespace send_flow {

class ChainSender {
public:
    explicit ChainSender(const RawTransactionUtil& util) : m_util(util) {}
    virtual ~ChainSender() = default;
    ChainSender(const ChainSender&) = delete;
    ChainSender& operator=(const ChainSender&) = delete;

    // Decimals of the coin that pays the fee.
    virtual int feeDecimals() const { return 18; }
    // The least `recipient` can be paid, in the smallest unit; none: no least.
    // Throws when the address cannot be paid at all.
    virtual std::optional<qint64> leastAmount(const QString& recipient) const;
    // Fills the gas price, the calculation and the total fee of sending
    // `prepared.value` to `prepared.recipient` (Bitcoin: also the rate and the
    // outputs spent); the refusal when the chain's own checks fail (nothing shown).
    virtual QCoro::Task<std::optional<SendOutcome>> prepare(const SendRequest& request,
                                                            PreparedSend& prepared) const = 0;
    // Signs the prepared transfer with `keyPair`, pushes it and yields its hash
    // (throws as RawTransactionUtil's send operations do).
    virtual QCoro::Task<QString> send(const SendRequest& request, const PreparedSend& prepared,
                                      const ruv_web3::ECKeyPair& keyPair) const = 0;

protected:
    const RawTransactionUtil& m_util;
};

// The sender of a chain; none for Chain::Unsupported.
std::unique_ptr<ChainSender> chainSender(Chain chain, const RawTransactionUtil& util);

// A failure's text as the send tells it (the Bitcoin provider's with its reason).
QString sendErrorText(const std::exception& error);

} // namespace send_flow
