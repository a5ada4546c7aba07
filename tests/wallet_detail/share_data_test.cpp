/*
 * Checks how share data brings a coin id, an address and an amount into the form that a payment
 * link carries, and how it reads them back. A 0x heading is dropped, short ids and addresses get
 * leading zeros, and amounts become hexadecimal, with 0 standing for none. instance() takes the
 * app's own values and fromJson() the query of a link; the round trip through link() ties the two
 * together.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "screen/wallet_detail/share_data.h"

namespace {

TEST(ShareData, NormalisesItsValues)
{
    // The last three fields are the expected results. An id is filled to 12 digits, so 0x1 becomes
    // 000000000001, but the 13-digit one is not cut. 0xab is filled to 20 digits and a longer
    // Ethereum address to 40; 255 is written as ff.
    struct Case {
        const char* currencyId;
        const char* address;
        std::optional<int> value;
        const char* wid;
        const char* t;
        const char* v;
    };
    const QString eth40 = QStringLiteral("00000000000000000000000000000000000000aa");
    const Case cases[] = {
        {"0x1", "0xab", std::nullopt, "000000000001", "000000000000000000ab", "0"},
        {"000000000001", "0x00000000000000010002", 0, "000000000001", "00000000000000010002", "0"},
        {"010000000002", "0x00000000000000000000000000000000000000aa", 255, "010000000002",
         "00000000000000000000000000000000000000aa", "ff"},
        {"010000000002", "000000000000000000000000000000000000aa", std::nullopt, "010000000002",
         "00000000000000000000000000000000000000aa", "0"},
        {"0000000000001", "0xab", std::nullopt, "0000000000001", "000000000000000000ab", "0"},
        {"020000000003", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT", std::nullopt, "020000000003",
         "00000000000000001BoatSLRHtKNngkdXEeobR76b53LETtpyT", "0"},
    };
    for (const Case& c : cases) {
        const ShareData data =
            ShareData::instance(QString::fromLatin1(c.currencyId), QString::fromLatin1(c.address),
                                c.value ? std::optional<ruv_web3::BigInt>(*c.value) : std::nullopt);
        EXPECT_EQ(data.wid(), QString::fromLatin1(c.wid)) << c.currencyId;
        EXPECT_EQ(data.t(), QString::fromLatin1(c.t)) << c.address;
        EXPECT_EQ(data.v(), QString::fromLatin1(c.v));
    }
}

TEST(ShareData, ReadsLinkValues)
{
    const auto v = [](const QVariant& value) {
        // An invalid QVariant leaves the key out of the map, which is how a link without an amount
        // is tried.
        QVariantMap map{{"wid", "1"}, {"t", "ab"}};
        if (value.isValid())
            map.insert(QStringLiteral("v"), value);
        return ShareData::fromJson(map).v();
    };
    EXPECT_EQ(v(QStringLiteral("FF")), QStringLiteral("ff"));
    EXPECT_EQ(v(QStringLiteral(" -10 ")), QStringLiteral("-10"));
    // Amounts are read as bare hexadecimal, so a 0x heading makes the text unreadable. It then
    // falls back to 0 instead of throwing, unlike a missing wid or t below.
    EXPECT_EQ(v(QStringLiteral("0x10")), QStringLiteral("0"));
    EXPECT_EQ(v(QStringLiteral("xyz")), QStringLiteral("0"));
    EXPECT_EQ(v(QVariant()), QStringLiteral("0"));
    EXPECT_THROW(ShareData::fromJson({{"t", "ab"}}), std::invalid_argument);
    EXPECT_THROW(ShareData::fromJson({{"wid", "1"}}), std::invalid_argument);
}

TEST(ShareData, LinkRoundTrip)
{
    const ShareData data =
        ShareData::instance(QStringLiteral("0x000000000001"), QStringLiteral("0x00000000000000010002"));
    const QUrl link = data.link(QStringLiteral("wallet.example"));
    EXPECT_EQ(link.toString(),
              QStringLiteral("https://wallet.example/share?wid=000000000001&t=00000000000000010002&v=0"));
    QVariantMap query;
    for (const auto& [key, value] : QUrlQuery(link).queryItems())
        query.insert(key, value);
    const ShareData back = ShareData::fromJson(query);
    EXPECT_EQ(back.wid(), data.wid());
    EXPECT_EQ(back.t(), data.t());
    EXPECT_EQ(back.v(), data.v());
}

} // namespace
