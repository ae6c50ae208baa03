/*
 * Table tests for the status line of a draft and for decoding the packet summary it may include.
 * Both functions depend on their arguments alone here: the current time and the locale are passed
 * in, so the expected texts hold on whatever day and machine the tests run.
 */
#include "threads/SentDraftStatus.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using namespace std::chrono;

// Fifteen hours past midnight UTC, so that two hours earlier is still the same UTC day and one day
// earlier is the day before.
const Timestamp now = Timestamp(duration_cast<microseconds>(sys_days(2026y / 12 / 17).time_since_epoch())) + hours(15);

// Leaves the other fields at their defaults; a case sets the one flag or summary it is about.
ActionDraft draftAt(Timestamp updatedAt, DraftListState listState)
{
    ActionDraft draft;
    draft.id = QStringLiteral("d1");
    draft.updatedAt = updatedAt;
    draft.listState = listState;
    return draft;
}

TEST(SentDraftStatusTest, EachStateReadsItsLineWithTheRelativeDate)
{
    struct Case {
        const char* name;
        ActionDraft draft;
        SentDraftStatus expected;
    };
    ActionDraft editedInGmail = draftAt(now - days(1), DraftListState::sent);
    editedInGmail.editedInGmail = true;
    // The expected flag is true just for the drafts that may be out of date.
    ActionDraft outdated = draftAt(now - hours(2), DraftListState::active);
    outdated.mayBeOutOfDate = true;
    ActionDraft building = draftAt(now - days(1), DraftListState::active);
    building.packetSummary = PacketRowSummary{QStringLiteral("p"), PacketState::building, 2, 5};
    ActionDraft noTasksYet = draftAt(now - days(1), DraftListState::active);
    // With 0 of 0 tasks the line shows the state's words and no fraction.
    noTasksYet.packetSummary = PacketRowSummary{QStringLiteral("p"), PacketState::handedOff, 0, 0};
    // The packet line gives way to the warning: an outdated draft warns first.
    ActionDraft outdatedPacket = outdated;
    // Same packet as the building case, but neither its state nor its 2/5 may appear.
    outdatedPacket.packetSummary = building.packetSummary;

    // An open draft with no packet or warning shows the date alone, so "yesterday" gets a capital
    // as the first word. Fifteen days read as 2 weeks, the odd day being dropped.
    const Case cases[] = {
        {"sent, edited in Gmail", editedInGmail, {"Sent · edited in Gmail · yesterday", false}},
        {"sent", draftAt(now - hours(2), DraftListState::sent), {"Sent 2 hours ago", false}},
        {"archived", draftAt(now - days(3), DraftListState::archived), {"Archived 3 days ago", false}},
        {"may be out of date", outdated, {"May be out of date · 2 hours ago", true}},
        {"outdated with a packet", outdatedPacket, {"May be out of date · 2 hours ago", true}},
        {"packet with progress", building, {"Building 2/5 · yesterday", false}},
        {"packet without tasks", noTasksYet, {"Ready to build · yesterday", false}},
        {"open, named day capitalised", draftAt(now - days(1), DraftListState::active), {"Yesterday", false}},
        {"open, leading digit kept", draftAt(now - hours(2), DraftListState::active), {"2 hours ago", false}},
        {"open, weeks", draftAt(now - days(15), DraftListState::active), {"2 weeks ago", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sentDraftStatusText(c.draft, now, QLocale(QLocale::English, QLocale::UnitedStates)), c.expected)
            << c.name;
}

TEST(SentDraftStatusTest, PacketSummaryReadsOnlyAWholeRecord)
{
    struct Case {
        std::optional<QString> json;
        std::optional<PacketRowSummary> expected;
    };
    // A state word that isn't known still gives a record, with PacketState::unknown. A state that
    // is no string, a missing total, cut-off JSON or no JSON at all gives nothing.
    const Case cases[] = {
        {R"({"name":"Checkout","state":"handed-off","done":1,"total":4})",
         PacketRowSummary{"Checkout", PacketState::handedOff, 1, 4}},
        {R"({"name":"N","state":"later","done":0,"total":0})", PacketRowSummary{"N", PacketState::unknown, 0, 0}},
        {R"({"name":"N","state":3,"done":0,"total":0})", std::nullopt},
        {R"({"name":"N","state":"done","done":0})", std::nullopt},
        {R"({"name":"N",)", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // The last case has no JSON, so the failure message needs a substitute text.
    for (const Case& c : cases)
        EXPECT_EQ(PacketRowSummary::decode(c.json), c.expected) << c.json.value_or("none").toStdString();
}

} // namespace
} // namespace keldra::test
