/*
 * Checks how an EmailContact is read from JSON, comparing each decoded value with one built by
 * hand. The first test runs a table of texts through decodeRecord and expects gaps and mistyped
 * members to be repaired without any output. The second shows that the id is beyond repair: a
 * contact without a text id fails the whole list it stands in.
 */
#include "RecordDecoding.h"

#include "api/models/EmailContact.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Emails = std::vector<QString>;

// The id is fixed here, so a text in the table has to use "c1" too or the comparison fails.
EmailContact contact(QString label, bool isSelf, Emails emails, std::optional<QString> source = {},
                     std::optional<qint64> replies = {})
{
    return {QStringLiteral("c1"), std::move(label), isSelf, std::move(emails), std::move(source), replies};
}

TEST(EmailContactTest, MembersFallBackToTheirDefaults)
{
    const QString id = QStringLiteral("c1");
    // A missing or unusable label becomes the id, and so does a missing emails list: {"id":"c1"}
    // gives label "c1" and emails {"c1"}. An emails list that is present but empty stays empty.
    const struct {
        const char* text;
        EmailContact expected;
    } cases[] = {
        {R"({"id":"c1","label":"Ann","data":{"isSelf":true,"emails":["a@example.com","b@example.com"],
            "source":"gmail","replies":4,"other":{}}})",
         contact(QStringLiteral("Ann"), true, {QStringLiteral("a@example.com"), QStringLiteral("b@example.com")},
                 QStringLiteral("gmail"), 4)},
        {R"({"id":"c1"})", contact(id, false, {id})},
        {R"({"id":"c1","label":null,"data":null})", contact(id, false, {id})},
        {R"({"id":"c1","label":12})", contact(id, false, {id})},
        {R"({"id":"c1","data":{"emails":[]}})", contact(id, false, {})},
        {R"({"id":"c1","data":{"isSelf":true}})", contact(id, true, {id})},
        {R"({"id":"c1","data":{"isSelf":null,"emails":null,"source":null,"replies":null}})", contact(id, false, {id})},
        // One mistyped member drops the whole "data" object.
        {R"({"id":"c1","data":{"isSelf":"yes","emails":["a@example.com"],"source":"gmail"}})", contact(id, false, {id})},
        {R"({"id":"c1","data":{"emails":["a@example.com",3]}})", contact(id, false, {id})},
        {R"({"id":"c1","data":{"replies":1.5,"source":"gmail"}})", contact(id, false, {id})},
        {R"({"id":"c1","data":"gmail"})", contact(id, false, {id})},
    };
    // Created before the loop so that it spans every decode that has to be silent.
    OutputCapture output;
    for (const auto& c : cases)
        EXPECT_EQ(decodeRecord<EmailContact>(c.text), c.expected) << c.text;
    EXPECT_TRUE(output.lines().isEmpty()) << "contact repairs are silent";
}

TEST(EmailContactTest, ContactWithoutTextIdFailsTheList)
{
    EXPECT_EQ(decodeRecord<std::vector<EmailContact>>(R"([{"id":"a"},{"id":"b","label":"B"}])").size(), 2u);
    // A good first entry does not help: [{"id":"a"},[]] fails as a whole rather than giving a list
    // of one.
    for (const char* text : {R"([{"id":"a"},{"label":"B"}])", R"([{"id":7}])", R"([{"id":null}])", R"([{"id":"a"},[]])"})
        EXPECT_FALSE(tryDecodeRecord<std::vector<EmailContact>>(text)) << text;
}

} // namespace
