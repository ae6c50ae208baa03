/*
 * Checks what a WorkAsset and a WorkTask derive from their stored texts: the shown title, the
 * archived, sent, engaged and closed flags, the progress record, the newest-first order and the
 * role of a kind. The builders in WorkFixtures.h supply the values, so a case sets just the fields
 * it is about, and no database is opened. Letter case matters throughout: kinds and task statuses
 * match in any case, while draft states match exactly.
 */
#include "WorkFixtures.h"

#include "api/models/AssetKindDefinition.h"
#include "work/WorkRole.h"

#include <gtest/gtest.h>

#include <map>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::workAsset;
using test::workNow;

TEST(WorkAssetTest, DisplayTitleFallsBackToTheKindLabel)
{
    struct Case {
        const char* type;
        const char* title;
        const char* shown;
    };
    // Kinds are matched in any letter case, so EMAIL gets the email label, and a kind that is not
    // known is shown as a document. Only an empty title falls back: a single space is kept as it
    // stands.
    for (const Case& c : {Case{"EMAIL", "", "Untitled email"}, Case{"agenda", "", "Untitled meeting agenda"},
                          Case{"no-such-kind", "", "Untitled document"}, Case{"memo", " ", " "}}) {
        SCOPED_TRACE(c.type);
        WorkAsset asset = workAsset("a", QString::fromLatin1(c.type));
        asset.title = QString::fromLatin1(c.title);
        EXPECT_EQ(asset.displayTitle(), QString::fromLatin1(c.shown));
    }
}

TEST(WorkAssetTest, ArchivedSentAndSettledReadTheDraftStateExactly)
{
    struct Case {
        std::optional<QString> draftState;
        std::optional<PacketState> packet;
        bool archived;
        bool sent;
    };
    // Draft states are compared with their case, so Archived is neither archived nor sent, while
    // sent_edited counts as sent. With no draft state, an archived packet archives the asset and a
    // done packet settles nothing.
    const Case cases[] = {
        {QStringLiteral("archived"), std::nullopt, true, false},
        {QStringLiteral("Archived"), std::nullopt, false, false},
        {QStringLiteral("sent"), std::nullopt, false, true},
        {QStringLiteral("sent_edited"), std::nullopt, false, true},
        {std::nullopt, PacketState::archived, true, false},
        {std::nullopt, PacketState::done, false, false},
        {QStringLiteral("outdated"), std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draftState.value_or(QStringLiteral("<none>")).toStdString());
        WorkAsset asset = workAsset("a");
        asset.draftState = c.draftState;
        if (c.packet)
            asset.packetSummary = PacketRowSummary{QStringLiteral("p"), *c.packet, 0, 0};
        EXPECT_EQ(asset.isArchived(), c.archived);
        EXPECT_EQ(asset.isSent(), c.sent);
        EXPECT_EQ(asset.isSettled(), c.archived || c.sent);
    }
}

TEST(WorkAssetTest, EmailAndEngagedFollowKindAndSummary)
{
    EXPECT_TRUE(workAsset("a", QStringLiteral("Email")).isEmail());
    EXPECT_FALSE(workAsset("a", QStringLiteral("memo")).isEmail());
    EXPECT_FALSE(workAsset("a", QStringLiteral("no-such-kind")).isEmail());
    WorkAsset plan = test::workPlan("p", QStringLiteral("t"));
    // Engaged needs both a summary and its engagedAt: the plan is not engaged without a summary,
    // nor with an empty one.
    EXPECT_FALSE(plan.isEngaged());
    plan.workSummary = WorkSummary{};
    EXPECT_FALSE(plan.isEngaged());
    plan.workSummary->engagedAt = workNow();
    EXPECT_TRUE(plan.isEngaged());
}

TEST(WorkAssetTest, ProgressColumnIsReadLeniently)
{
    // Absent text, text that is not JSON and JSON that is not an object give no record. An object
    // gives one even when nothing in it is usable: the empty phase and the numeric stage are
    // dropped, which leaves a record equal to a default one.
    EXPECT_EQ(WorkRecordProgress::fromJson(std::nullopt), std::nullopt);
    EXPECT_EQ(WorkRecordProgress::fromJson(QStringLiteral("not json")), std::nullopt);
    EXPECT_EQ(WorkRecordProgress::fromJson(QStringLiteral("[1, 2]")), std::nullopt);
    EXPECT_EQ(WorkRecordProgress::fromJson(QStringLiteral(R"({"phase": "", "stage": 3})")), WorkRecordProgress{});
    const auto progress = WorkRecordProgress::fromJson(
        QStringLiteral(R"({"phase": "awaiting_user", "toolName": "grep", "question": "Which one?", "other": 1})"));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->phase, QStringLiteral("awaiting_user"));
    EXPECT_EQ(progress->toolName, QStringLiteral("grep"));
    EXPECT_EQ(progress->question, QStringLiteral("Which one?"));
    EXPECT_EQ(progress->stage, std::nullopt);
}

TEST(WorkAssetTest, RolesAndWorkTypesComeFromTheKindTable)
{
    EXPECT_EQ(workRole(QStringLiteral("TaskPlan")), WorkRole::plan);
    EXPECT_EQ(workRole(QStringLiteral("work-item")), WorkRole::local);
    EXPECT_EQ(workRole(QStringLiteral("email")), WorkRole::hosted);
    EXPECT_EQ(workRole(QStringLiteral("note")), std::nullopt);
    EXPECT_EQ(workRole(QString()), std::nullopt);
    EXPECT_TRUE(workAssetTypeIDs().contains(QStringLiteral("taskplan")));
    EXPECT_TRUE(workAssetTypeIDs().contains(QStringLiteral("unknown")));
    EXPECT_FALSE(workAssetTypeIDs().contains(QStringLiteral("note")));
    // The count pins the whole set, so adding or removing a work kind means changing it here too.
    EXPECT_EQ(workAssetTypeIDs().size(), 33);
}

// The role lookup keeps its own table: every kind of the kind table answers with its role in any
// letter case, and texts that only share its length or its ends answer nothing.
TEST(WorkAssetTest, EveryKindOfTheTableHasItsRoleAndNearMissesHaveNone)
{
    const std::map<QString, WorkRole> roles{{"work-hosted", WorkRole::hosted}, {"work-plan", WorkRole::plan}, {"work-local", WorkRole::local}};
    for (const AssetKindDefinition& kind : AssetKindDefinition::all()) {
        const auto role = roles.find(kind.role);
        // A kind whose role text is not one of the three in the map is expected to have no role,
        // so such kinds are checked as well.
        const std::optional<WorkRole> expected = role == roles.end() ? std::nullopt : std::optional<WorkRole>(role->second);
        for (const QString& spelling : {kind.id, kind.id.toUpper()}) {
            SCOPED_TRACE(spelling.toStdString());
            EXPECT_EQ(workRole(spelling), expected);
            // For memo the three near misses are mem#, #emo and memoo: a wrong end, a wrong start,
            // and one letter too many.
            EXPECT_EQ(workRole(spelling.chopped(1) + QLatin1Char('#')), std::nullopt);
            EXPECT_EQ(workRole(QLatin1Char('#') + spelling.mid(1)), std::nullopt);
            EXPECT_EQ(workRole(spelling + spelling.right(1)), std::nullopt);
        }
    }
}

TEST(WorkAssetTest, NewestFirstBreaksTiesByTheGreaterId)
{
    // a and b share a date and c is a second older. The input order a, c, b differs from the
    // expected b, a, c, so the sort has to order by date and settle the tie as well.
    std::vector<WorkAsset> assets{workAsset("a", "memo", std::nullopt, workNow()), workAsset("c", "memo", std::nullopt, workNow() - 1s),
                                  workAsset("b", "memo", std::nullopt, workNow())};
    WorkAsset::sortNewestFirst(assets);
    EXPECT_EQ(assets[0].id, QStringLiteral("b"));
    EXPECT_EQ(assets[1].id, QStringLiteral("a"));
    EXPECT_EQ(assets[2].id, QStringLiteral("c"));
}

TEST(WorkAssetTest, ClosedTaskStatusesAnyCase)
{
    for (const char* status : {"DONE", "done", "Done", "cancelled"})
        EXPECT_TRUE(test::workTask("t", QString::fromLatin1(status)).isClosed()) << status;
    for (const char* status : {"done ", "todo", ""})
        EXPECT_FALSE(test::workTask("t", QString::fromLatin1(status)).isClosed()) << status;
}

// ASCII statuses are compared without an upper-cased copy; look-alike letters never close a task.
TEST(WorkAssetTest, StatusesThatOnlyLookClosedAreNot)
{
    // Each text differs from a closed status by a non-ASCII character, such as a Cyrillic o in the
    // first or a no-break space after done in the fourth.
    for (const char16_t* status : {u"d\u043Ene", u"DON\u00C9", u"\u00E7ancelled", u"done\u00A0", u"CANCELLE\u0110"})
        EXPECT_FALSE(test::workTask("t", QString::fromUtf16(status)).isClosed()) << QString::fromUtf16(status).toStdString();
}

} // namespace
} // namespace keldra
