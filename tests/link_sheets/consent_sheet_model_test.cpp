// The consent sheet's view model: what it lists for a request, and which
// closings count as agreement.
#include <gtest/gtest.h>

#include "widget/ext_consent/consent_sheet_model.h"
#include "widget/localization/app_localization.h"

using extinterface::ConsentRequest;
using extinterface::ConsentTransaction;

namespace {

QStringList names(const QVariantList& rows)
{
    QStringList found;
    for (const QVariant& row : rows)
        found << row.toMap().value("name").toString() + "=" + row.toMap().value("value").toString();
    return found;
}

TEST(ConsentSheetModel, ListsTheServiceAndEveryTransactionWithItsValuesOnly)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    ConsentRequest request;
    request.kind = ConsentRequest::Kind::Sign;
    request.serviceRuvId = "0x00000000000005e10001";
    request.serviceOrigin = "https://shop.example";
    request.account = "0x00000000000a1b2c0001";
    request.transactions = {
        ConsentTransaction{"RUV transfer", "0x00000000000000b0b001", "", "1.5 RUV", "0.0049 RUV", "5"},
        // An approval moves no amount and names no recipient.
        ConsentTransaction{"APPROVE", "", "0x00000000000000c0ffee", "", "0.01 RUV", "6"},
    };
    // Through the sheet's properties, as QML hands them over.
    ConsentSheetModel model;
    model.setRequest(ConsentSheetModel::toProperties(request).value("request").toMap());
    EXPECT_EQ(ConsentSheetModel::fromMap(model.request()).transactions, request.transactions);

    EXPECT_FALSE(model.login());
    EXPECT_EQ(model.title(), AppLocalization::tr("external_interface_consent_sign_title"));
    EXPECT_EQ(model.message(),
              "https://shop.example asks you to sign 2 transaction(s). Check each one: once signed, "
              "they are sent.");
    EXPECT_EQ(names(model.serviceRows()),
              (QStringList{"consentService=https://shop.example", "consentServiceId=0x00000000000005e10001",
                           "consentAccount=0x00000000000a1b2c0001"}));
    const QVariantList transactions = model.transactions();
    ASSERT_EQ(transactions.size(), 2);
    EXPECT_EQ(transactions[0].toMap().value("title").toString(), "Transaction 1");
    EXPECT_EQ(names(transactions[0].toMap().value("rows").toList()),
              (QStringList{"consentTx0_kind=RUV transfer", "consentTx0_recipient=0x00000000000000b0b001",
                           "consentTx0_amount=1.5 RUV", "consentTx0_fee=0.0049 RUV", "consentTx0_nonce=5"}));
    EXPECT_EQ(names(transactions[1].toMap().value("rows").toList()),
              (QStringList{"consentTx1_kind=APPROVE", "consentTx1_contract=0x00000000000000c0ffee",
                           "consentTx1_fee=0.01 RUV", "consentTx1_nonce=6"}));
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
