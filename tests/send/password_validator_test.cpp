/*
 * Runs a table of patterns and texts through PasswordValidator::validate, then one pattern that
 * cannot be compiled, and tells three results apart by the error text: empty for a text that fits,
 * INVALID_FORMAT for one that does not, and some other non-empty text for a broken pattern.
 */
#include <gtest/gtest.h>

#include "common/fakes/qt_printers.h"
#include "flows/send/password_validator.h"

TEST(PasswordValidator, PatternsAndTheStrongRule)
{
    struct Case {
        // No pattern and an empty pattern differ: nullopt accepts even an empty text, while ""
        // selects the strong rule. Turning one into the other would change which passwords pass.
        std::optional<QString> pattern;
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {std::nullopt, "", true},
        {std::nullopt, "anything at all", true},
        {PasswordValidator::PASSWORD_SHEET_PATTERN, "abc", false},
        {PasswordValidator::PASSWORD_SHEET_PATTERN, "abcd", true},
        {PasswordValidator::PASSWORD_SHEET_PATTERN, "ab\ncd", false},
        {".{4,}", "0123456789", true}, // searched, not anchored
        {".{1,}", "", false},
        {"", "Abcdef1!", false},  // eight characters
        {"", "Abcdef1!x", true},  // nine
        {"", "Abcdef12x", false}, // no special character
        {"", "abcdef1!x", false}, // no capital
        {"", "ABCDEF1!X", false}, // no small letter
        {"", "Abcdefg!x", false}, // no digit
        {"", "Abcdef1\"x", true},
        {"", "Abcdef1_x", false}, // "_" is not one of the special characters
        {PasswordValidator::literalPattern("a.b*c"), "a.b*c", true},
        {PasswordValidator::literalPattern("a.b*c"), "axbbc", false},
        {PasswordValidator::literalPattern("a.b*c"), "a.b*cd", false},
    };
    for (const Case& c : cases) {
        const auto result = PasswordValidator::validate(c.pattern, c.text);
        EXPECT_EQ(result.valid, c.valid)
            << c.pattern.value_or("<none>").toStdString() << " / " << c.text.toStdString();
        EXPECT_EQ(result.error, c.valid ? QString() : PasswordValidator::INVALID_FORMAT);
    }
}

TEST(PasswordValidator, BadPatternIsAnErrorNotAThrow)
{
    // Both the group and the character class are left open, so no text could be matched against
    // it.
    const auto result = PasswordValidator::validate(QString("(["), "text");
    EXPECT_FALSE(result.valid);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_NE(result.error, PasswordValidator::INVALID_FORMAT);
}
