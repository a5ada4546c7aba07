/*
 * Reads the bytes about to be signed back into labelled rows for the consent sheet. Both
 * transaction readers split the RLP list into fields, check its shape, then let Rows format the
 * amounts and the arguments of the decoded call, and pick a title and a mark. Bytes of another
 * shape end as a hex dump with a warning. Fields are found by fixed position, so the order here
 * must match the order in which the signing side writes them. Deriving a readable host name from
 * an origin stands apart from this.
 */
#include "extinterface/consent_description.h"

#include <exception>

#include <QUrl>

#include "extinterface/ext_session.h"
#include "ruv_web3/protocol/call_description.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "utils/visible_text.h"

namespace extinterface {

using ruv_web3::BigInt;
using ruv_web3::CallArgument;
using ruv_web3::CallDescription;
using ruv_web3::RlpItem;

namespace {

const QString kLabel = QStringLiteral("external_interface_consent_");
const QString kParam = QStringLiteral("external_interface_consent_param_");

QString hex(const QByteArray& bytes)
{
    return QStringLiteral("0x") + ruv_web3::hexEncode(bytes);
}

QString decimal(const BigInt& number)
{
    return QString::fromStdString(number.str());
}

// The byte strings of a list item; nothing when it is not a list of `count` of them
// (the last `nested` index may hold a list).
std::optional<std::vector<RlpItem>> fields(const QByteArray& signing, size_t count, int nestedAt = -1)
{
    // A decoding exception is turned into an empty result, so callers have one failure path for
    // malformed bytes and for a wrong shape.
    try {
        const RlpItem item = ruv_web3::decodeRlp(signing);
        if (!item.isList() || item.list().size() != count)
            return std::nullopt;
        // With nestedAt 8, item 8 must be a list and the others byte strings; with the default of
        // -1 no index matches, so a list is refused at every position. Callers rely on this when
        // they call bytes() without a further check.
        for (size_t i = 0; i < count; ++i)
            if (item.list()[i].isList() != (static_cast<int>(i) == nestedAt))
                return std::nullopt;
        return item.list();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct Rows {
    // Held by reference: a Rows must not outlive the translator it was made with.
    const Translate& tr;
    QList<ConsentRow> list;

    // The key is stored untranslated, whereas words inside a value are translated before they get
    // here.
    void add(const QString& key, const QString& value, bool warning = false)
    {
        list.append(ConsentRow{key, value, warning});
    }

    QString amount(const BigInt& units, const TokenUnits& token) const
    {
        // Without known decimals the plain integer is shown, so the sheet does not suggest a scale
        // that nobody supplied.
        if (!token.decimals)
            return decimal(units) + QLatin1Char(' ') + tr(kLabel + QStringLiteral("smallest_unit"));
        return formatUnits(units, *token.decimals) + QLatin1Char(' ') + visibleText(token.symbol);
    }

    // Every argument of a call by its name; an unlimited allowance in words, marked.
    void call(const CallDescription& description, const TokenUnits& token)
    {
        add(kLabel + QStringLiteral("method"),
            description.family.isEmpty() ? description.method
                                         : description.family + QStringLiteral(" · ") + description.method);
        for (const CallArgument& argument : description.arguments) {
            const QString key = kParam + argument.name;
            if (argument.kind != CallArgument::Kind::TokenAmount) {
                add(key, argument.text());
                continue;
            }
            const BigInt units = argument.number();
            // The argument must be an allowance as well as a huge number; an equally large
            // transfer amount is printed as an amount. The exact figure stays in brackets behind
            // the word.
            if (argument.allowance && ruv_web3::isUnlimitedAllowance(units)) {
                add(key,
                    tr(kLabel + QStringLiteral("unlimited")) + QStringLiteral(" (") + decimal(units) +
                        QLatin1Char(')'),
                    true);
                continue;
            }
            add(key, amount(units, token));
        }
    }

    void undecodable(const QByteArray& data) { add(kLabel + QStringLiteral("undecodable"), hex(data), true); }
};

// None gives an empty key, meaning no mark. The switch has no default, so a compiler can warn when
// an enumerator is added without a text.
QString markKey(ruv_web3::CallMark mark)
{
    using ruv_web3::CallMark;
    switch (mark) {
    case CallMark::None:
        break;
    case CallMark::UnlimitedApproval:
        return kLabel + QStringLiteral("mark_unlimited_approval");
    case CallMark::OwnerChange:
        return kLabel + QStringLiteral("mark_owner_change");
    case CallMark::Mint:
        return kLabel + QStringLiteral("mark_mint");
    case CallMark::Unknown:
        return kLabel + QStringLiteral("mark_unknown");
    case CallMark::Undecodable:
        return kLabel + QStringLiteral("mark_undecodable");
    }
    return {};
}

ConsentTransaction unreadable(const QByteArray& bytes, const Translate& tr)
{
    Rows rows{tr, {}};
    rows.undecodable(bytes);
    return ConsentTransaction{tr(kLabel + QStringLiteral("undecodable_title")), rows.list, true,
                              markKey(ruv_web3::CallMark::Undecodable)};
}

} // namespace

ConsentTransaction describeRuvSigning(const QByteArray& signing, const QString& networkName,
                                      const TokenUnits& token, const Translate& tr)
{
    // from, nonce, gas price, gas limit, to, value, data, type, [warrant nodes],
    // extra, chain id, chain id × fork id, empty
    const std::optional<std::vector<RlpItem>> f = fields(signing, 13, 8);
    // Past this check all thirteen positions have the expected kind, and the indexes below need no
    // bounds test.
    if (!f)
        return unreadable(signing, tr);
    // Meant for the byte-string positions; index 8 holds a list and must not be read through it.
    const auto number = [&](int i) { return ruv_web3::bytesToBigInt((*f)[static_cast<size_t>(i)].bytes()); };
    const QByteArray& data = (*f)[6].bytes();
    const BigInt type = number(7);
    const BigInt chainId = number(10);
    // The bytes hold the product of chain id and fork id, so division recovers the fork id: chain
    // 2 with a stored 6 gives fork 3. A chain id of 0 is caught first, since it would divide by
    // zero.
    const BigInt forkId = chainId == 0 ? BigInt(0) : BigInt(number(11) / chainId);
    const TokenUnits ruv{QStringLiteral("RUV"), 18};

    ConsentTransaction tx;
    Rows rows{tr, {}};
    rows.add(kLabel + QStringLiteral("network"), networkName);
    rows.add(kLabel + QStringLiteral("chain"), decimal(chainId) + QStringLiteral(" / ") + decimal(forkId));
    rows.add(kLabel + QStringLiteral("sender"), hex((*f)[0].bytes()));
    // Without data the recipient is the "to" field itself; with data that field is the contract,
    // and the real recipient is among the call's arguments.
    if (data.isEmpty()) {
        tx.title = tr(kLabel + QStringLiteral("coin_transfer"));
        rows.add(kLabel + QStringLiteral("recipient"), hex((*f)[4].bytes()));
        rows.add(kLabel + QStringLiteral("amount"), rows.amount(number(5), ruv));
    } else {
        rows.add(kLabel + QStringLiteral("contract"), hex((*f)[4].bytes()));
        // Coins sent along with a contract call get a row of their own, marked as a warning; a
        // zero value adds none.
        if (number(5) != 0)
            rows.add(kLabel + QStringLiteral("amount"), rows.amount(number(5), ruv), true);
        const CallDescription call = ruv_web3::describeQtkPayload(data);
        tx.mark = markKey(ruv_web3::markOf(call));
        // A payload of another standard is kept as hex and flagged, so the user sees that it could
        // not be read.
        if (call.standard == CallDescription::Standard::Qtk) {
            tx.title = call.family + QStringLiteral(" · ") + call.method;
            rows.call(call, token);
        } else {
            tx.title = tr(kLabel + QStringLiteral("undecodable_title"));
            tx.undecodable = true;
            rows.undecodable(data);
        }
    }
    // Gas price times gas limit, in the smallest unit: 100 × 10^9 × 49000 is 4.9 × 10^15, or
    // 0.0049 RUV at 18 decimals.
    rows.add(kLabel + QStringLiteral("fee"), rows.amount(number(2) * number(3), ruv));
    rows.add(kLabel + QStringLiteral("nonce"), decimal(number(1)));
    rows.add(kLabel + QStringLiteral("type"), decimal(type));
    tx.rows = rows.list;
    return tx;
}

ConsentTransaction describeEthSigning(const QByteArray& signing, const QString& sender,
                                      const QString& networkName, const TokenUnits& token,
                                      const Translate& tr)
{
    // nonce, gas price, gas limit, to, value, data, chain id, empty, empty
    const std::optional<std::vector<RlpItem>> f = fields(signing, 9);
    if (!f)
        return unreadable(signing, tr);
    const auto number = [&](int i) { return ruv_web3::bytesToBigInt((*f)[static_cast<size_t>(i)].bytes()); };
    const TokenUnits ether{QStringLiteral("ETH"), 18};
    const QByteArray& data = (*f)[5].bytes();

    ConsentTransaction tx;
    Rows rows{tr, {}};
    rows.add(kLabel + QStringLiteral("network"), networkName);
    rows.add(kLabel + QStringLiteral("chain"), decimal(number(6)));
    rows.add(kLabel + QStringLiteral("sender"), sender);
    const CallDescription call = ruv_web3::describeEthereumCall(data);
    tx.mark = markKey(ruv_web3::markOf(call));
    // The branch follows the decoder's verdict, not the length of the data: None is treated as a
    // coin transfer, Undecodable keeps the hex, and the rest list their arguments.
    if (call.standard == CallDescription::Standard::None) {
        tx.title = tr(kLabel + QStringLiteral("coin_transfer"));
        rows.add(kLabel + QStringLiteral("recipient"), hex((*f)[3].bytes()));
        rows.add(kLabel + QStringLiteral("amount"), rows.amount(number(4), ether));
    } else {
        rows.add(kLabel + QStringLiteral("contract"), hex((*f)[3].bytes()));
        if (number(4) != 0)
            rows.add(kLabel + QStringLiteral("amount"), rows.amount(number(4), ether), true);
        if (call.standard == CallDescription::Standard::Undecodable) {
            tx.title = tr(kLabel + QStringLiteral("undecodable_title"));
            tx.undecodable = true;
            rows.undecodable(data);
        } else {
            tx.title =
                call.family.isEmpty() ? call.method : call.family + QStringLiteral(" · ") + call.method;
            rows.call(call, token);
        }
    }
    rows.add(kLabel + QStringLiteral("fee"), rows.amount(number(1) * number(2), ether));
    rows.add(kLabel + QStringLiteral("nonce"), decimal(number(0)));
    tx.rows = rows.list;
    return tx;
}

QString unicodeHostOf(const QString& origin)
{
    const QUrl url(origin);
    // Taking the ASCII form first gives the same comparison whether the origin was written in
    // Unicode or in punycode.
    const QString ascii = url.host(QUrl::FullyEncoded);
    // The flag makes Qt decode the host whatever its top-level domain is; the script test below
    // decides instead.
    const QString unicode = QUrl::fromAce(ascii.toLatin1(), QUrl::IgnoreIDNWhitelist);
    // Covers an origin without a host and a plain ASCII host alike: there is no second form to
    // show.
    if (ascii.isEmpty() || unicode == ascii)
        return {};
    std::optional<QChar::Script> script;
    // Digits, dots and hyphens belong to no particular alphabet and are skipped. The first letter
    // sets the script, and one Cyrillic letter among Latin ones is enough to return nothing.
    for (const QChar c : unicode) {
        if (!c.isLetter())
            continue;
        if (script && *script != c.script())
            return {};
        script = c.script();
    }
    return unicode;
}

} // namespace extinterface
