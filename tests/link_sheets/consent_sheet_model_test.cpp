// The consent sheet's view model: what it lists for a request, and which
// closings count as agreement.
#include <gtest/gtest.h>

#include "common/consent_samples.h"
#include "widget/ext_consent/consent_sheet_model.h"
#include "widget/localization/app_localization.h"

using extinterface::ConsentRequest;

namespace {

// Flattens sheet rows to "name=value" strings in their given order, so one comparison checks
// names, values, order and count. Other members of a row, such as its warning mark, are dropped,
// and a missing value reads as "name=".
QStringList names(const QVariantList& rows)
{
    QStringList found;
    for (const QVariant& row : rows)
        found << row.toMap().value("name").toString() + "=" + row.toMap().value("value").toString();
    return found;
}

TEST(ConsentSheetModel, ListsTheServiceAndEveryRowOfTheSignedBytes)
{
    // The expected texts below are written out in English, and the localization object is shared
    // by the whole program, so each test that compares them sets the locale itself.
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    ConsentRequest request = consent_samples::signRequest(consent_samples::unlimitedApprove());
    request.serviceOrigin = "https://shop.example";
    // Only the transactions of the second request are taken over. The service origin and account
    // rows still come from the first request.
    request.transactions.append(consent_samples::signRequest(consent_samples::mint()).transactions);
    // Through the sheet's properties, as QML hands them over.
    ConsentSheetModel model;
    model.setRequest(ConsentSheetModel::toProperties(request).value("request").toMap());
    // Turning the model's map back into a request must give equal transactions, which shows that
    // the trip through the properties lost none of them.
    EXPECT_EQ(ConsentSheetModel::fromMap(model.request()).transactions, request.transactions);

    EXPECT_FALSE(model.login());
    EXPECT_EQ(model.title(), AppLocalization::tr("external_interface_consent_sign_title"));
    EXPECT_EQ(model.message(),
              "https://shop.example asks you to sign 2 transaction(s). Check each one: once signed, "
              "they are sent.");
    // A full list comparison: an additional, missing or reordered service row fails here.
    EXPECT_EQ(names(model.serviceRows()),
              (QStringList{"consentService=https://shop.example", "consentServiceId=0x00000000000005e10001",
                           "consentAccount=0x00000000000a1b2c0001"}));
    const QVariantList transactions = model.transactions();
    // Fatal, because the checks below index both entries.
    ASSERT_EQ(transactions.size(), 2);
    // Titles count transactions from 1 while row names count from 0, so "Transaction 1" owns the
    // rows that start with consentTx0_.
    EXPECT_EQ(transactions[0].toMap().value("title").toString(), "Transaction 1 · QTK20 · APPROVE");
    // The approved amount is 2^256 - 1, the largest 256-bit value. The row spells out the full
    // number beside the word UNLIMITED.
    EXPECT_EQ(names(transactions[0].toMap().value("rows").toList()),
              (QStringList{
                  "consentTx0_network=Mainnet", "consentTx0_chain=1 / 0",
                  "consentTx0_sender=0x00000000000a1b2c0001", "consentTx0_contract=0x00000000000000c0ffee",
                  "consentTx0_method=QTK20 · APPROVE", "consentTx0_spender=0x00000000000000bad0ff",
                  "consentTx0_amount=UNLIMITED (115792089237316195423570985008687907853269984665640564039457"
                  "584007913129639935)",
                  "consentTx0_fee=0.0062 RUV", "consentTx0_nonce=6", "consentTx0_type=1"}));
    // The unlimited allowance is marked; nothing else is.
    QStringList marked;
    for (const QVariant& row : transactions[0].toMap().value("rows").toList())
        if (row.toMap().value("warning").toBool())
            marked << row.toMap().value("name").toString();
    EXPECT_EQ(marked, QStringList{"consentTx0_amount"});
    EXPECT_TRUE(names(transactions[1].toMap().value("rows").toList())
                    .contains("consentTx1_amount=1000000000000 QTK"));
    // An unlimited approval is marked with a warning but does not ask for the acknowledgement that
    // unreadable data needs.
    EXPECT_FALSE(model.needsAcknowledgement());
    // Two transactions: confirm once the list has been seen.
    EXPECT_FALSE(model.canConfirm());
    model.setListSeen(true);
    EXPECT_TRUE(model.canConfirm());
}

// A sheet of several transactions names each one that needs attention, by its
// position; a sheet of one transaction is as it was.
TEST(ConsentSheetModel, ABatchNamesTheCallsThatNeedAttention)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    using namespace consent_samples;
    // Positions count from 1 and plain transfers are passed over: of the six payloads, indexes 1,
    // 3, 4 and 5 give no. 2, 4, 5 and 6. The last case has the same unlimited approval as the
    // first, but alone in its request it gives an empty text.
    const struct {
        QList<QByteArray> payloads;
        QString attention;
    } cases[] = {
        {{transfer(), mint(), transfer(), transferOwner(), unreadable(), unlimitedApprove()},
         "Needs your attention: no. 2 (mint), no. 4 (owner change), no. 5 (unreadable data), no. 6 "
         "(unlimited approval)"},
        {{transfer(), transfer()}, ""},
        {{unlimitedApprove()}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attention.toStdString());
        // A fresh model for each case, so that no flag set for one request carries over to the
        // next.
        ConsentSheetModel model;
        model.setRequest(ConsentSheetModel::toProperties(batchRequest(c.payloads)).value("request").toMap());
        EXPECT_EQ(model.attention(), c.attention);
        // The acknowledgement for unreadable data is given first, so that it cannot be the reason
        // for a refusal in the checks that follow.
        model.setAcknowledged(true);
        // One transaction: confirm at once. Several: once the list is seen, or
        // the named transactions acknowledged (when there are any).
        EXPECT_EQ(model.canConfirm(), c.payloads.size() == 1);
        model.setAttentionAcknowledged(true);
        // The batch of six can now be confirmed through its named transactions. The two plain
        // transfers name none, so this flag does not help them and they still wait for the list to
        // be seen.
        EXPECT_EQ(model.canConfirm(), c.payloads.size() == 1 || !c.attention.isEmpty());
        // Taken back so that the last check rests on the list alone. Otherwise the batch of six
        // would pass it without the list having been seen.
        model.setAttentionAcknowledged(false);
        model.setListSeen(true);
        EXPECT_TRUE(model.canConfirm());
    }
}

TEST(ConsentSheetModel, UnreadableDataNeedsTheSecondStep)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    const ConsentRequest request = consent_samples::signRequest(consent_samples::unreadable());
    ConsentSheetModel model;
    model.setRequest(ConsentSheetModel::toProperties(request).value("request").toMap());
    // This request has a single transaction, so the refusal to confirm comes from the unreadable
    // data and not from the rule for batches.
    EXPECT_TRUE(model.needsAcknowledgement());
    EXPECT_FALSE(model.canConfirm());
    EXPECT_TRUE(names(model.transactions()[0].toMap().value("rows").toList())
                    .contains("consentTx0_undecodable=0xdeadbeef00112233445566778899"));
    model.setAcknowledged(true);
    EXPECT_TRUE(model.canConfirm());
    // Only the acknowledged confirm agrees to unreadable data.
    EXPECT_FALSE(ConsentSheetModel::agreed(QStringLiteral("agreed"), true));
    // The second argument says whether the request needs the second step. The result has to match
    // it both ways: a plain "agreed" is refused when the step is needed, and "agreed-unreadable"
    // is refused when it is not.
    EXPECT_TRUE(ConsentSheetModel::agreed(QStringLiteral("agreed-unreadable"), true));
    EXPECT_FALSE(ConsentSheetModel::agreed(QStringLiteral("agreed-unreadable"), false));
}

TEST(ConsentSheetModel, LoginNamesTheServiceOnceAndListsNoTransaction)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    ConsentRequest request;
    request.kind = ConsentRequest::Kind::Login;
    // A service's text is shown as it is, placeholders included.
    request.serviceOrigin = "https://{service}.example";
    ConsentSheetModel model;
    model.setRequest(ConsentSheetModel::toProperties(request).value("request").toMap());
    EXPECT_TRUE(model.login());
    EXPECT_EQ(model.confirmLabel(), AppLocalization::tr("external_interface_consent_login_confirm"));
    EXPECT_EQ(model.message(),
              "https://{service}.example asks you to log in with this account. Nothing is sent to "
              "the chain.");
    EXPECT_TRUE(model.transactions().isEmpty());
}

TEST(ConsentSheetModel, OnlyTheConfirmButtonAgrees)
{
    // The result must be exactly the string "agreed", case included. An invalid variant, which a
    // sheet closed without an answer gives, counts as a refusal.
    const struct {
        QVariant result;
        bool agreed;
    } cases[] = {
        {QVariant(QStringLiteral("agreed")), true},
        {QVariant(), false},     // close control, decline, dismissal
        {QVariant(true), false}, // no other value counts
        {QVariant(QStringLiteral("Agreed")), false},
        {QVariant(QStringLiteral("")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsentSheetModel::agreed(c.result), c.agreed) << c.result.toString().toStdString();
}

} // namespace
