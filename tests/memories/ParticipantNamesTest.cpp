// The text rules of participant entries: reading, identity, display, and entries made from
// contacts, invitees and typed text.

#include "memories/ParticipantNames.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

const std::set<QString> own{QStringLiteral("me@acme.io")};

TEST(ParticipantNamesTest, EachFormReadsItsAddressKeyNameAndInitials)
{
    // key is the identity by which two entries count as the same person; address and displayName
    // keep the case as written.
    struct Case {
        const char* entry;
        std::optional<QString> address;
        const char* key;
        const char* displayName;
        const char* initials;
    };
    const Case cases[] = {
        {"You", std::nullopt, "you", "You", "Y"},
        {"Jane Doe<Jane@Acme.io>", QStringLiteral("Jane@Acme.io"), "jane@acme.io", "Jane Doe", "JD"},
        {"Jane Doe <jane@acme.io>", QStringLiteral("jane@acme.io"), "jane@acme.io", "Jane Doe", "JD"},
        {"  JANE@ACME.IO ", QStringLiteral("JANE@ACME.IO"), "jane@acme.io", "JANE", "J"},
        {"jane.doe@acme.io", QStringLiteral("jane.doe@acme.io"), "jane.doe@acme.io", "jane.doe", "JD"},
        {"Ana", std::nullopt, "ana", "Ana", "A"},
        {"mary-jane van der berg", std::nullopt, "mary-jane van der berg", "mary-jane van der berg", "MB"},
        // Brackets without an at sign: no address, even with one before them.
        {"Team <no address>", std::nullopt, "team <no address>", "Team", "T"},
        {"ann@acme.io <team>", std::nullopt, "ann@acme.io <team>", "ann@acme.io", "AI"},
        // ">" before "<": the whole entry is the address.
        {"x> ann@acme.io <y", QStringLiteral("x> ann@acme.io <y"), "x> ann@acme.io <y", "x> ann@acme.io", "XI"},
        {"<bo@acme.io>", QStringLiteral("bo@acme.io"), "bo@acme.io", "bo", "B"},
        {"", std::nullopt, "", "", "?"},
        {" _-. ", std::nullopt, "_-.", " _-. ", "?"},
    };
    for (const Case& c : cases) {
        const QString entry = QString::fromUtf8(c.entry);
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(participantEmailAddress(entry), c.address);
        EXPECT_EQ(participantKey(entry), QString::fromUtf8(c.key));
        EXPECT_EQ(participantDisplayName(entry), QString::fromUtf8(c.displayName));
        EXPECT_EQ(participantInitials(entry), QString::fromUtf8(c.initials));
    }
}

TEST(ParticipantNamesTest, AppendingKeepsTheFirstEntryOfAPerson)
{
    const QStringList list{QStringLiteral("Jane Doe<jane@acme.io>")};
    EXPECT_EQ(appendingParticipant(QStringLiteral("  JANE@ACME.IO "), list), list);
    EXPECT_EQ(appendingParticipant(QStringLiteral("Bo"), list), (QStringList{list[0], QStringLiteral("Bo")}));
}

TEST(ParticipantNamesTest, ContactsAndTypedTextBecomeEntries)
{
    const auto contact = [](const char* id, const char* label, bool isSelf = false) {
        EmailContact made;
        made.id = QString::fromUtf8(id);
        made.label = QString::fromUtf8(label);
        made.isSelf = isSelf;
        return made;
    };
    // The label is trimmed and written before the address. One that is empty or repeats the
    // address adds nothing, so the bare address stands alone.
    EXPECT_EQ(participantEntry(contact("jane@acme.io", " Jane "), own), "Jane<jane@acme.io>");
    EXPECT_EQ(participantEntry(contact("jane@acme.io", "jane@acme.io"), own), "jane@acme.io");
    EXPECT_EQ(participantEntry(contact("jane@acme.io", ""), own), "jane@acme.io");
    EXPECT_EQ(participantEntry(contact("ME@acme.io", "Me"), own), "You");
    EXPECT_EQ(participantEntry(contact("other@acme.io", "Me", true), own), "You");

    // Typed text differs from a contact: a bare address gets the part before the at sign as its
    // name, with the case as typed. Blank text yields no entry, and not an empty one.
    const struct {
        const char* typed;
        std::optional<QString> entry;
    } typed[] = {
        {"  Jane.Doe@Acme.io\n", QStringLiteral("Jane.Doe<Jane.Doe@Acme.io>")},
        {"Jane Doe <jane@acme.io>", QStringLiteral("Jane Doe <jane@acme.io>")},
        {" Bo Li ", QStringLiteral("Bo Li")},
        {"Me@Acme.io", QStringLiteral("You")},
        {" \t\n ", std::nullopt},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(participantEntry(QString::fromUtf8(c.typed), own), c.entry);
    }
}

TEST(ParticipantNamesTest, InviteesBecomeEntriesOncePerPersonWithoutThoseWhoDeclined)
{
    const auto invitee = [](std::optional<QString> name, std::optional<QString> email,
                            std::optional<QString> rsvp = std::nullopt, bool isSelf = false) {
        return MemoryCalendarInvitee{std::move(name), std::move(email), std::move(rsvp), isSelf};
    };
    const std::vector<MemoryCalendarInvitee> invitees{
        invitee(QStringLiteral(" Jane "), QStringLiteral(" jane@acme.io ")),
        invitee(std::nullopt, QStringLiteral("bo.li@acme.io")),
        invitee(QStringLiteral("Dee"), QStringLiteral("dee@acme.io"), QStringLiteral("declined")),
        invitee(QStringLiteral("Someone"), std::nullopt, std::nullopt, true),
        invitee(QStringLiteral("Me"), QStringLiteral("ME@acme.io")),
        invitee(QStringLiteral("Cy"), std::nullopt),
        invitee(QStringLiteral("  "), std::nullopt),
        invitee(QStringLiteral("Jane Again"), QStringLiteral("JANE@acme.io")),
    };
    EXPECT_EQ(participantsFromInvitees(invitees, own),
              (QStringList{"Jane<jane@acme.io>", "bo.li<bo.li@acme.io>", "You", "Cy"}));
    // Jane is found by address, and You covers both self entries. Dee being present changes
    // nothing, as a declined invitee is not listed anyway.
    EXPECT_EQ(missingInvitees(invitees, {"jane@acme.io", "You", "Dee<dee@acme.io>"}, own),
              (QStringList{"bo.li<bo.li@acme.io>", "Cy"}));
    EXPECT_TRUE(missingInvitees({}, {}, own).isEmpty());
}

TEST(ParticipantNamesTest, SuggestionsMatchLabelOrAddressAndLeaveOutThosePresent)
{
    const auto contact = [](const char* id, const char* label, std::vector<QString> emails, bool isSelf = false) {
        EmailContact made;
        made.id = QString::fromUtf8(id);
        made.label = QString::fromUtf8(label);
        made.emails = std::move(emails);
        made.isSelf = isSelf;
        return made;
    };
    const std::vector<EmailContact> contacts{
        contact("zed@x.io", "Zed Janssen", {}),
        contact("jan@x.io", "jan", {}),
        contact("me@acme.io", "Myself", {"JANE.private@x.io"}, true),
        contact("amy@x.io", "Amy", {"amy.jansen@x.io"}),
        contact("bo@x.io", "Bo", {"bo@x.io"}),
        contact("ann@x.io", "Janet", {}),
    };
    const auto ids = [](const std::vector<EmailContact>& found) {
        QStringList list;
        for (const EmailContact& c : found)
            list.append(c.id);
        return list;
    };
    // The query is trimmed and its case ignored. The user's own contact leads although it matches
    // just by a further address; the others follow by label, where jan comes before Janet
    // regardless of case. Bo matches nowhere.
    EXPECT_EQ(ids(participantSuggestions(QStringLiteral(" JAN\t"), contacts, {}, own, 10)),
              (QStringList{"me@acme.io", "amy@x.io", "jan@x.io", "ann@x.io", "zed@x.io"}));
    EXPECT_EQ(ids(participantSuggestions(QStringLiteral("jan"), contacts, {"You", "Jan <JAN@x.io>"}, own, 10)),
              (QStringList{"amy@x.io", "ann@x.io", "zed@x.io"}));
    // The limit cuts the ordered list, so its first two remain and not the first two matches in
    // contacts.
    EXPECT_EQ(ids(participantSuggestions(QStringLiteral("jan"), contacts, {}, own, 2)),
              (QStringList{"me@acme.io", "amy@x.io"}));
    EXPECT_TRUE(participantSuggestions(QStringLiteral("  "), contacts, {}, own, 10).empty());
}

} // namespace
} // namespace keldra
