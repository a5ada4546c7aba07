/*
 * Turns parsed replies of the data provider and the fee service into the neutral records that
 * callers receive. Conversion runs from the outside in: toAddress hands each transaction to
 * toTransaction, which hands each input and output to toInputs and toOutputs, while toUnspents
 * walks a flat list. Fields copied from a provider record pass through filled, so they come out
 * set even where the reply left them out. Nothing is kept between calls.
 */
#include "network/bitcoin/blockcypher_mapping.h"

#include <cmath>

namespace btc::BlockcypherMapping {
namespace {

// Calling a field yields its value or the type's default, and wrapping that again gives a field
// that is set either way. A missing integer becomes a set 0, so code after the mapping cannot tell
// an absent key from a real 0.
template <typename T> Field<T> filled(const Field<T>& field)
{
    return Field<T>(field());
}

AddressInputs toInputs(const BlockcypherInputs& in)
{
    AddressInputs out;
    out.prevHash = filled(in.prevHash);
    out.outputIndex = filled(in.outputIndex);
    out.script = filled(in.script);
    out.outputValue = filled(in.outputValue);
    out.sequence = filled(in.sequence);
    out.addresses = filled(in.addresses);
    out.scriptType = filled(in.scriptType);
    out.age = filled(in.age);
    return out;
}

AddressOutputs toOutputs(const BlockcypherOutputs& in)
{
    AddressOutputs out;
    out.value = filled(in.value);
    out.script = filled(in.script);
    out.addresses = filled(in.addresses);
    out.scriptType = filled(in.scriptType);
    return out;
}

BTCTxUnspent toUnspent(const BlockcypherTxUnspent& in)
{
    BTCTxUnspent out;
    out.txHash = filled(in.txHash);
    out.blockHeight = filled(in.blockHeight);
    out.txInputN = filled(in.txInputN);
    out.txOutputN = filled(in.txOutputN);
    out.value = filled(in.value);
    out.refBalance = filled(in.refBalance);
    out.spent = filled(in.spent);
    out.confirmations = filled(in.confirmations);
    out.confirmed = filled(in.confirmed);
    out.doubleSpend = filled(in.doubleSpend);
    out.script = filled(in.script);
    return out;
}

} // namespace

// Takes only the three balance amounts from the reply; its totals and transaction counts have no
// place in BTCBalance and are dropped.
BTCBalance toBalance(const BlockcypherBalance& reply, const QString& address)
{
    BTCBalance out;
    out.address = address;
    out.balance = filled(reply.balance);
    out.unconfirmedBalance = filled(reply.unconfirmedBalance);
    out.finalBalance = filled(reply.finalBalance);
    return out;
}

BTCAddress toAddress(const BlockcypherAddress& reply)
{
    BTCAddress out;
    out.address = filled(reply.address);
    out.totalReceived = filled(reply.totalReceived);
    out.totalSent = filled(reply.totalSent);
    out.balance = filled(reply.balance);
    out.unconfirmedBalance = filled(reply.unconfirmedBalance);
    out.finalBalance = filled(reply.finalBalance);
    out.nTx = filled(reply.nTx);
    out.unconfirmedNTx = filled(reply.unconfirmedNTx);
    out.finalNTx = filled(reply.finalNTx);
    out.hasMore = filled(reply.hasMore);
    // Collected in a plain list and assigned afterwards, so out.txs ends up set to an empty list
    // when the reply has no txs key.
    QList<AddressTransaction> txs;
    for (const AddressTx& tx : reply.txs())
        txs.append(toTransaction(tx));
    out.txs = txs;
    return out;
}

AddressTransaction toTransaction(const AddressTx& tx)
{
    AddressTransaction out;
    out.blockHash = filled(tx.blockHash);
    out.blockHeight = filled(tx.blockHeight);
    out.blockIndex = filled(tx.blockIndex);
    out.hash = filled(tx.hash);
    out.addresses = filled(tx.addresses);
    out.total = filled(tx.total);
    out.fees = filled(tx.fees);
    out.size = filled(tx.size);
    out.vsize = filled(tx.vsize);
    out.preference = filled(tx.preference);
    out.relayedBy = filled(tx.relayedBy);
    out.confirmed = filled(tx.confirmed);
    out.received = filled(tx.received);
    out.ver = filled(tx.ver);
    out.doubleSpend = filled(tx.doubleSpend);
    out.vinSz = filled(tx.vinSz);
    out.voutSz = filled(tx.voutSz);
    out.confirmations = filled(tx.confirmations);
    out.confidence = filled(tx.confidence);
    // The nested records change type here, so filled cannot carry them over. They are rebuilt one
    // by one in reply order.
    QList<AddressInputs> inputs;
    for (const BlockcypherInputs& in : tx.inputs())
        inputs.append(toInputs(in));
    out.inputs = inputs;
    QList<AddressOutputs> outputs;
    for (const BlockcypherOutputs& o : tx.outputs())
        outputs.append(toOutputs(o));
    out.outputs = outputs;
    return out;
}

QList<BTCTxUnspent> toUnspents(const BlockcypherUnspent& reply)
{
    // A reply without txrefs gives an empty list, the same result as an address with nothing to
    // spend.
    QList<BTCTxUnspent> out;
    for (const BlockcypherTxUnspent& ref : reply.txrefs())
        out.append(toUnspent(ref));
    return out;
}

BTCFeesRecommended toFees(const FeesRecommended& reply)
{
    // A rate the service leaves out, or gives as 0 or less, is the fallback's: a
    // transaction paying nothing would never be relayed.
    const BTCFeesRecommended fallback = fallbackFees();
    BTCFeesRecommended out;
    // The two rates are judged separately: a reply holding only hourFee 12 gives 30 / 12 / 1, with
    // the fallback used for fastestFee alone.
    out.fastestFee = reply.fastestFee() > 0 ? reply.fastestFee() : fallback.fastestFee();
    if (reply.hourFee() > 0) {
        out.hourFee = reply.hourFee();
        // The division is done in double so that ceil sees the fraction: 120 / 50 = 2.4 gives 3.
        // Integer division would turn each hourFee below 50 into a lowFee of 0; rounding up keeps
        // it at 1 or more.
        out.lowFee = static_cast<qint64>(std::ceil(static_cast<double>(reply.hourFee()) / 50.0));
    } else {
        out.hourFee = fallback.hourFee();
        // The fixed 10 is taken as it stands. Running the fallback's hourFee of 20 through the
        // formula above would give 1.
        out.lowFee = fallback.lowFee();
    }
    return out;
}

BTCFeesRecommended fallbackFees()
{
    BTCFeesRecommended out;
    out.fastestFee = 30;
    out.hourFee = 20;
    out.lowFee = 10;
    return out;
}

} // namespace btc::BlockcypherMapping
