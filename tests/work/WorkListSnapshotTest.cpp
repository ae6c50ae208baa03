/*
 * Builds work lists from assets, tasks, seen marks, messages and running kernels, and checks how
 * each becomes one placed, ordered item with a status. Ages are written as offsets from workNow(),
 * and the same function supplies the clock for the build, so limits such as fourteen days can be
 * tested to the second. Later tests skip the build: they fill the member status container
 * directly, or place items by hand to check scopes, counts, lookups and notebook runs. Those
 * hand-placed items show what the queries do with a given list, not how a real one is derived.
 */
#include "WorkFixtures.h"

#include "work/WorkInput.h"
#include "work/WorkListSnapshot.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::withDraftState;
using test::workAsset;
using test::workNow;
using test::workPlan;
using test::workTask;

using test::t1;

// Everything counts as seen at the floor unless a case says otherwise.
WorkInput inputOf(std::vector<WorkAsset> assets, std::vector<WorkTask> tasks = {})
{
    WorkInput input;
    input.assets = std::move(assets);
    input.tasks = std::move(tasks);
    // A floor 100 days back lies before every age used here, the oldest being 30 days, so a draft
    // finished an hour ago counts as new until a seenAt mark covers it.
    input.seen.floor = workNow() - 100 * 24h;
    return input;
}

std::vector<WorkListItem> built(const WorkInput& input, const WorkLocalRuntime& runtime = WorkLocalRuntime::empty())
{
    // The case of exactly fourteen days relies on workNow() giving the same instant here as when
    // the asset was made; a clock that moved on would push it into quiet.
    return WorkListSnapshot::build(input, runtime, workNow());
}

WorkAsset finished(WorkAsset asset)
{
    // Keeps a summary the asset already has and makes an empty one otherwise, because the next
    // line writes through the optional and needs a value in it.
    asset.workSummary = asset.workSummary.value_or(WorkSummary{});
    asset.workSummary->finishedAt = workNow() - 1h;
    return asset;
}

WorkAsset writing(WorkAsset asset)
{
    asset.processingStatus = QStringLiteral("processing");
    // Replaces whatever age the asset came with: a memo from nine days ago becomes one changed ten
    // seconds ago.
    asset.updatedAt = workNow() - 10s;
    return asset;
}

TEST(WorkListSnapshotTest, PlacementFollowsTheFirstRuleThatApplies)
{
    // Nine days is inside the fourteen-day limit, so age alone does not make these two quiet. They
    // share a task, which lets the cases below combine them into one group.
    const WorkAsset memo = workAsset("d", "memo", t1, workNow() - 9 * 24h);
    const WorkAsset other = workAsset("e", "memo", t1, workNow() - 9 * 24h);
    struct Case {
        const char* name;
        std::vector<WorkAsset> assets;
        std::vector<WorkTask> tasks;
        WorkSection section;
        std::optional<WorkArchiveReason> reason;
    };
    // Several cases set two rules against each other to fix which one wins. A user's archiving
    // beats a ready draft, and current work beats a closed task. A group is archived as all sent
    // when its one counted member is sent: a plan with no engagement is left out, while an engaged
    // one counts as open and keeps the group in progress. The age limit is inclusive: 14 days is
    // still in progress, one second more is quiet.
    const Case cases[] = {
        {"sent, nothing new", {withDraftState(workAsset("d"), "sent")}, {}, WorkSection::archived, WorkArchiveReason::allSent},
        {"a ready draft outranks sent", {finished(workAsset("d"))}, {}, WorkSection::needsYou, std::nullopt},
        {"archived by the user, even when ready",
         {finished(withDraftState(workAsset("d"), "archived"))}, {}, WorkSection::archived, WorkArchiveReason::person},
        {"one sent, one open: in progress",
         {withDraftState(memo, "sent"), withDraftState(other, "outdated")}, {workTask(t1)}, WorkSection::inProgress, std::nullopt},
        {"one sent, one open, fifteen days: quiet",
         {withDraftState(workAsset("d", "memo", t1, workNow() - 15 * 24h), "sent"),
          workAsset("e", "memo", t1, workNow() - 15 * 24h)},
         {workTask(t1)}, WorkSection::quiet, std::nullopt},
        {"plan never engaged is not counted",
         {workPlan("p", t1, 2), withDraftState(memo, "sent_edited")}, {workTask(t1)}, WorkSection::archived,
         WorkArchiveReason::allSent},
        {"an engaged plan keeps the group open",
         {workPlan("p", t1, 2, true), withDraftState(memo, "sent")}, {workTask(t1)}, WorkSection::inProgress, std::nullopt},
        {"an archived hidden plan is a person's touch",
         {withDraftState(workPlan("p", t1), "archived"), withDraftState(memo, "sent")}, {workTask(t1)},
         WorkSection::archived, WorkArchiveReason::person},
        {"task done in any case", {memo}, {workTask(t1, QStringLiteral("Done"))}, WorkSection::archived,
         WorkArchiveReason::taskClosed},
        {"task done but working", {writing(memo)}, {workTask(t1, QStringLiteral("done"))}, WorkSection::working, std::nullopt},
        {"exactly fourteen days", {workAsset("d", "memo", std::nullopt, workNow() - 14 * 24h)}, {}, WorkSection::inProgress,
         std::nullopt},
        {"fourteen days and a second", {workAsset("d", "memo", std::nullopt, workNow() - 14 * 24h - 1s)}, {},
         WorkSection::quiet, std::nullopt},
        {"failed", {[] { auto a = workAsset("d"); a.processingStatus = QStringLiteral("failed"); return a; }()}, {},
         WorkSection::needsYou, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = built(inputOf(c.assets, c.tasks));
        // Must come before items[0] is read, as an empty result has no such element. It also
        // proves that members of one task were folded into a single item.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].placement, (WorkPlacement{c.section, c.reason}));
    }
}

TEST(WorkListSnapshotTest, SeenMarksClearReadiness)
{
    WorkInput input = inputOf({finished(workAsset("d", "memo", std::nullopt, workNow() - 3 * 24h))});
    EXPECT_EQ(built(input)[0].placement.section, WorkSection::needsYou);
    // The draft finished an hour ago and was seen thirty minutes ago, so the mark is the later of
    // the two and readiness ends. What remains is a change three days old, which is in progress.
    input.seen.seenAt.insert(QStringLiteral("d"), workNow() - 30min);
    const auto items = built(input);
    EXPECT_EQ(items[0].status, WorkStatusResult::none());
    EXPECT_EQ(items[0].placement.section, WorkSection::inProgress);
    WorkInput unread = inputOf({finished(workAsset("d"))});
    unread.seen = WorkSeen::empty();
    EXPECT_EQ(built(unread)[0].status.status, WorkStatus::none) << "before the marks are read nothing is new";
}

TEST(WorkListSnapshotTest, OrderIsSectionThenLatestChangeThenRowId)
{
    // The input is out of order on purpose. "y-ready" comes first despite its 20 days, because the
    // section outweighs age, and "a-same" must pass "b-same", which has the same time but was
    // given earlier, so keeping the input order would not do.
    const auto items = built(inputOf({
        workAsset("b-old", "memo", std::nullopt, workNow() - 3h),
        workAsset("b-same", "memo", std::nullopt, workNow() - 1h),
        workAsset("a-same", "memo", std::nullopt, workNow() - 1h),
        writing(workAsset("z-working")),
        finished(workAsset("y-ready", "memo", std::nullopt, workNow() - 20 * 24h)),
        withDraftState(workAsset("x-sent"), "sent"),
        workAsset("w-quiet", "memo", std::nullopt, workNow() - 30 * 24h),
    }));
    EXPECT_EQ(test::rowIds(items),
              (std::vector<QString>{"y-ready", "z-working", "a-same", "b-same", "b-old", "w-quiet", "x-sent"}));
}

TEST(WorkListSnapshotTest, LastChangeTakesTheNewestMessageOfAMember)
{
    WorkInput input = inputOf({workAsset("d", "memo", t1, workNow() - 20 * 24h), workAsset("e", "memo", t1, workNow() - 21 * 24h)},
                              {workTask(t1)});
    EXPECT_EQ(built(input)[0].placement.section, WorkSection::quiet);
    // The message belongs to the older member, so the result shows that messages of the whole
    // group are looked at. It moves the last change from 20 days ago to 2, which takes the item
    // out of quiet.
    input.messages.insert(QStringLiteral("e"), WorkMessage{QStringLiteral("done"), std::nullopt, workNow() - 2 * 24h});
    // Marks the message as seen, so that it counts as a recent change and not as something new for
    // the user.
    input.seen.seenAt.insert(QStringLiteral("e"), workNow());
    const auto items = built(input);
    EXPECT_EQ(items[0].lastChange, workNow() - 2 * 24h);
    EXPECT_EQ(items[0].placement.section, WorkSection::inProgress);
}

TEST(WorkListSnapshotTest, EveryMemberHasAStatusWithItsOwnDetails)
{
    WorkInput input = inputOf({workPlan("p", t1, 2), workAsset("nb", "scientific", t1), finished(workAsset("d", "memo", t1))},
                              {workTask(t1)});
    WorkLocalRuntime runtime;
    // Kernels are matched by asset id. This one gives the notebook its secondary text while its
    // status stays none.
    runtime.running.insert(QStringLiteral("nb"));
    const WorkListItem item = built(input, runtime)[0];
    ASSERT_EQ(item.memberStatus.size(), 3);
    const WorkStatusResult notebook = item.memberStatus.value(QStringLiteral("nb"));
    EXPECT_EQ(notebook.status, WorkStatus::none);
    EXPECT_EQ(notebook.assetId, std::nullopt);
    EXPECT_TRUE(notebook.secondary && notebook.secondary->startsWith(QStringLiteral("Kernel running on this ")));
    EXPECT_EQ(item.memberStatus.value(QStringLiteral("d")).assetId, QStringLiteral("d"));
    // The item's status is put together from two members: the words come from the finished draft
    // "d", the secondary text from the notebook "nb".
    EXPECT_EQ(item.status.words, QStringLiteral("Draft ready"));
    EXPECT_EQ(item.status.secondary, notebook.secondary);
}

TEST(WorkListSnapshotTest, MemberStatusesAreFoundByIdWhateverOrderTheyCameIn)
{
    const auto statusOf = [](WorkStatus status, const char* asset) {
        return WorkStatusResult{status, std::nullopt, std::nullopt, QString::fromLatin1(asset)};
    };
    // Four unsorted entries with "m" given twice, so three remain. Inside this test the name hides
    // the built() helper.
    const WorkMemberStatus built({{QStringLiteral("m"), statusOf(WorkStatus::working, "m")},
                                  {QStringLiteral("b"), statusOf(WorkStatus::ready, "b")},
                                  {QStringLiteral("m"), statusOf(WorkStatus::ready, "m")},
                                  {QStringLiteral("z"), statusOf(WorkStatus::none, "z")}});
    ASSERT_EQ(built.size(), 3);
    // Of two entries for one asset the later holds, as a hash's insert would have it.
    EXPECT_EQ(built.value(QStringLiteral("m")).status, WorkStatus::ready);
    // The two missing ids sort before "b" and after "z", so a lookup is tried past both ends of
    // the stored ids. A miss gives a null pointer from find and a default result from value.
    EXPECT_EQ(built.find(QStringLiteral("a")), nullptr);
    EXPECT_EQ(built.find(QStringLiteral("zz")), nullptr);
    EXPECT_EQ(built.value(QStringLiteral("a")), WorkStatusResult{});

    // Items with many members: each asset once, the later of two entries holding.
    for (const int count : {16, 17, 40}) {
        std::vector<WorkMemberStatus::Entry> entries;
        for (int index = count - 1; index >= 0; --index) {
            // Padding to two digits makes text order agree with number order: "m07" sorts before
            // "m10", where "m7" would not. The loop counts down, so the ids arrive in descending
            // order.
            const QString id = QStringLiteral("m%1").arg(index, 2, 10, QLatin1Char('0'));
            entries.emplace_back(id, WorkStatusResult{WorkStatus::working, std::nullopt, std::nullopt, id});
        }
        entries.emplace_back(QStringLiteral("m07"), statusOf(WorkStatus::ready, "m07"));
        const WorkMemberStatus many(std::move(entries));
        ASSERT_EQ(many.size(), count);
        for (int index = 0; index < count; ++index) {
            const QString id = QStringLiteral("m%1").arg(index, 2, 10, QLatin1Char('0'));
            ASSERT_NE(many.find(id), nullptr) << count << " " << id.toStdString();
            EXPECT_EQ(many.find(id)->status, index == 7 ? WorkStatus::ready : WorkStatus::working) << count;
        }
    }

    WorkMemberStatus inserted;
    for (const char* asset : {"z", "m", "b"})
        inserted.insert(QString::fromLatin1(asset), statusOf(WorkStatus::working, asset));
    // Both hold the ids b, m and z at this point, so the difference lies in the statuses alone.
    // The inserts that follow replace them, after which the order of insertion must not matter.
    EXPECT_NE(inserted, built);
    inserted.insert(QStringLiteral("m"), statusOf(WorkStatus::ready, "m"));
    inserted.insert(QStringLiteral("b"), statusOf(WorkStatus::ready, "b"));
    inserted.insert(QStringLiteral("z"), statusOf(WorkStatus::none, "z"));
    EXPECT_EQ(inserted, built);
}

WorkListItem placed(const char* id, WorkSection section, std::optional<QString> taskId = std::nullopt,
                    WorkRow::Kind kind = WorkRow::Kind::document)
{
    WorkListItem item;
    item.row.id = QString::fromLatin1(id);
    item.row.kind = kind;
    item.row.root = workAsset(QString::fromLatin1(id));
    item.row.taskId = std::move(taskId);
    item.placement.section = section;
    // A reason goes with the archived section only, matching the placements expected from the
    // build above.
    if (section == WorkSection::archived)
        item.placement.archiveReason = WorkArchiveReason::allSent;
    return item;
}

TEST(WorkListSnapshotTest, SectionsAndCountsByScope)
{
    const WorkListSnapshot empty;
    for (WorkScope scope : allWorkScopes) {
        EXPECT_EQ(empty.count(scope), 0);
        EXPECT_TRUE(empty.sections(scope).empty());
    }
    // Scopes without work still get an entry of 0, which is why counts.at() can be used below for
    // a scope that has no items.
    EXPECT_EQ(empty.countsByScope().size(), 6u);

    const WorkListSnapshot archivedOnly{{placed("a", WorkSection::archived), placed("b", WorkSection::archived)}};
    EXPECT_EQ(archivedOnly.count(WorkScope::all), 0);
    EXPECT_TRUE(archivedOnly.sections(WorkScope::all).empty());
    EXPECT_EQ(archivedOnly.count(WorkScope::archived), 2);

    // The quiet items are split by a working one, so the sections have to gather them. Three
    // sections come back, as in progress has no items and is left out, and "q1" stays ahead of
    // "q2".
    const WorkListSnapshot mixed{{placed("n", WorkSection::needsYou), placed("q1", WorkSection::quiet),
                                  placed("w", WorkSection::working), placed("q2", WorkSection::quiet)}};
    const auto sections = mixed.sections(WorkScope::all);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[2].section, WorkSection::quiet);
    EXPECT_EQ(test::rowIds(sections[2].items), (std::vector<QString>{"q1", "q2"}));
    const std::map<WorkScope, int> counts = mixed.countsByScope();
    EXPECT_EQ(counts.at(WorkScope::all), 4);
    EXPECT_EQ(counts.at(WorkScope::needsYou), 1);
    EXPECT_EQ(counts.at(WorkScope::inProgress), 0);
    EXPECT_EQ(mixed.sections(WorkScope::quiet).size(), 1u);
}

TEST(WorkListSnapshotTest, ScopesReadTheirStoredText)
{
    for (WorkScope scope : allWorkScopes)
        EXPECT_EQ(workScopeFromText(workScopeText(scope)), scope);
    // The round trip above would still pass if a scope's text were renamed in both directions.
    // Fixing the literal guards text that has already been stored.
    EXPECT_EQ(workScopeText(WorkScope::inProgress), QStringLiteral("inProgress"));
    EXPECT_EQ(workScopeFromText(QStringLiteral("Quiet")), std::nullopt);
}

TEST(WorkListSnapshotTest, LookupsFindTheFirstMatchingEntry)
{
    WorkListItem itemOfTask = placed("w1", WorkSection::quiet, t1, WorkRow::Kind::workItem);
    WorkListItem group = placed("task:t1", WorkSection::quiet, t1, WorkRow::Kind::taskGroup);
    group.row.children = {workAsset("child")};
    group.row.hiddenPlan = workPlan("plan", t1);
    // Has the same id as the group's child but stands after the group, so a search for "child"
    // must stop at the group and not prefer the row with that very id.
    WorkListItem later = placed("child", WorkSection::quiet);
    const std::vector<WorkListItem> items{itemOfTask, group, later, placed("w2", WorkSection::quiet, t1, WorkRow::Kind::workItem)};

    // A work item that carries the task id is not the entry for that task; the lookup wants the
    // task group. Work items are collected by workItemsForTaskID instead, in list order.
    EXPECT_EQ(workListItemForTaskID(t1, {itemOfTask}), std::nullopt);
    EXPECT_EQ(workListItemForTaskID(t1, items)->row.id, QStringLiteral("task:t1"));
    EXPECT_EQ(workListItemForTaskID(QStringLiteral("T1"), items), std::nullopt);
    EXPECT_EQ(workListItemContainingAsset(QStringLiteral("plan"), items)->row.id, QStringLiteral("task:t1"));
    EXPECT_EQ(workListItemContainingAsset(QStringLiteral("child"), items)->row.id, QStringLiteral("task:t1"));
    EXPECT_EQ(test::rowIds(workItemsForTaskID(t1, items)), (std::vector<QString>{"w1", "w2"}));
    EXPECT_EQ(workListItemContainingAsset(QStringLiteral("none"), {}), std::nullopt);
}

TEST(WorkListSnapshotTest, OnlyQueuedOrRunningRunsOfShownAssetsAreActive)
{
    const auto withRun = [](WorkSummary::RunStatus status) {
        WorkAsset asset = workAsset("nb", "scientific");
        asset.workSummary = WorkSummary{};
        asset.workSummary->notebookRun = WorkSummary::NotebookRun{status, std::nullopt};
        return asset;
    };
    WorkListItem item = placed("x", WorkSection::quiet);
    EXPECT_FALSE(workListHasActiveNotebookRuns({}));
    for (auto status : {WorkSummary::RunStatus::done, WorkSummary::RunStatus::failed, WorkSummary::RunStatus::interrupted}) {
        item.row.children = {withRun(status)};
        EXPECT_FALSE(workListHasActiveNotebookRuns({item}));
    }
    item.row.children = {};
    // The children were cleared first, so this running plan is the one run left in the item. It
    // does not count because a hidden plan is not shown.
    item.row.hiddenPlan = withRun(WorkSummary::RunStatus::running);
    EXPECT_FALSE(workListHasActiveNotebookRuns({item}));
    // A queued run counts before it has started, and one such child is enough.
    item.row.children = {withRun(WorkSummary::RunStatus::queued)};
    EXPECT_TRUE(workListHasActiveNotebookRuns({item}));
}

} // namespace
} // namespace keldra
