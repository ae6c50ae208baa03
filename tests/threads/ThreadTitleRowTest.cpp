/*
 * Checks the row at the head of a thread: its placement chip, memory count, next-meeting button,
 * transcript link and editable title. The row draws from a plain Fields value, so most tests fill
 * one in by hand and read the child widgets by object name; the last one shows fieldsOf()
 * gathering the same values from a loaded model. The rename tests run renameThread() against a
 * TestBackend and check that the model's shell and the open tab change together, and only after
 * the backend has accepted the new title.
 */
#include "app/AppState.h"
#include "support/OpenedLinks.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "threads/ThreadNextMeetingLabel.h"
#include "threads/views/ThreadTitleRow.h"
#include "threads/views/ThreadTranscriptLinkRow.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Placement = ThreadDetailViewModel::Placement;

// Gives file metadata to every node, even one of type email, so the cases below can show that the
// type and not the file name makes a node a transcript.
APIThreadNode node(QString id, QString type, std::optional<QString> fileName)
{
    APIFileMetadata file;
    file.file_name = std::move(fileName);
    return APIThreadNode{std::move(id), std::nullopt, std::move(type), APIThreadNodeMetadata(file)};
}

// Only the address varies; the fixed title and start time keep the button's label the same from
// case to case.
ThreadNextMeeting meeting(std::optional<QString> url)
{
    return ThreadNextMeeting{"s", "e", "google", "primary", "Budget review", "2025-06-15T16:00:00Z", std::nullopt,
                             std::move(url)};
}

// A label that is not there and one without text both give an empty string, so the expectation for
// a count of 0 holds in either case.
QString labelText(const QWidget& row, const char* name)
{
    const auto* label = row.findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

} // namespace

TEST(ThreadTitleRowTest, TheChipFollowsThePlacementAndTheCountItsNumber)
{
    const std::pair<Placement, const char*> chips[] = {
        {Placement::action, "Action owed"},
        {Placement::other, "Unclear"},
        {Placement::resolved, "Resolved"},
        {Placement::archived, "Archived"},
    };
    // Zero shows no text at all, one takes the singular and larger numbers the plural.
    const std::pair<qint64, const char*> counts[] = {{0, ""}, {1, "1 memory"}, {12, "12 memories"}};
    ThreadTitleRow row({}, {});
    for (const auto& [placement, text] : chips) {
        SCOPED_TRACE(text);
        // Starts from default fields on the same row each time, so setFields() has to replace
        // whatever the case before left behind.
        ThreadTitleRow::Fields fields;
        fields.placement = placement;
        row.setFields(fields);
        EXPECT_EQ(labelText(row, "thread-placement-chip"), text);
    }
    for (const auto& [count, text] : counts) {
        SCOPED_TRACE(count);
        ThreadTitleRow::Fields fields;
        fields.memoryCount = count;
        row.setFields(fields);
        EXPECT_EQ(labelText(row, "thread-memory-count"), text);
    }
}

TEST(ThreadTitleRowTest, OffersOnlyTheFirstTranscriptByTheNameBeforeItsFirstDot)
{
    struct Case {
        const char* name;
        std::vector<APIThreadNode> nodes;
        std::optional<QString> memoryId;
    };
    // The memory id is the file name up to its first dot: mem-42.audio.txt gives mem-42, and a
    // name without a dot is used whole. The first transcript alone decides, so when it has no name
    // the result is empty even though a later one could have given mem-9.
    const Case cases[] = {
        {"two dots", {node("n1", "email", std::nullopt), node("n2", "transcript", "mem-42.audio.txt")}, "mem-42"},
        {"no dot", {node("n1", "transcript", "mem-7")}, "mem-7"},
        {"first lacks a name", {node("n1", "transcript", std::nullopt), node("n2", "transcript", "mem-9.txt")}, std::nullopt},
        {"no transcript", {node("n1", "email", "mem-1.txt")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto transcript = ThreadTitleRowState::transcript(c.nodes);
        EXPECT_EQ(transcript ? std::optional(transcript->memoryId) : std::nullopt, c.memoryId);
    }

    std::vector<QString> opened;
    // The dereference relies on the first case having a transcript, which the loop above has just
    // checked.
    ThreadTranscriptLinkRow row(*ThreadTitleRowState::transcript(cases[0].nodes),
                                [&](const ThreadTitleRowState::Transcript& t) { opened.push_back(t.memoryId); });
    row.findChild<QPushButton*>("thread-view-transcript")->click();
    EXPECT_EQ(opened, std::vector<QString>{"mem-42"});
}

// The transcript button sits on the card fill inside the hairline, as cards do, and follows a
// change of appearance.
TEST(ThreadTitleRowTest, TheTranscriptButtonIsOutlinedInTheHairline)
{
    Appearance::shared().setOverride(false);
    APIFileMetadata file;
    file.file_name = QStringLiteral("mem-1.txt");
    ThreadTranscriptLinkRow row(ThreadTitleRowState::Transcript{
        APIThreadNode{"n1", std::nullopt, "transcript", APIThreadNodeMetadata(file)}, "mem-1"}, {});
    row.resize(600, row.sizeHint().height());
    // The row is not shown here, so its layout is run by hand; until then the button would not
    // have its final size and the samples below would miss its edges.
    row.layout()->activate();
    auto* button = row.findChild<QPushButton*>("thread-view-transcript");
    ASSERT_NE(button, nullptr);
    // The same row goes through both appearances and only the picture is taken again, so a border
    // or fill colour fixed when the row was made would fail in dark.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        const QImage image = button->grab().toImage();
        // Half way down the left edge, well away from the corners, where only the border is drawn.
        const QPoint edge(0, image.height() / 2);
        EXPECT_EQ(image.pixelColor(edge).name(), Palette::border().name());
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 1).name(), Palette::border().name());
        // Two pixels down is already inside the outline, so the card fill shows there.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 2).name(), Palette::cardBackground().name());
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST(ThreadTitleRowTest, TheNextMeetingOpensOnlyAWebAddress)
{
    OpenedLinks links;
    // Takes over the refused schemes as well as the web ones, so a link opened by mistake is
    // counted in `links` and does not reach the desktop.
    for (const char* scheme : {"http", "https", "file", "javascript", "calshow"})
        QDesktopServices::setUrlHandler(scheme, &links, "open");
    struct Case {
        const char* name;
        std::optional<QString> url;
        bool opens;
    };
    const Case cases[] = {
        {"https", QString("https://calendar.google.com/event?eid=abc"), true},
        {"http", QString("http://calendar.example.com/e/1"), true},
        {"no address", std::nullopt, false},
        {"file", QString("file:///etc/passwd"), false},
        {"script", QString("javascript:alert(1)"), false},
        {"another scheme", QString("calshow:123"), false},
    };
    // The row and the expected label read the time from this one clock, so both describe the
    // meeting as seen from the same moment.
    TestClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        links.urls.clear();
        ThreadTitleRow::Fields fields;
        fields.nextMeeting = meeting(c.url);
        fields.nextStep = QString("Present at the budget review.");
        ThreadTitleRow row(fields, {}, clock);
        auto* button = row.findChild<QPushButton*>("thread-next-meeting");
        ASSERT_NE(button, nullptr) << "a meeting without an address still shows its button";
        EXPECT_EQ(button->accessibleName(), nextMeetingLabel(*fields.nextMeeting, fields.nextStep, clock.now(),
                                                             QTimeZone::systemTimeZone(), QLocale()));
        // The step was given as "Present at the budget review." and its full stop is dropped
        // before the separating dot.
        EXPECT_TRUE(button->accessibleName().startsWith("Next: Present at the budget review \u00B7 "));
        button->click();
        EXPECT_EQ(links.urls.size(), c.opens ? 1u : 0u);
    }
    // The handlers are registered for the whole process and point at the local `links`, so they
    // are removed before it goes out of scope.
    for (const char* scheme : {"http", "https", "file", "javascript", "calshow"})
        QDesktopServices::unsetUrlHandler(scheme);
}

namespace {

class RenameThreadTest : public ::testing::Test {
protected:
    static constexpr char threadId[] = "thr-demo-1";
    // Names the one path on which the tests look for the PUT and on which they make it fail.
    const std::string threadPath = std::string("/api/private/mobile/threads/") + threadId;

    void SetUp() override
    {
        // Opens the thread in the active tab before each test, so there is a tab whose title a
        // rename could change; its id is kept for the call to renameThread().
        state.showInActiveTab(MacSection::read, QString(threadId), "Budget", MacViewHint::default_);
        tabId = *state.activeTabId();
    }

    QString tabTitle() const { return state.activeTab()->title; }

    // Declared before the model, whose initialiser asks the backend for its client.
    TestBackend backend;
    AppState state;
    QString tabId;
    std::unique_ptr<ThreadDetailViewModel> model = std::make_unique<ThreadDetailViewModel>(
        threadId, ThreadDetailViewModel::Shell{"Budget", "Summary", true, std::nullopt},
        std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
};

} // namespace

TEST_F(RenameThreadTest, ARenameShowsOnlyOnceTheBackendTakesIt)
{
    EXPECT_TRUE(runTask(renameThread(model.get(), backend.sharedClient(), state, tabId, "Budget 2026")));
    // Only the title may change; the summary and the other shell values must come through as they
    // were.
    EXPECT_EQ(model->shell(), (ThreadDetailViewModel::Shell{"Budget 2026", "Summary", true, std::nullopt}));
    EXPECT_EQ(tabTitle(), "Budget 2026");
    const auto sent = backend.server().requests("PUT", threadPath);
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so sending any field besides the subject would fail here.
    EXPECT_EQ(sent[0].body, R"({"subject":"Budget 2026"})");
}

TEST_F(RenameThreadTest, AFailedRenameChangesNothingAndSaysNothing)
{
    // Covers two kinds of refusal: an error status, and a status of 200 whose body says success is
    // false. The second shows that the status alone does not count as acceptance.
    for (const auto& refusal : {scriptedReply(500, R"({"error":"down"})"), scriptedReply(200, R"({"success":false})")}) {
        // Set again in each round, since it applies to the next request only.
        backend.server().failNext("PUT", threadPath, refusal);
        EXPECT_FALSE(runTask(renameThread(model.get(), backend.sharedClient(), state, tabId, "Budget 2026")));
        EXPECT_EQ(model->shell().title, "Budget");
        EXPECT_EQ(tabTitle(), "Budget");
    }
    // Without a client nothing can be sent; the rename then reports false and leaves the title
    // alone, as with a refusal.
    EXPECT_FALSE(runTask(renameThread(model.get(), nullptr, state, tabId, "Offline")));
    EXPECT_EQ(model->shell().title, "Budget");
}

TEST_F(RenameThreadTest, TheTitleSavesTrimmedAndOnlyWhenChanged)
{
    std::vector<QString> saved;
    ThreadTitleRow::Actions actions;
    // Only records the title and never gives the row a new one. The row therefore still stands at
    // Budget in the second round, which is why typing Budget there counts as no change.
    actions.rename = [&](QString title) -> QCoro::Task<void> {
        saved.push_back(title);
        co_return;
    };
    ThreadTitleRow::Fields fields;
    fields.title = "Budget";
    ThreadTitleRow row(fields, actions);
    auto* title = row.findChild<EditableTitlePopover*>("thread-title");
    ASSERT_NE(title, nullptr);
    // The first text is saved without its outer spaces and line break, the second equals the
    // current title, and the third is empty once trimmed. Only the first reaches the action, but
    // editing ends after all three.
    for (const char* text : {"  Budget 2026 \n", "Budget", "   "}) {
        title->beginEditing();
        title->field()->setText(text);
        title->commit();
        EXPECT_FALSE(title->isEditing());
    }
    EXPECT_EQ(saved, std::vector<QString>{"Budget 2026"});
}

TEST(ThreadTitleRowBackendTest, ALoadedThreadGivesItsRowFromItsReply)
{
    TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    // The shell starts out empty, so any title the row gets must have come from the loaded reply.
    ThreadDetailViewModel model("thr-seed-0000", {}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
    runTask(model.load(true));

    // Title and placement are compared with the model, while the count and the next step are held
    // against the values in the seeded reply.
    const ThreadTitleRow::Fields fields = ThreadTitleRow::fieldsOf(model);
    EXPECT_EQ(fields.title, model.shell().title);
    EXPECT_EQ(fields.placement, model.placement());
    EXPECT_EQ(fields.memoryCount, 2);
    EXPECT_EQ(fields.nextStep, "Dana confirms the new time");
    const auto transcript = ThreadTitleRowState::transcript(model.lastResponse()->nodes);
    ASSERT_NE(transcript, std::nullopt);
    EXPECT_EQ(transcript->memoryId, "mem-demo-1") << "the stand-in's transcript is a memory it serves";
    EXPECT_EQ(transcript->node.id, "node-transcript-1");
}
