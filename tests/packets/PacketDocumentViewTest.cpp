// The packet document's own view offscreen: its tabs and issues box, the tab it opens on, its task
// progress, what a part without text shows, and the hand-off's forms by the build's state.

#include "packets/views/PacketDocumentView.h"

#include "documents/views/MacRichTextEditor.h"
#include "packets/PacketAutoPush.h"
#include "packets/views/PacketHandoffView.h"
#include "packets/views/PacketHandoffStart.h"
#include "packets/views/PacketPullRequestsSection.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestClock.h"
#include "ui/Motion.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace packet_document_view_test {

PacketIssue issue(const char* level, const char* part, std::optional<qint64> line, const char* message)
{
    PacketIssue result;
    result.level = QString::fromLatin1(level);
    result.part = QString::fromLatin1(part);
    result.line = line;
    result.message = QString::fromLatin1(message);
    return result;
}

// The smallest packet the view can show. Without files its parts have no text, which several tests
// use to get the placeholder or the bare hand-off.
PacketDocument packet(PacketState state, std::vector<PacketFile> files = {})
{
    PacketDocument document;
    document.packet.id = QStringLiteral("p1");
    document.packet.name = QStringLiteral("threads-drafts");
    document.packet.state = state;
    document.files = std::move(files);
    return document;
}

// Collects the label texts a user would see. findChildren also returns hidden labels, so
// isVisibleTo filters them; it asks about visibility relative to the root and so does not depend
// on the root itself being on screen.
std::vector<QString> texts(QWidget& root, const char* name)
{
    std::vector<QString> found;
    for (QLabel* label : root.findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisibleTo(&root))
            found.push_back(label->text());
    return found;
}

class PacketDocumentViewTest : public ::testing::Test {
protected:
    // Replaces the view held by the fixture. The assignment destroys the previous view, so
    // references and child pointers from an earlier call must not be used afterwards.
    PacketDocumentView& show(PacketDocument document)
    {
        // The actions are left empty, so these tests cover what the view does without callbacks
        // from its owner.
        view = std::make_unique<PacketDocumentView>(std::move(document), PacketDocumentView::Actions{}, autoPush, clock);
        view->resize(900, 560);
        view->show();
        // Lets the pending show and layout events run, so that geometry and pixels can be read
        // right after this call.
        QApplication::processEvents();
        return *view;
    }

    // Computes the titles from the view's document through the same static functions for each tab.
    // It checks the wording and order of the tabs, not the painted tab bar.
    std::vector<QString> tabTitles() const
    {
        std::vector<QString> titles;
        for (const PacketTab& tab : packet_document::tabs(view->document()))
            titles.push_back(PacketDocumentView::tabTitle(view->document(), tab));
        return titles;
    }

    // The order of these three matters: autoPush is built on the clock, and the view is given
    // both. Members are destroyed in reverse, so the view goes first and the clock last.
    test::TestClock clock;
    PacketAutoPush autoPush{clock};
    std::unique_ptr<PacketDocumentView> view;
};

TEST_F(PacketDocumentViewTest, APartWithAnErrorIsMarkedInItsTabAndItsIssuesAreListedAboveIt)
{
    PacketDocument document = packet(PacketState::drafting,
                                     {{"proposal.md", "# Why\n\nDrafts get lost.\n", "h1", "keldra"},
                                      {"design.md", "# Design\n\nKeep them in a list.\n", "h2", "keldra"},
                                      {"tasks.md", "- [ ] T-1 Keep\n", "h3", "keldra"}});
    // One error and one warning on the proposal, one warning on the design. This separates the tab
    // mark, which needs an error, from the list, which takes both levels.
    document.validation.issues = {issue("error", "proposal", 3, "The section \"What changes\" is missing."),
                                  issue("warning", "proposal", std::nullopt, "The proposal names no owner."),
                                  issue("warning", "design", 1, "The design has no diagram.")};
    PacketDocumentView& shown = show(document);
    // The title ends in U+26A0 followed by U+FE0E, the selector that asks for the plain text form
    // of the sign instead of the emoji.
    EXPECT_EQ(tabTitles(), (std::vector<QString>{QStringLiteral("Proposal \u26A0\uFE0E"), "Design", "Tasks"}))
        << "only an error marks a tab";
    ASSERT_TRUE(shown.findChild<QWidget*>(QStringLiteral("packet-issues")));
    // A drafting packet opens on the proposal, so two of the three issues are listed and the
    // design's warning is left out.
    EXPECT_EQ(texts(shown, "packet-issue"), (std::vector<QString>{"Line 3: The section \"What changes\" is missing.",
                                                                 "The proposal names no owner."}));
    test::screenshotsLightAndDark(shown, QStringLiteral("packet-document-issues"));

    shown.select(PacketTab::part(PacketPart::tasks));
    // findChild finds hidden widgets too, so a null result means the box has left the widget tree
    // by the time select returns, not merely that it is hidden.
    EXPECT_EQ(shown.findChild<QWidget*>(QStringLiteral("packet-issues")), nullptr) << "the tasks part has none";
    shown.select(PacketTab::part(PacketPart::design));
    EXPECT_EQ(texts(shown, "packet-issue"), (std::vector<QString>{"Line 1: The design has no diagram."}));
}

TEST_F(PacketDocumentViewTest, ThePacketOpensOnItsStatesTabAndAPickedTabThatGoesFallsBack)
{
    const std::vector<PacketFile> files{{"proposal.md", "Why.", "h1", "keldra"}, {"tasks.md", "- [ ] T-1 Keep\n", "h2", "keldra"}};
    struct Case {
        PacketState state;
        PacketTab opens;
    };
    // A handed off packet opens on the design although the files hold only a proposal and tasks:
    // the design tab does not depend on its file being there.
    for (const Case& row : {Case{PacketState::handedOff, PacketTab::part(PacketPart::design)},
                            Case{PacketState::drafting, PacketTab::part(PacketPart::proposal)},
                            Case{PacketState::building, PacketTab::part(PacketPart::proposal)}})
        EXPECT_EQ(show(packet(row.state, files)).currentTab(), row.opens);

    // A fresh view is needed here, because the loop left one showing a building packet.
    PacketDocumentView& shown = show(packet(PacketState::handedOff, files));
    shown.select(PacketTab::part(PacketPart::tasks));
    EXPECT_EQ(shown.currentTab(), PacketTab::part(PacketPart::tasks));
    // Only the proposal remains, so the picked tasks tab has nothing to stand on. currentTab then
    // gives the state's own tab, while selected still gives the pick.
    shown.setDocument(packet(PacketState::handedOff, {files[0]}));
    EXPECT_EQ(shown.currentTab(), PacketTab::part(PacketPart::design)) << "the tasks tab went";
    EXPECT_EQ(shown.selected(), PacketTab::part(PacketPart::tasks)) << "the pick is kept";
}

TEST_F(PacketDocumentViewTest, TheProgressIsCountedFromTheTasksFileWhenThePacketCountsNone)
{
    PacketDocument document = packet(PacketState::building, {{"tasks.md", "- [x] T-1\n- [ ] T-2\n- [ ] T-3\n", "h", "keldra"}});
    // A progress that is present but zero has to count as none. The view then counts the boxes in
    // tasks.md: T-1 is ticked, T-2 and T-3 are not, which gives 1 of 3.
    document.packet.progress = PacketProgress{0, 0};
    PacketDocumentView& shown = show(document);
    EXPECT_EQ(texts(shown, "packet-progress-text"), (std::vector<QString>{"1 of 3 tasks"}));
    EXPECT_EQ(texts(shown, "packet-state"), (std::vector<QString>{"Building"}));
    EXPECT_EQ(texts(shown, "packet-name"), (std::vector<QString>{"threads-drafts"}));
}

TEST_F(PacketDocumentViewTest, ATickThatFailsTellsSoAfterTheOverrideComesAndGoes)
{
    PacketDocument document = packet(PacketState::building, {{"tasks.md", "- [ ] T-4 Write tests\n", "h", "keldra"}});
    PacketFileStructure tasks;
    tasks.path = QStringLiteral("tasks.md");
    // The row comes with its structure, whose id T-4 also ends up in the object name of the check
    // box looked up below.
    tasks.tasks = std::vector{PacketTaskItem{QStringLiteral("T-4"), QStringLiteral("Write tests"), false, std::nullopt}};
    document.structure = std::vector{tasks};
    PacketDocumentView& shown = show(document);
    shown.select(PacketTab::part(PacketPart::tasks));
    // As the document's model does: the wanted state shows at once, and goes when the backend answers.
    PacketEditingActions actions;
    // Plays the backend refusing a tick. The lambda refers to actions and shown by reference, so
    // both must outlive the click and the wait below.
    actions.setTask = [&](QString id, bool done) -> QCoro::Task<std::optional<QString>> {
        // Copied from actions while the call runs, by which time setTask has been assigned. The
        // pending set therefore keeps the same callback and differs only in its override.
        PacketEditingActions pending = actions;
        pending.taskOverrides = {{id, done}};
        // Two updates in a row, before the error is returned: the override appears and goes again.
        // A notice tied to the row as it was at the click would be lost here.
        shown.setEditing(pending);
        shown.setEditing(actions);
        co_return QStringLiteral("Couldn't update task %1. Try again.").arg(id);
    };
    shown.setEditing(actions);
    auto* box = shown.findChild<QAbstractButton*>(QStringLiteral("packet-task-T-4"));
    ASSERT_TRUE(box);
    box->click();
    // The message comes back through a coroutine and is shown afterwards, so the test waits for it
    // instead of reading the label right after the click.
    ASSERT_TRUE(test::waitUntil([&] { return texts(shown, "packet-task-notice").size() == 1; }));
    EXPECT_EQ(texts(shown, "packet-task-notice"), (std::vector<QString>{"Couldn't update task T-4. Try again."}));
}

TEST_F(PacketDocumentViewTest, ItsTextsAndFillsTakeTheDocumentsPaletteRoles)
{
    PacketDocument document = packet(PacketState::archived, {{"tasks.md", "- [x] T-1\n- [ ] T-2\n", "h", "keldra"}});
    // The issue names the proposal, which has no file. One view thus holds the issues box and the
    // placeholder together, and the loop below can find all five labels.
    document.validation.issues = {issue("error", "proposal", 2, "Missing.")};
    PacketDocumentView& shown = show(document);
    struct Case {
        const char* name;
        QColor expected;
    };
    for (const Case& row : {Case{"packet-progress-text", Palette::ink()}, Case{"packet-issue", Palette::ink()},
                            Case{"packet-name", Palette::mutedInk()}, Case{"packet-state", Palette::mutedInk()},
                            Case{"packet-part-placeholder", Palette::mutedInk()}}) {
        auto* label = shown.findChild<QLabel*>(QString::fromLatin1(row.name));
        ASSERT_TRUE(label) << row.name;
        // Reads the colour from the label's own palette, which needs no rendered text and is not
        // blurred by smoothed glyph edges.
        EXPECT_EQ(label->palette().color(QPalette::WindowText), row.expected) << row.name;
    }
    // The state's words sit on a capsule of their colour at 12 %.
    const QWidget* state = shown.findChild<QLabel*>(QStringLiteral("packet-state"));
    // The fill belongs to the label's parent, so the parent is grabbed. Grabbing the label would
    // leave out the rounded ends.
    QWidget* capsule = state->parentWidget();
    const QImage badge = capsule->grab().toImage();
    // The rounded shape leaves its corner unpainted, so this pixel gives the background that the
    // fill is blended with.
    const QColor behind = badge.pixelColor(0, 0);
    // Halfway across and one pixel down lies inside the capsule but above the letters.
    const QColor fill = badge.pixelColor(badge.width() / 2, 1);
    const QColor expected = motion::between(behind, Palette::mutedInk(), 0.12);
    // A difference of up to 2 per channel is accepted, which leaves room for rounding in the
    // blend.
    EXPECT_NEAR(fill.red(), expected.red(), 2);
    EXPECT_NEAR(fill.blue(), expected.blue(), 2);
    EXPECT_NE(fill.rgb(), behind.rgb()) << "the corner lies outside the capsule";
    // Measured within the capsule: the words start 8 pixels from its left edge.
    EXPECT_EQ(state->geometry().left(), 8);
    auto* bar = shown.findChild<QProgressBar*>(QStringLiteral("packet-progress"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->palette().color(QPalette::Highlight), Palette::accent()) << "the bar is tinted in the accent";
    // The divider and the issues box are drawn fills: read them off the screen.
    const QImage drawn = shown.grab().toImage();
    const QWidget* issues = shown.findChild<QWidget*>(QStringLiteral("packet-issues"));
    ASSERT_TRUE(issues);
    // Two pixels below the box's top edge, halfway across, to stay clear of the text. mapTo gives
    // logical coordinates while the image is indexed in device pixels, so the two agree at a
    // device pixel ratio of 1.
    const QPoint inBox = issues->mapTo(&shown, QPoint(issues->width() / 2, 2));
    EXPECT_EQ(drawn.pixelColor(inBox).rgb(), Palette::quietFill().rgb()) << "the issues box sits on the panel fill";
    const QPoint header = shown.findChild<QLabel*>(QStringLiteral("packet-name"))->mapTo(&shown, QPoint(0, 0));
    bool divided = false;
    // Walks down one column near the left edge, from the packet's name to the issues box, and
    // stops at the first match. The test so needs no exact height for the divider, only that it
    // lies between the two.
    for (int y = header.y(); y < inBox.y() && !divided; ++y)
        divided = drawn.pixelColor(4, y).rgb() == Palette::cardBorder().rgb();
    EXPECT_TRUE(divided) << "a separator line divides the header from the part";

    // The hand-off's titles and commands are in the primary ink, its notes in the secondary one.
    PacketDocumentView& handoff = show(packet(PacketState::handedOff));
    handoff.select(PacketTab::handoff());
    for (const Case& row : {Case{"packet-handoff-heading", Palette::ink()}, Case{"packet-step-title", Palette::ink()},
                            Case{"packet-step-command", Palette::ink()}, Case{"packet-handoff-note", Palette::mutedInk()},
                            Case{"packet-where-line", Palette::mutedInk()}}) {
        auto* label = handoff.findChild<QLabel*>(QString::fromLatin1(row.name));
        ASSERT_TRUE(label) << row.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), row.expected) << row.name;
    }
}

TEST_F(PacketDocumentViewTest, APartWithoutTextIsStillBeingWrittenAndOneWithTextIsReadOnly)
{
    // The packet opens on the proposal, which has no file and shows the placeholder. The
    // requirements do have text and show it in an editor that cannot be edited.
    PacketDocumentView& shown = show(packet(PacketState::drafting, {{"requirements.md", "## The list\n\nDrafts.\n", "h", "keldra"}}));
    EXPECT_EQ(texts(shown, "packet-part-placeholder"), (std::vector<QString>{"Keldra is still writing this part."}));
    shown.select(PacketTab::part(PacketPart::requirements));
    auto* text = shown.findChild<MacRichTextEditor*>();
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isEditable());
    EXPECT_TRUE(text->markdownText().contains(QStringLiteral("Drafts.")));
}

TEST_F(PacketDocumentViewTest, TheHandOffStartsUnfoldedFoldsOnceABuildStartedAndTellsWhatWasBuilt)
{
    // A planned packet without sessions or pull requests is the case where no build has started.
    // T-1 is ticked and T-2 is not, hence 1 of 2.
    PacketDocument document = packet(PacketState::planned, {{"tasks.md", "- [x] T-1\n- [ ] T-2\n", "h", "keldra"}});
    PacketDocumentView& shown = show(document);
    shown.select(PacketTab::handoff());
    ASSERT_TRUE(shown.handoff());
    EXPECT_TRUE(shown.findChild<PacketHandoffStart*>()) << "nothing started: the instructions show";
    EXPECT_EQ(texts(shown, "packet-handoff-progress"), (std::vector<QString>{"1 of 2 tasks done"}));
    EXPECT_TRUE(shown.findChild<PacketPullRequestsSection*>());
    // The fold button exists only once there is something to fold, so it must be missing here.
    EXPECT_EQ(shown.findChild<QWidget*>(QStringLiteral("packet-start-disclosure")), nullptr);

    PacketPullRequest linked;
    linked.url = QStringLiteral("https://github.com/keldra/threads/pull/7");
    linked.state = QStringLiteral("open");
    // Linking a pull request is enough to count as started; the state stays planned and no session
    // is added.
    document.packet.pullRequests = std::vector{linked};
    shown.setDocument(document);
    PacketHandoffView* handoff = shown.handoff();
    ASSERT_TRUE(handoff);
    EXPECT_EQ(shown.findChild<PacketHandoffStart*>(), nullptr) << "folded away once a pull request is linked";
    // The fold reads as a button that is collapsed or expanded, never as a check box.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "folded");
        // Looked up again in each pass, so that the second one does not lean on a button from
        // before the click.
        auto* fold = shown.findChild<QAbstractButton*>(QStringLiteral("packet-start-disclosure"));
        ASSERT_TRUE(fold);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(fold);
        EXPECT_EQ(read->role(), QAccessible::Button);
        EXPECT_TRUE(read->state().expandable);
        EXPECT_EQ(read->state().expanded, open);
        EXPECT_EQ(read->state().collapsed, !open);
        EXPECT_FALSE(read->state().checkable);
        // Only the folded pass clicks. The second pass then reads the unfolded state, and a click
        // there would fold the start away again before the checks below.
        if (!open) {
            fold->click();
            ASSERT_TRUE(test::waitUntil([&] { return handoff->showsStart(); }));
        }
    }
    EXPECT_TRUE(shown.findChild<PacketHandoffStart*>());
    EXPECT_TRUE(texts(shown, "packet-handoff-progress").empty()) << "no progress line inside the group";
    shown.setDocument(document);
    // Compares pointers: the hand-off view must be the same object after an update, or the
    // unfolded start would be lost.
    EXPECT_EQ(shown.handoff(), handoff) << "a newer packet keeps the tab's state";
    test::screenshotsLightAndDark(shown, QStringLiteral("packet-document-handoff-folded"));

    // An archived packet swaps the instructions for a record of the build. The task count still
    // comes from the same tasks.md, now worded as a finished sentence.
    document.packet.state = PacketState::archived;
    shown.setDocument(document);
    EXPECT_EQ(texts(shown, "packet-handoff-heading"), (std::vector<QString>{"Built threads-drafts"}));
    EXPECT_EQ(texts(shown, "packet-built-line"), (std::vector<QString>{"1 of 2 tasks done."}));
    EXPECT_EQ(texts(shown, "packet-archived-text"),
              (std::vector<QString>{"Archived: a read-only record of what was built."}));
    EXPECT_TRUE(shown.findChild<PacketPullRequestsSection*>());
}

TEST_F(PacketDocumentViewTest, CopiedMarksOutliveTheHandOffsRebuilds)
{
    PacketDocument document = packet(PacketState::planned);
    PacketDocumentView& shown = show(document);
    shown.select(PacketTab::handoff());
    PacketHandoffView* handoff = shown.handoff();
    ASSERT_TRUE(handoff);
    auto* start = shown.findChild<PacketHandoffStart*>();
    ASSERT_TRUE(start);
    // The first argument names the mark that copied gives back later; the second is the text to
    // copy.
    start->copy(QStringLiteral("Run"), QStringLiteral("claude"));
    // A tasks file is new in this packet, so the hand-off has changed content to show. The start
    // is looked up again because the earlier pointer may no longer be valid.
    shown.setDocument(packet(PacketState::planned, {{"tasks.md", "- [ ] T-1\n", "h", "keldra"}}));
    ASSERT_TRUE(shown.findChild<PacketHandoffStart*>());
    EXPECT_EQ(shown.findChild<PacketHandoffStart*>()->copied(), "Run") << "a newer packet keeps the 2 s mark";

    PacketBuildSession session;
    session.id = QStringLiteral("s1");
    session.sessionLabel = QStringLiteral("codex-resume-0199aa");
    // A session counts as a started build, which brings up the copy button for its label.
    document.packet.sessions = std::vector{session};
    shown.setDocument(document);
    // Gathers every visible copy button, so the comparisons also fail if a stale button stays
    // beside the rebuilt one.
    const auto copyTitles = [&] {
        std::vector<QString> titles;
        for (QPushButton* button : shown.findChildren<QPushButton*>(QStringLiteral("packet-build-copy")))
            if (button->isVisibleTo(&shown))
                titles.push_back(button->text());
        return titles;
    };
    auto* copy = shown.findChild<QPushButton*>(QStringLiteral("packet-build-copy"));
    ASSERT_TRUE(copy);
    copy->click();
    ASSERT_TRUE(test::waitUntil([&] { return copyTitles() == std::vector<QString>{"Copied"}; }));
    handoff->setShowsStart(true);
    EXPECT_EQ(copyTitles(), (std::vector<QString>{"Copied"})) << "opening the start keeps the mark";
    // The session keeps its id s1 while its branch changes. The mark must therefore survive a
    // change in the session's content, not just a repeat of the same packet.
    document.packet.sessions->front().branch = QStringLiteral("threads/drafts");
    shown.setDocument(document);
    EXPECT_EQ(copyTitles(), (std::vector<QString>{"Copied"})) << "a newer packet keeps the mark";
}

} // namespace packet_document_view_test
} // namespace keldra
