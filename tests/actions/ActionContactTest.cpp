/*
 * Checks how contacts for an action are read from JSON, written back, parsed from typed text and
 * compared, and which caption a field shows for the origin of its value. Most cases are tables or
 * JSON literals turned into values by one helper, and each test stands alone. Reading JSON is
 * lenient about what an address looks like, while parsing typed text is strict.
 */
#include "api/models/ActionContact.h"
#include "api/models/ActionInputField.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

ActionJSON contactValue(const char* text)
{
    return ActionJSON::fromJson(json::parse(QByteArray(text)));
}

} // namespace

TEST(ActionContactTest, provenanceCaptionTakesTheFirstRuleThatApplies)
{
    // The rows fix the order of the rules. A default wins over three citations; one citation wins
    // over the provider; zero citations count as none, so the provider decides. The source is
    // matched with its case, so "Provider" gives no caption.
    const struct {
        bool isDefault;
        std::optional<qint64> cited;
        std::optional<QString> source;
        std::optional<QString> caption;
    } rows[] = {
        {true, 3, QStringLiteral("provider"), QStringLiteral("Suggested")},
        {false, 0, QStringLiteral("provider"), QStringLiteral("From your calendar")},
        {false, std::nullopt, QStringLiteral("Provider"), std::nullopt},
        {false, 1, QStringLiteral("provider"), QStringLiteral("From your conversations")},
        {false, std::nullopt, QStringLiteral("memory"), std::nullopt},
        {false, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        ActionInputField field;
        field.isDefault = row.isDefault;
        field.cited = row.cited;
        field.source = row.source;
        EXPECT_EQ(field.sourceLabel(), row.caption) << row.isDefault << " " << row.cited.value_or(-1);
    }
}

TEST(ActionContactTest, readsContactsOutOfAnArrayOnly)
{
    EXPECT_TRUE(ActionContact::contacts(contactValue(R"({"email": "a@b.co"})")).empty());
    EXPECT_TRUE(ActionContact::contacts(contactValue(R"("a@b.co")")).empty());
    EXPECT_TRUE(ActionContact::contacts(std::nullopt).empty());

    // Two of five entries survive. A missing or numeric email and a bare string drop the entry,
    // while a numeric name only loses the name. The address " x " is neither trimmed nor checked.
    const auto mixed = ActionContact::contacts(contactValue(
        R"([{"email": "First@B.co"}, {"name": "No mail"}, "bare@b.co", {"email": " x ", "name": 4}, {"email": 5}])"));
    // An assertion, as the lines below index into the result.
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0], (ActionContact{std::nullopt, QStringLiteral("First@B.co")}));
    EXPECT_EQ(mixed[1], (ActionContact{std::nullopt, QStringLiteral(" x ")}));

    // An empty name is kept when read and left out when written.
    const auto named = ActionContact::contacts(contactValue(R"([{"email": "a@b.co", "name": ""}, {"email": "c@d.co", "name": "C"}])"));
    ASSERT_EQ(named.size(), 2u);
    // An absent name would not equal an empty string, so this shows the name is present.
    EXPECT_EQ(named[0].name, QString());
    EXPECT_EQ(ActionContact::json(named), contactValue(R"([{"email": "a@b.co"}, {"email": "c@d.co", "name": "C"}])"));
    EXPECT_EQ(ActionContact::json({}), ActionJSON::array({}));
}

TEST(ActionContactTest, parsesTypedAddresses)
{
    // Spaces around name and address are trimmed and a leading tab is accepted, but a trailing
    // line break is refused. The domain needs a dot with text after it, and angle brackets must
    // come as a pair.
    const struct {
        const char* typed;
        std::optional<ActionContact> expected;
    } rows[] = {
        {"  Ada Lovelace  <  Ada@Example.org >  ", ActionContact{QStringLiteral("Ada Lovelace"), QStringLiteral("Ada@Example.org")}},
        {"<ada@example.org>", ActionContact{std::nullopt, QStringLiteral("ada@example.org")}},
        {"\tada@mail.example.co.uk", ActionContact{std::nullopt, QStringLiteral("ada@mail.example.co.uk")}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"ada.example.org", std::nullopt},
        {"ada@example", std::nullopt},
        {"ada@example.", std::nullopt},
        {"ada lovelace@example.org", std::nullopt},
        {"ada,b@example.org", std::nullopt},
        {"ada;b@example.org", std::nullopt},
        {"\"ada\"@example.org", std::nullopt},
        {"Ada <ada@example.org", std::nullopt},
        {"ada@example.org>", std::nullopt},
        {"ada@example.org\n", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ActionContact::parse(QString::fromUtf8(row.typed)), row.expected) << row.typed;
}

TEST(ActionContactTest, identityIgnoresLetterCaseButEqualityDoesNot)
{
    const ActionContact lower{std::nullopt, QStringLiteral("ada@example.org")};
    const ActionContact upper{std::nullopt, QStringLiteral("Ada@Example.org")};
    EXPECT_EQ(lower.id(), upper.id());
    EXPECT_NE(lower, upper);
    // Only the name differs here, empty against absent, and the hash must tell them apart.
    EXPECT_NE(qHash(ActionContact{QStringLiteral(""), lower.email}), qHash(lower));
}
