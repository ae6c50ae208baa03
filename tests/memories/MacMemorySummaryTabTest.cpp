/*
 * Tests the summary of a memory from its plain functions up to the whole tab: the Markdown built
 * from a summary, the split between active work and suggested actions, the two sections that show
 * them, then the tab with its conversation and insights sidebar. Nothing is fetched; each test
 * puts details, work snapshots or chat sections into a model and checks that the widgets follow.
 * Some changes show at once and others over later turns of the event loop, which is where settle()
 * is called. Appearance and motion overrides are shared by the process, so they are reset after
 * use.
 */
#include "actions/PotentialActionsModel.h"
#include "api/models/MemoryDetailResponse.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "chat/ChatDisplaySections.h"
#include "chat/ChatViewModel.h"
#include "chat/views/AnswerTextRun.h"
#include "chat/views/MacChatMessageRow.h"
#include "core/Defaults.h"
#include "memories/MemoryActionLists.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemorySummaryMarkdown.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryActiveWorkSection.h"
#include "memories/views/MacMemoryInsightsSidebar.h"
#include "memories/views/MacMemoryPotentialActionsSection.h"
#include "memories/views/MacMemoryScreenState.h"
#include "memories/views/MacMemorySummaryTab.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "memories/views/MemoryCalendarEventRow.h"
#include "recording/views/RecordingScreens.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MarkdownText.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "work/OpenWork.h"
#include "work/WorkListViewModel.h"
#include "work/views/MacWorkCard.h"
#include "work/views/MacWorkRow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QTemporaryDir>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Item = APIPotentialActions::Item;
using Suggestion = APIPotentialActions::ThreadSuggestion;

// Searches all descendants for the object name. A missing widget throws with that name, so the
// test fails with a readable message instead of going through a null pointer.
template <typename T = QWidget>
T& child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(name);
    return *found;
}

QString textOf(QWidget& parent, const char* name)
{
    return child<QLabel>(parent, name).text();
}

// One turn isn't always enough, because handling an event can post another, such as a layout after
// rows are rebuilt. It doesn't wait for time to pass, so a running animation needs its own loop.
void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

// The times are left as they are by default; these tests need only who spoke and what was said.
TranscriptSegmentDTO segment(const QString& speaker, const QString& text)
{
    TranscriptSegmentDTO line;
    line.speaker = speaker;
    line.text = text;
    return line;
}

// ---- The summary's Markdown and the length rule ------------------------------------------------

TEST(MemorySummaryMarkdownTest, ComposesSectionsInOrderAndSkipsEmptyOnes)
{
    MemorySummary summary;
    summary.text = QStringLiteral("  We agreed on the launch.\n");
    // The second point has outer spaces and a line break. The spaces are trimmed, and the rest of
    // the text is indented by three spaces so that it stays inside item 2 of the Markdown list.
    summary.mainPoints = std::vector<QString>{QStringLiteral("Ship Friday"), QStringLiteral(" Budget holds\nfor Q3 ")};
    summary.followUp = std::vector<QString>{};
    summary.actionItems = std::vector<QString>{QStringLiteral("never in the text")};
    // The empty follow-up list gets no heading and the action items are left out, as the potential
    // actions section shows those. Unlike the points, a related topic keeps its spaces, hence "-
    // pricing " with two spaces before the word.
    EXPECT_EQ(memorySummaryMarkdown(summary, {}, {QStringLiteral(" pricing ")}),
              QStringLiteral("We agreed on the launch.\n\n### Key points\n\n1. Ship Friday\n2. Budget holds\n   for Q3"
                             "\n\n### Related topics\n\n-  pricing "));

    MemorySummary onlyLists;
    onlyLists.followUp = std::vector<QString>{QStringLiteral("Call Ana")};
    // Without a text the result starts at the first heading, with no blank lines before it. The
    // extra sections come before Follow Up, and Risks is skipped because it has no entries.
    EXPECT_EQ(memorySummaryMarkdown(onlyLists, {{QStringLiteral("Decisions"), {QStringLiteral("Go")}},
                                                {QStringLiteral("Risks"), {}}},
                                    {}),
              QStringLiteral("### Decisions\n\n1. Go\n\n### Follow Up\n\n1. Call Ana"));
    EXPECT_EQ(memorySummaryMarkdown(MemorySummary{}, {}, {}), QString());
}

TEST(MemorySummaryMarkdownTest, TooShortCountsCharactersNotUnits)
{
    // One visible character made of three emoji and two joiners, which is 3 × 2 + 2 = 8 UTF-16
    // units. Repeated 139 times it has 1112 units but still counts as 139 characters.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    struct Case {
        QString text;
        bool tooShort;
    };
    // The limit is 140: 139 characters are too short and 140 are enough. An empty transcript is
    // not called too short, so a memory without any words gets no such notice.
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("a"), true},
        {QString(139, u'a'), true},
        {QString(140, u'a'), false},
        // 139 characters, though many more UTF-16 units.
        {family.repeated(139), true},
        {family.repeated(140), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memoryTranscriptTooShort(c.text), c.tooShort) << c.text.size();
}

// ---- What links the potential actions and the work list ----------------------------------------

WorkListItem workRow(const char* id, std::optional<QString> taskId, std::optional<QString> memoryId,
                     std::optional<QString> hiddenPlan = std::nullopt)
{
    WorkListItem item;
    item.row.id = QString::fromLatin1(id);
    // The root document gets an id of its own, so a test can tell whether the row or its document
    // was opened.
    item.row.root.id = QString::fromLatin1(id) + QStringLiteral("-root");
    item.row.taskId = std::move(taskId);
    item.row.memoryId = std::move(memoryId);
    // The plan is set only when asked for; it links this row to a suggestion that has the same
    // asset as its draft.
    if (hiddenPlan) {
        WorkAsset plan;
        plan.id = *hiddenPlan;
        item.row.hiddenPlan = plan;
    }
    return item;
}

Suggestion suggestion(const char* thread, const char* title, std::optional<QString> taskId = std::nullopt,
                      std::optional<QString> draft = std::nullopt)
{
    // The other ids follow from the thread: "th1" gives the subject "Subject th1" and the action
    // id "a-th1". Without a task or a draft the suggestion is still open to be taken.
    Suggestion s;
    s.threadId = QString::fromLatin1(thread);
    s.subject = QStringLiteral("Subject ") + s.threadId;
    s.action = APIPotentialActions::ThreadAction{QStringLiteral("a-") + s.threadId, QString::fromLatin1(title),
                                                 std::move(taskId), std::move(draft)};
    return s;
}

TEST(MemoryActionListsTest, WorkThatCameOfAnActionHidesTheAction)
{
    // Each item is its index, its text, the task it became and its draft. Item 0 already has a
    // task, item 2 has only a draft, and items 1 and 3 have neither.
    const std::vector<Item> items{
        {0, QStringLiteral("Send the deck"), QStringLiteral("t-deck"), std::nullopt},
        {1, QStringLiteral("Book the room"), std::nullopt, std::nullopt},
        {2, QStringLiteral("Draft the memo"), std::nullopt, QStringLiteral("d-memo")},
        {3, QStringLiteral("Call Ana"), std::nullopt, std::nullopt},
    };
    // The first suggestion is tied to work by its draft, the second by a task that no row of the
    // work list has.
    const std::vector<Suggestion> suggestions{
        suggestion("th1", "Reply to Bo", std::nullopt, QStringLiteral("plan-7")),
        suggestion("th2", "Ask for budget", QStringLiteral("t-unlisted")),
    };
    const std::vector<WorkListItem> work{
        workRow("w-deck", QStringLiteral("t-deck"), std::nullopt),
        workRow("w-taken", QStringLiteral("t-room"), std::nullopt, QStringLiteral("plan-7")),
        workRow("w-other", QStringLiteral("t-x"), QStringLiteral("mem-2")),
        workRow("w-mine", QStringLiteral("t-mine"), QStringLiteral("mem-1")),
    };
    // The map records that item 1 was taken here and became t-room, which the item itself doesn't
    // say. Without it, w-taken would not be linked to item 1.
    const MemoryActionLists lists = memoryActionLists(items, suggestions, {{1, QStringLiteral("t-room")}}, work,
                                                      QStringLiteral("mem-1"));
    std::vector<QString> active;
    for (const WorkListItem& item : lists.activeWorkItems)
        active.push_back(item.row.id);
    // A row is active work when its task belongs to one of the actions or when its memory is
    // mem-1. So w-deck comes in through item 0, w-taken through the map and w-mine through its
    // memory, while w-other has neither link. The order of the work list is kept.
    EXPECT_EQ(active, (std::vector<QString>{"w-deck", "w-taken", "w-mine"}));
    std::vector<qint64> shown;
    for (const Item& item : lists.visibleMeetingItems)
        shown.push_back(item.index);
    // The deck's task and the room taken here are active work; the memo's draft is not.
    EXPECT_EQ(shown, (std::vector<qint64>{2, 3}));
    // The first suggestion's draft is the hidden plan of active work.
    ASSERT_EQ(lists.visibleThreadSuggestions.size(), 1u);
    // The task t-unlisted has no row in the work list, so there is no card to replace this
    // suggestion and it stays.
    EXPECT_EQ(lists.visibleThreadSuggestions[0].threadId, QStringLiteral("th2"));
    // The draft ids are gathered from all the actions, hidden ones too: plan-7 is here although
    // its suggestion is no longer shown.
    EXPECT_EQ(lists.potentialDraftAssetIds, (std::set<QString>{"d-memo", "plan-7"}));
}

TEST(MemoryActionListsTest, OpeningWorkPicksTheTabByTarget)
{
    AppState appState;
    WorkListItem task = workRow("task:t1", QStringLiteral("t1"), QStringLiteral("mem-1"));
    WorkAsset letter;
    letter.id = QStringLiteral("doc-letter");
    letter.title = QStringLiteral("Letter to Bo");
    // A target that names an asset opens that asset, even though the row has a root document of
    // its own.
    openWork(WorkTarget{task, letter}, appState);
    EXPECT_EQ(appState.tabs().back().section, MacSection::write);
    EXPECT_EQ(appState.tabs().back().itemId, QStringLiteral("doc-letter"));
    // A task row opens its plan when the plan heads it, else the document that does.
    openWork(WorkTarget{task, std::nullopt}, appState);
    EXPECT_EQ(appState.activeTab()->section, MacSection::write);
    EXPECT_EQ(appState.activeTab()->itemId, QStringLiteral("task:t1-root"));
    // With this type the root is the plan itself, so the same target now opens the task t1 with
    // the plan in view, no longer the document task:t1-root.
    task.row.root.assetType = QStringLiteral("taskplan");
    openWork(WorkTarget{task, std::nullopt}, appState);
    EXPECT_EQ(appState.activeTab()->section, MacSection::tasks);
    EXPECT_EQ(appState.activeTab()->itemId, QStringLiteral("t1"));
    EXPECT_EQ(appState.activeTab()->viewHint, MacViewHint::plan);
}

// ---- The potential actions section --------------------------------------------------------------

class PotentialActionsSectionTest : public ::testing::Test {
protected:
    // One call of the open callback. The default comparison lets a test check the whole list of
    // calls at once.
    struct Opened {
        MacSection section;
        QString itemId;
        QString title;
        bool operator==(const Opened&) const = default;
    };

    // Builds a visible section over the fixture's model. Both callbacks capture this and only
    // record what they get, so the section must not outlive the fixture.
    std::unique_ptr<MacMemoryPotentialActionsSection> makeSection()
    {
        auto section = std::make_unique<MacMemoryPotentialActionsSection>(
            model,
            [this](MemoryActionTap tapped) -> QCoro::Task<std::optional<QString>> {
                // The tap is kept as its pending key, such as "item:2", which holds both the kind
                // of action and its index in one comparable text.
                taps.push_back(std::holds_alternative<Item>(tapped)
                                   ? PotentialActionsModel::pendingKey(std::get<Item>(tapped))
                                   : PotentialActionsModel::pendingKey(std::get<Suggestion>(tapped)));
                // Read at the time of the tap, so a test can change the answer between two clicks.
                co_return takenTask;
            },
            [this](MacSection section, QString itemId, QString title) { opened.push_back({section, itemId, title}); });
        section->resize(640, 400);
        section->show();
        return section;
    }

    // The lists are handed over by hand, so a change of the items themselves needs another call.
    // Badges, the pending state and the error follow the model without one.
    void refresh(MacMemoryPotentialActionsSection& section)
    {
        section.setLists(model.items(), model.rows());
        settle();
    }

    // Looked up anew at each call, so an index means the rows as they are now.
    static QList<QAbstractButton*> rows(QWidget& section)
    {
        return section.findChildren<QAbstractButton*>(QStringLiteral("potential-action-row"));
    }

    static QStringList headers(QWidget& section)
    {
        QStringList texts;
        // Hidden headers stay in the widget tree, so only those that would show with the section
        // count.
        for (QLabel* label : section.findChildren<QLabel*>(QStringLiteral("potential-actions-group-header")))
            if (label->isVisibleTo(&section))
                texts << label->text();
        return texts;
    }

    PotentialActionsModel model{QStringLiteral("mem-1")};
    std::vector<QString> taps;
    // The task id the take callback answers with; empty means that the action led to no task.
    std::optional<QString> takenTask = QStringLiteral("task-9");
    std::vector<Opened> opened;
};

// Before the server's list the summary's action items stand in, numbered, without badges or a
// group header; a tap takes the item by its index and opens the task it became.
TEST_F(PotentialActionsSectionTest, FallbackItemsAreTakenByIndexAndOpenTheirTask)
{
    // The blank text in the middle gets no row but keeps its index. The two rows are therefore
    // items 0 and 2, and a click on the second one reports "item:2".
    model.setFallbackItems([] { return std::vector<QString>{QStringLiteral("Send <b>deck</b>"), QStringLiteral("  "),
                                                            QStringLiteral("Book room")}; });
    auto section = makeSection();
    refresh(*section);
    ASSERT_EQ(rows(*section).size(), 2);
    EXPECT_TRUE(headers(*section).isEmpty());
    // The accessible name is plain text and keeps the brackets as they are; the visible label
    // reads markup, so there they must be escaped.
    EXPECT_EQ(rows(*section)[0]->accessibleName(), QStringLiteral("Take action: Send <b>deck</b>"));
    // Backend text is shown as text, not markup.
    EXPECT_TRUE(child<QLabel>(*rows(*section)[0], "potential-action-label").text().contains(QStringLiteral("&lt;b&gt;")));
    EXPECT_FALSE(child<QLabel>(*rows(*section)[1], "potential-action-badge").isVisibleTo(section.get()));

    rows(*section)[1]->click();
    settle();
    EXPECT_EQ(taps, (std::vector<QString>{"item:2"}));
    EXPECT_EQ(opened, (std::vector<Opened>{{MacSection::tasks, QStringLiteral("task-9"), QStringLiteral("Book room")}}));

    // From here the take succeeds without a task, so there is nothing to open and the earlier
    // entry stays the only one.
    takenTask.reset();
    rows(*section)[0]->click();
    settle();
    EXPECT_EQ(opened.size(), 1u) << "a take that returns nothing opens nothing";
}

// With Thread suggestions both groups show their headers; drafts open without a take; badges follow
// drafts and tasks taken here; the error shows under the rows.
TEST_F(PotentialActionsSectionTest, GroupsBadgesDraftsAndError)
{
    APIPotentialActions loaded;
    // Item 4 has a draft and item 5 has nothing yet. The thread group comes first, so the rows are
    // the suggestion, item 4 and item 5.
    loaded.items = {{4, QStringLiteral("Draft the memo"), std::nullopt, QStringLiteral("d-memo")},
                    {5, QStringLiteral("Call Ana"), std::nullopt, std::nullopt}};
    loaded.threads = {suggestion("th1", "Reply to Bo")};
    model.setLoaded(loaded);
    auto section = makeSection();
    refresh(*section);
    EXPECT_EQ(headers(*section), (QStringList{"IN YOUR THREADS", "FROM THIS MEETING"}));
    ASSERT_EQ(rows(*section).size(), 3);
    // A thread row has to say which thread it belongs to, so its name joins the subject and the
    // action.
    EXPECT_EQ(rows(*section)[0]->accessibleName(), QStringLiteral("Take action: Subject th1 · Reply to Bo"));
    EXPECT_EQ(rows(*section)[1]->accessibleName(), QStringLiteral("Draft: Draft the memo"));

    // Item 5 is now known as the task t-ana. The lists are not set again: the section hears of it
    // from the model.
    model.setTakenHere({{5, QStringLiteral("t-ana")}});
    settle();
    EXPECT_EQ(rows(*section)[2]->accessibleName(), QStringLiteral("Taken: Call Ana"));

    // The memo already exists as a draft, so the click opens d-memo for writing and never calls
    // the take callback.
    rows(*section)[1]->click();
    settle();
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(opened, (std::vector<Opened>{{MacSection::write, QStringLiteral("d-memo"), QStringLiteral("Draft the memo")}}));

    EXPECT_FALSE(child(*section, "memory-potential-actions-error").isVisibleTo(section.get()));
    // No settle() is needed: the error line shows as soon as the message is set.
    model.setErrorMessage(QStringLiteral("Couldn't take that action."));
    EXPECT_TRUE(child(*section, "memory-potential-actions-error").isVisibleTo(section.get()));
    EXPECT_EQ(textOf(*section, "memory-potential-actions-error"), QStringLiteral("Couldn't take that action."));
}

// Only the row being taken is dimmed and disabled, so a second tap on it does nothing.
TEST_F(PotentialActionsSectionTest, PendingRowIsDimmedAndIgnoresTaps)
{
    model.setFallbackItems([] { return std::vector<QString>{QStringLiteral("One"), QStringLiteral("Two")}; });
    auto section = makeSection();
    refresh(*section);
    // The key has to match the form the rows use: "item:1" is the second fallback item, so only
    // that row changes.
    model.setPendingKey(QStringLiteral("item:1"));
    QAbstractButton* pending = rows(*section)[1];
    EXPECT_FALSE(pending->isEnabled());
    ASSERT_NE(qobject_cast<QGraphicsOpacityEffect*>(pending->graphicsEffect()), nullptr);
    EXPECT_DOUBLE_EQ(qobject_cast<QGraphicsOpacityEffect*>(pending->graphicsEffect())->opacity(), 0.6);
    EXPECT_TRUE(rows(*section)[0]->isEnabled());
    // Qt ignores click() on a disabled button, so a second tap can't start a second take.
    pending->click();
    settle();
    EXPECT_TRUE(taps.empty());
    model.clearPending();
    EXPECT_TRUE(rows(*section)[1]->isEnabled());
    // The effect is removed, not set to full opacity, so an idle row is drawn without one.
    EXPECT_EQ(rows(*section)[1]->graphicsEffect(), nullptr);
}

TEST(MacMemoryActiveWorkSectionTest, ArchivedWorkIsFadedAndCardsOpenTheirItem)
{
    std::vector<QString> openedRows;
    std::vector<QString> menuRows;
    // The first callback opens an item and the second fills its context menu; both record the row
    // id, which shows that the card passes its own item.
    MacMemoryActiveWorkSection section([&](const WorkTarget& target) { openedRows.push_back(target.item.row.id); },
                                       [&](QMenu&, const WorkTarget& target) { menuRows.push_back(target.item.row.id); });
    WorkListItem archived = workRow("w-old", QStringLiteral("t1"), QStringLiteral("mem-1"));
    archived.placement.section = WorkSection::archived;
    section.setItems({workRow("w-new", QStringLiteral("t2"), QStringLiteral("mem-1")), archived});
    section.resize(600, 300);
    section.show();
    settle();
    // The cards come in the order of the items: the first is current and has no effect, the second
    // is archived and faded.
    const QList<MacWorkCard*> cards = section.findChildren<MacWorkCard*>();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->graphicsEffect(), nullptr);
    ASSERT_NE(qobject_cast<QGraphicsOpacityEffect*>(cards[1]->graphicsEffect()), nullptr);
    EXPECT_DOUBLE_EQ(qobject_cast<QGraphicsOpacityEffect*>(cards[1]->graphicsEffect())->opacity(), 0.65);
    // The card's head row acts; its padding does not.
    MacWorkRow* head = cards[1]->row();
    // The event goes straight to the card at a point in its padding, not through the head row, so
    // a card that acted on its whole area would be caught here.
    QMouseEvent released(QEvent::MouseButtonRelease, QPointF(4, 4), cards[1]->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                         Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cards[1], &released);
    EXPECT_TRUE(openedRows.empty());
    head->click();
    EXPECT_EQ(openedRows, (std::vector<QString>{"w-old"}));
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(4, 4), head->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(head, &menuAsked);
    EXPECT_EQ(menuRows, (std::vector<QString>{"w-old"}));
}

// ---- The summary tab and its sidebar ------------------------------------------------------------

class MacMemorySummaryTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before a tab is built, since the capture bar has to be there when the tests look
        // for it inside the tab.
        registerMemoryCaptureBar();
        // With this override the sidebar opens and closes at once. The sidebar test turns it to
        // false where it wants to see the closing animation.
        MotionPreference::shared().setOverride(true);
        state.setViewModel(model);
    }
    void TearDown() override { MotionPreference::shared().setOverride(std::nullopt); }

    // Starts from the detail the model already has, so successive calls add up and a test changes
    // only what it needs. The whole detail is then set again, which is what makes the widgets
    // update.
    void setDetail(const std::function<void(MemoryDetailResponse&)>& change)
    {
        MemoryDetailResponse detail = model->detail().value_or(MemoryDetailResponse{});
        detail.id = QStringLiteral("mem-1");
        change(detail);
        model->setDetail(detail);
    }

    // Replaces the whole transcript with one line, whose length decides whether the too-short
    // notice applies.
    void setTranscript(const QString& text)
    {
        setDetail([&](MemoryDetailResponse& detail) {
            detail.transcript = MemoryTranscript{std::vector<TranscriptSegmentDTO>{segment("you", text)}, std::nullopt};
        });
    }

    // Each call builds a new tab over the same model, chat state and settings, so what was set
    // before the call is already there when it opens.
    std::unique_ptr<MacMemorySummaryTab> makeTab()
    {
        auto tab = std::make_unique<MacMemorySummaryTab>(*model, state, screen, defaults, nullptr);
        tab->resize(1100, 800);
        tab->show();
        settle();
        return tab;
    }

    // Members are built in the order they are declared: the settings file needs the folder, and
    // the state is a reference into the session, so neither pair may be swapped.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    MacTabSession session{"tab", MacSection::memories, QString("mem-1"), true};
    MemoryTabState& state = session.state<MemoryTabState>();
    MacMemoryScreenState screen;
    std::shared_ptr<MemoryDetailViewModel> model =
        std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-1"), nullptr, false);
};

// The summary section shows the first state that applies: progress, the summary, the error, the
// too-short notice, or nothing.
TEST_F(MacMemorySummaryTabTest, SummarySectionFollowsTheModel)
{
    using Shown = MacMemorySummaryTab::SummaryShown;
    struct Case {
        bool summarizing;
        bool fromSync;
        bool hasSummary;
        bool hasError;
        int transcriptLength;
        Shown shown;
        const char* text;
    };
    // Several flags are set together to prove the order. The first row has everything, and its own
    // summarizing wins over the sync's progress; the third shows the summary despite the error.
    // Without any flag the transcript decides: 10 characters are too short, while 0 and 140 show
    // nothing.
    const Case cases[] = {
        {true, true, true, true, 10, Shown::progress, "Regenerating summary..."},
        {false, true, true, false, 10, Shown::progress, "Writing notes…"},
        {false, false, true, true, 10, Shown::summary, ""},
        {false, false, false, true, 10, Shown::error, "The summary failed."},
        {false, false, false, false, 10, Shown::tooShort, "This recording is too short to summarize."},
        {false, false, false, false, 0, Shown::nothing, ""},
        {false, false, false, false, 140, Shown::nothing, ""},
    };
    // One tab goes through all the cases, so each also checks that the widgets of the case before
    // it are hidden again.
    auto tab = makeTab();
    for (const Case& c : cases) {
        setDetail([&](MemoryDetailResponse& detail) {
            detail.summary.text = c.hasSummary ? std::optional<QString>(QStringLiteral("We met.")) : std::nullopt;
            detail.transcript = MemoryTranscript{
                std::vector<TranscriptSegmentDTO>{segment("you", QString(c.transcriptLength, u'w'))}, std::nullopt};
        });
        model->setIsSummarizing(c.summarizing);
        model->setSummaryInProgressFromSync(c.fromSync);
        model->setSummarizeError(c.hasError ? std::optional<QString>(QStringLiteral("The summary failed.")) : std::nullopt);
        EXPECT_EQ(tab->summaryShown(), c.shown) << c.text;
        if (c.shown == Shown::progress) {
            EXPECT_EQ(textOf(*tab, "memory-summary-progress-text"), QString::fromUtf8(c.text));
        }
        if (c.shown == Shown::error || c.shown == Shown::tooShort) {
            EXPECT_EQ(textOf(*tab, "memory-summary-notice-text"), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(child(*tab, "memory-summary-progress").isVisibleTo(tab.get()), c.shown == Shown::progress);
        EXPECT_EQ(child(*tab, "memory-summary-markdown").isVisibleTo(tab.get()), c.shown == Shown::summary);
        // The error and the too-short message share one notice widget and differ only in its text.
        EXPECT_EQ(child(*tab, "memory-summary-notice").isVisibleTo(tab.get()),
                  c.shown == Shown::error || c.shown == Shown::tooShort);
    }
}

// The summary reads in the body text colour, in either appearance.
TEST_F(MacMemorySummaryTabTest, TheSummaryReadsInTheBodyInk)
{
    auto tab = makeTab();
    setDetail([](MemoryDetailResponse& detail) { detail.summary.text = QStringLiteral("We met."); });
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        const auto* text = tab->findChild<MarkdownText*>("memory-summary-text");
        ASSERT_NE(text, nullptr);
        // Both colours are read under the same appearance, so the expected one changes with each
        // pass. A text that kept its first colour would fail in the dark one.
        EXPECT_EQ(text->palette().color(QPalette::Text).name(), Palette::bodyInk().name());
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The progress row fills the width: its text runs from beside the spinner to the row's end, on one line.
TEST_F(MacMemorySummaryTabTest, ProgressTextTakesTheRestOfTheRow)
{
    setTranscript(QStringLiteral("Hello there."));
    model->setIsSummarizing(true);
    // The narrow width is the harder case: a label that took only its preferred size would end
    // early or wrap there.
    for (const int width : {1100, 520}) {
        auto tab = makeTab();
        tab->resize(width, 800);
        settle();
        QWidget& row = child(*tab, "memory-summary-progress");
        const QLabel& text = child<QLabel>(*tab, "memory-summary-progress-text");
        ASSERT_TRUE(text.isVisibleTo(tab.get()));
        // Both edges are in the row's own coordinates, so they can be compared without mapping.
        EXPECT_EQ(text.geometry().right(), row.contentsRect().right()) << width;
        EXPECT_LT(text.height(), 2 * text.fontMetrics().lineSpacing()) << width << ": one line";
    }
}

// The notice is its symbol and its message: nothing in it to press.
TEST_F(MacMemorySummaryTabTest, TooShortNoticeIsItsMessageAlone)
{
    // Twelve characters are well below the limit of 140 and there is no summary, so the notice
    // appears.
    setTranscript(QStringLiteral("Hello there."));
    auto tab = makeTab();
    QWidget& notice = child(*tab, "memory-summary-notice");
    ASSERT_TRUE(notice.isVisibleTo(tab.get()));
    // The search covers all levels, so a button nested inside a layout widget would be found too.
    EXPECT_TRUE(notice.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(textOf(*tab, "memory-summary-notice-text"), QStringLiteral("This recording is too short to summarize."));
}

// The capture bar carries the calendar event beside it, and goes for a text note.
TEST_F(MacMemorySummaryTabTest, CaptureBarWithItsEventIsForRecordingsOnly)
{
    auto tab = makeTab();
    QWidget& bar = child(*tab, "memory-capture-bar");
    EXPECT_TRUE(bar.isVisible());
    // The event row is looked for inside the bar, because hiding the bar for a text note has to
    // take the event with it.
    EXPECT_NE(bar.findChild<MemoryCalendarEventRow*>(), nullptr);
    model->setKnownTextNote(true);
    EXPECT_FALSE(bar.isVisible());
}

// The memory's work shows as cards, and goes when the work list no longer holds it.
TEST_F(MacMemorySummaryTabTest, ActiveWorkFollowsTheWorkList)
{
    auto workList = std::make_shared<WorkListViewModel>();
    auto tab = makeTab();
    tab->setWorkList(workList);
    QWidget& section = child(*tab, "memory-active-work");
    EXPECT_FALSE(section.isVisible());
    // Only the first row belongs to mem-1. The other has another memory, and its task isn't one of
    // this memory's actions, so it gets no card.
    workList->setSnapshot({{workRow("w-mine", QStringLiteral("t1"), QStringLiteral("mem-1")),
                            workRow("w-other", QStringLiteral("t2"), QStringLiteral("mem-2"))}});
    settle();
    EXPECT_TRUE(section.isVisible());
    ASSERT_EQ(section.findChildren<MacWorkCard*>().size(), 1);
    EXPECT_EQ(section.findChildren<MacWorkCard*>()[0]->item().row.id, QStringLiteral("w-mine"));
    // An empty list has to hide the section, not leave it as an empty frame.
    workList->setSnapshot({});
    EXPECT_FALSE(section.isVisible());
}

// Before the server's list, the summary's action items are the potential actions; an item whose
// task is the memory's active work moves from the list to the cards, and a pending take dims its row.
TEST_F(MacMemorySummaryTabTest, PotentialActionsFallBackAndGiveWayToActiveWork)
{
    auto workList = std::make_shared<WorkListViewModel>();
    auto tab = makeTab();
    tab->setWorkList(workList);
    std::vector<QString> taken;
    // Only meeting items are expected here: std::get throws if a thread suggestion is tapped. The
    // empty answer means that no task opens after the take.
    tab->setTakeAction([&taken](MemoryActionTap tapped) -> QCoro::Task<std::optional<QString>> {
        taken.push_back(std::get<Item>(tapped).text);
        co_return std::nullopt;
    });
    QWidget& section = child(*tab, "memory-potential-actions");
    EXPECT_FALSE(section.isVisible());
    setDetail([](MemoryDetailResponse& detail) {
        detail.summary.actionItems = std::vector<QString>{QStringLiteral("Send the deck"), QStringLiteral("Book a room")};
    });
    settle();
    ASSERT_TRUE(section.isVisible());
    auto rows = [&section] { return section.findChildren<QAbstractButton*>(QStringLiteral("potential-action-row")); };
    ASSERT_EQ(rows().size(), 2);
    rows()[1]->click();
    settle();
    EXPECT_EQ(taken, (std::vector<QString>{"Book a room"}));

    // Set on the model by hand, as nothing stays pending after a take that ends at once. Item 0 is
    // the first row.
    model->potentialActions()->setPendingKey(QStringLiteral("item:0"));
    EXPECT_FALSE(rows()[0]->isEnabled());
    model->potentialActions()->clearPending();

    // Being taken changes only the badge at first: the row stays until the work list holds the
    // task.
    model->potentialActions()->setTakenHere({{0, QStringLiteral("t-deck")}});
    settle();
    EXPECT_EQ(rows()[0]->accessibleName(), QStringLiteral("Taken: Send the deck"));
    // This row names no memory, so its task t-deck is the only link to item 0. That is enough to
    // turn the item into a card and leave one row.
    workList->setSnapshot({{workRow("w-deck", QStringLiteral("t-deck"), std::nullopt)}});
    settle();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0]->accessibleName(), QStringLiteral("Take action: Book a room"));
    EXPECT_TRUE(child(*tab, "memory-active-work").isVisible());
}

TEST_F(MacMemorySummaryTabTest, SidebarFollowsItsStoredSettingAndTheModel)
{
    // Written before the tab is built, so that the tab starts from the stored value.
    mac_window_defaults::memorySidebarOpen.write(defaults, false);
    auto tab = makeTab();
    QWidget& sidebar = child(*tab, "memory-insights-scroll");
    EXPECT_FALSE(sidebar.isVisible());
    // One call both shows the sidebar and stores the choice, which the read below confirms.
    tab->setSidebarOpen(true);
    EXPECT_TRUE(sidebar.isVisible());
    EXPECT_EQ(sidebar.width(), MacMemoryInsightsSidebar::width);
    EXPECT_TRUE(mac_window_defaults::memorySidebarOpen.read(defaults));
    // The main column keeps its width limit beside the sidebar.
    EXPECT_LE(child(*tab, "memory-summary-column").width(), 720);

    // Closing animates to nothing and then hides.
    MotionPreference::shared().setOverride(false);
    tab->setSidebarOpen(false);
    // The choice is stored when closing starts, without waiting for the animation to end.
    EXPECT_FALSE(mac_window_defaults::memorySidebarOpen.read(defaults));
    // The animation needs real time, so events run in slices of up to 20 ms until the sidebar is
    // hidden, for at most 5 seconds. If it never hides, the check after the loop fails instead of
    // the test hanging.
    for (QDeadlineTimer limit(5000); sidebar.isVisible() && !limit.hasExpired();)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(sidebar.isVisible());
}

// ---- The insights sidebar ------------------------------------------------------------------------

TEST_F(MacMemorySummaryTabTest, InsightsCardsShowWhatTheMemoryHas)
{
    MacMemoryInsightsSidebar sidebar(*model);
    sidebar.resize(240, 600);
    sidebar.show();
    // Writes the sidebar's direct children as one letter per card and "|" per divider, in order,
    // so a single text checks which cards exist and how they are arranged.
    const auto shown = [&sidebar] {
        std::string cards;
        for (QObject* item : sidebar.children()) {
            const QString name = item->objectName();
            if (name == QLatin1String("memory-insights-sentiment"))
                cards += 'S';
            else if (name == QLatin1String("memory-insights-speakers"))
                cards += 'P';
            else if (name == QLatin1String("memory-insights-tags"))
                cards += 'T';
            else if (name == QLatin1String("insights-divider"))
                cards += '|';
        }
        return cards;
    };
    settle();
    EXPECT_EQ(shown(), "");

    setDetail([](MemoryDetailResponse& detail) {
        detail.summary.sentiment = QStringLiteral("positive");
        detail.tags = {QStringLiteral("launch"), QStringLiteral("budget")};
    });
    settle();
    // A divider follows the sentiment card. There is no transcript yet, so the speakers card and
    // its divider are missing.
    EXPECT_EQ(shown(), "S|T");
    EXPECT_EQ(textOf(sidebar, "insights-sentiment-label"), QStringLiteral("Positive"));
    EXPECT_EQ(textOf(sidebar, "insights-tone-label"), QStringLiteral("Upbeat & engaged"));
    EXPECT_EQ(textOf(sidebar, "insights-sentiment-emoji"), QString::fromUtf8("😊"));
    EXPECT_DOUBLE_EQ(child(sidebar, "insights-gauge").property("fraction").toDouble(), 0.8);
    EXPECT_EQ(sidebar.findChildren<QWidget*>(QStringLiteral("insights-tag-chip")).size(), 2);

    setDetail([](MemoryDetailResponse& detail) {
        // An empty sentiment still shows its card, as Neutral with the gauge in the middle at 0.5.
        detail.summary.sentiment = QString();
        detail.tags.clear();
        detail.transcript = MemoryTranscript{std::vector<TranscriptSegmentDTO>{segment("you", "a"), segment("you", "b"),
                                                                               segment("you", "c"), segment("other", "d")},
                                             std::nullopt};
    });
    settle();
    // The speakers card brings its own divider, which stays last when there are no tags to follow
    // it.
    EXPECT_EQ(shown(), "S|P|");
    EXPECT_EQ(textOf(sidebar, "insights-sentiment-label"), QStringLiteral("Neutral"));
    EXPECT_EQ(textOf(sidebar, "insights-tone-label"), QStringLiteral("Calm & focused"));
    EXPECT_DOUBLE_EQ(child(sidebar, "insights-gauge").property("fraction").toDouble(), 0.5);
    QStringList shares;
    for (QLabel* label : sidebar.findChildren<QLabel*>(QStringLiteral("insights-speaker-share")))
        shares << label->text();
    // Three of the four lines are from one speaker, and all have one letter and no times, so the
    // shares are 3/4 = 75% and 1/4 = 25%. The first bar gets the same share as 0.75.
    EXPECT_EQ(shares, (QStringList{"75% of audio", "25% of audio"}));
    const QList<QWidget*> bars = sidebar.findChildren<QWidget*>(QStringLiteral("insights-speaker-bar"));
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0]->property("fraction").toDouble(), 0.75);
}

// The chat as a send leaves it, without a backend to ask: the question shows and an answer is awaited.
void showQuestion(ChatViewModel& chat, const QString& text)
{
    chat.setSections({DisplaySection::UserQuery{QStringLiteral("q-1"), text, {}}});
    // Asks for a scroll to the end, as setting the sections alone is not a request to move the
    // view.
    chat.raiseScrollRevision();
    chat.setIsStreaming(true);
}

// The conversation shows only with sections, in order with the error after them, and every change
// brings its end to the bottom of the column.
TEST_F(MacMemorySummaryTabTest, ConversationFollowsTheChatAndKeepsItsEndInView)
{
    // Sixty lines are taller than the 800 pixel window, so the conversation starts out of view and
    // the tab has to scroll to show it.
    setDetail([](MemoryDetailResponse& detail) {
        detail.summary.text = QStringList(60, QStringLiteral("We went through the launch plan in detail.")).join(u'\n');
    });
    auto tab = makeTab();
    ChatViewModel& chat = state.chatViewModel();
    QWidget& conversation = child(*tab, "memory-conversation");
    QWidget& bottom = child(*tab, "memory-chat-bottom");
    QWidget& viewport = *tab->scrollArea().viewport();
    QScrollBar& bar = *tab->scrollArea().verticalScrollBar();
    // The lower edge of the end marker in the viewport's coordinates. It equals the viewport's
    // height exactly when the end of the chat sits at the bottom of the column.
    const auto anchorBottom = [&] { return bottom.mapTo(&viewport, QPoint(0, bottom.height())).y(); };
    EXPECT_FALSE(conversation.isVisibleTo(tab.get()));

    showQuestion(chat, QStringLiteral("What did we decide?"));
    settle();
    ASSERT_TRUE(conversation.isVisible());
    EXPECT_EQ(textOf(conversation, "memory-conversation-title"), QStringLiteral("Conversation"));
    EXPECT_EQ(child<MarkdownText>(conversation, "chat-user-text").inputs().content, QStringLiteral("What did we decide?"));
    EXPECT_GT(bar.value(), 0);
    EXPECT_EQ(anchorBottom(), viewport.height());

    // An answer that grows keeps its row; the end follows when the answer ends.
    std::vector<DisplaySection> sections = chat.sections();
    sections.push_back(streamingSection(QStringLiteral("a-1"), QStringLiteral("We")));
    chat.setSections(sections);
    settle();
    const QList<MacChatMessageRow*> rows = conversation.findChildren<MacChatMessageRow*>();
    ASSERT_EQ(rows.size(), 2);
    // The finished answer has the same id, a-1, as the streaming one, and that is what lets its
    // row be kept and only its content change.
    sections.back() = buildDisplaySections({ConversationMessage{
        QStringLiteral("a-1"), QStringLiteral("agentResponse"), QStringLiteral("assistant"),
        QStringList(20, QStringLiteral("We ship on **Friday**.")).join(QStringLiteral("\n\n")), std::nullopt, {}}})[0];
    chat.setSections(sections);
    settle();
    // Moves to the top first, so the check after the stream ends proves a real scroll and not a
    // position left from before.
    bar.setValue(0);
    chat.setIsStreaming(false);
    settle();
    // Compares the widget pointers: the same two rows must still be there, not new ones with equal
    // text.
    EXPECT_EQ(conversation.findChildren<MacChatMessageRow*>(), rows);
    EXPECT_TRUE(child<AnswerTextRun>(*rows[1], "chat-text-rows").rowText(0).startsWith("We ship"));
    EXPECT_LT(rows[0]->y(), rows[1]->y());
    EXPECT_EQ(anchorBottom(), viewport.height());

    QWidget& error = child(conversation, "memory-chat-error");
    EXPECT_FALSE(error.isVisible());
    chat.setError(QStringLiteral("The answer could not be finished."));
    settle();
    EXPECT_TRUE(error.isVisible());
    EXPECT_EQ(textOf(error, "memory-chat-error-text"), QStringLiteral("The answer could not be finished."));
    EXPECT_FALSE(child<QLabel>(error, "memory-chat-error-symbol").pixmap().isNull());
    // The row's position is mapped into the conversation, as it may sit inside another container,
    // so both values are measured from the same origin.
    EXPECT_GT(error.y(), rows[1]->mapTo(&conversation, QPoint()).y());

    // A reset clears the sections and the error together, so neither can keep the conversation on
    // screen.
    chat.resetConversation();
    settle();
    EXPECT_FALSE(conversation.isVisibleTo(tab.get()));
    EXPECT_TRUE(conversation.findChildren<MacChatMessageRow*>().isEmpty());
    EXPECT_FALSE(error.isVisibleTo(tab.get()));
}

TEST_F(MacMemorySummaryTabTest, Screenshots)
{
    // Fills each part of the summary and each card of the sidebar, so the pictures cover the whole
    // tab.
    setDetail([](MemoryDetailResponse& detail) {
        detail.summary.text = QStringLiteral("The team agreed to ship the beta on Friday and keep the budget.");
        detail.summary.mainPoints = std::vector<QString>{QStringLiteral("Beta ships Friday"),
                                                         QStringLiteral("Budget holds for the quarter")};
        detail.summary.followUp = std::vector<QString>{QStringLiteral("Ana sends the release notes")};
        detail.summary.sentiment = QStringLiteral("positive");
        detail.relatedTopics = std::vector<QString>{QStringLiteral("pricing")};
        detail.tags = {QStringLiteral("launch"), QStringLiteral("budget"), QStringLiteral("beta")};
        detail.transcript = MemoryTranscript{std::vector<TranscriptSegmentDTO>{segment("you", "Shall we ship?"),
                                                                               segment("other", "Friday works.")},
                                             std::nullopt};
    });
    // The sidebar is stored as open before the tabs are built, so it is in both pictures.
    mac_window_defaults::memorySidebarOpen.write(defaults, true);
    test::LightAndDark summary;
    test::LightAndDark conversation;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // A new tab for each appearance. The chat belongs to the fixture's state and is shared by
        // both passes, which is why it is reset at the end of each.
        auto tab = makeTab();
        summary.of(dark) = test::takeScreenshot(*tab, QString("memory-summary-tab-%1").arg(dark ? "dark" : "light"));
        ChatViewModel& chat = state.chatViewModel();
        showQuestion(chat, QStringLiteral("When does the beta ship?"));
        // Keeps the question's section and puts the answer after it, so the picture shows a
        // finished exchange with the error below.
        chat.setSections({chat.sections()[0],
                          buildDisplaySections({ConversationMessage{
                              QStringLiteral("a-1"), QStringLiteral("agentResponse"), QStringLiteral("assistant"),
                              QStringLiteral("The beta ships on **Friday**; Ana sends the notes."), std::nullopt, {}}})[0]});
        chat.setError(QStringLiteral("The connection was lost."));
        settle();
        conversation.of(dark) = test::takeScreenshot(*tab, QString("memory-summary-conversation-%1").arg(dark ? "dark" : "light"));
        chat.resetConversation();
    }
    EXPECT_TRUE(test::drawnInLightAndDark(summary));
    EXPECT_TRUE(test::drawnInLightAndDark(conversation));
    // If the two pictures were equal, the conversation would not have been drawn and the second
    // pair would prove nothing.
    EXPECT_TRUE(summary.light != conversation.light) << "the conversation shows over the summary";
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
