// The packet reader's tabs, header, hand-off and pull-request section as widgets, offscreen.

#include "packets/views/PacketCommandRow.h"
#include "packets/views/PacketPullRequestsSection.h"
#include "packets/views/PacketReaderView.h"
#include "support/EndAnimations.h"
#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestClock.h"
#include "ui/Fonts.h"
#include "ui/MacPillTabBarBase.h"
#include "ui/Motion.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include "sandcell/NextTimeout.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

#include <gtest/gtest.h>

namespace keldra {
namespace packet_reader_view_test {

using test::waitUntil;

// The last two values are fillers that no test here looks at.
PacketFile file(const char* path, const char* content)
{
    return PacketFile{path, content, "hash", "keldra"};
}

// The name has a space in it, which the start commands are expected to carry unchanged.
PacketDocument packet(PacketState state, std::vector<PacketFile> files = {})
{
    PacketDocument document;
    document.packet.name = QStringLiteral("threads drafts");
    document.packet.state = state;
    document.files = std::move(files);
    return document;
}

// The number also builds the address unless a test passes its own. Every one has a reason, so a
// row that shows none does so by choice and not for lack of text.
PacketPullRequest pullRequest(qint64 number, bool confirmed, const char* url = nullptr)
{
    PacketPullRequest pr;
    pr.url = url ? QString::fromLatin1(url) : QStringLiteral("https://github.com/keldra/threads/pull/%1").arg(number);
    pr.number = number;
    pr.title = QStringLiteral("Keep drafts");
    pr.state = QStringLiteral("open");
    pr.source = QStringLiteral("branch");
    pr.confirmed = confirmed;
    pr.reason = QStringLiteral("Opened from the branch.");
    pr.addedAt = QStringLiteral("2025-01-11T09:00:00.000Z");
    return pr;
}

// A missing label gives an empty string, so a comparison with real words fails instead of
// crashing. It can't tell a missing label from a blank one.
QString text(QWidget& root, const char* name)
{
    auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

class PacketReaderViewTest : public ::testing::Test {
protected:
    // Each call replaces the view, so references and child pointers from an earlier call are dead
    // after the next one. The two actions are empty by default, which means the view is offered
    // none.
    PacketReaderView& reader(PacketDocument document, std::function<void()> onEditDesign = {},
                             PacketReaderView::EditPullRequest edit = {})
    {
        view_ = std::make_unique<PacketReaderView>(std::move(document), std::move(onEditDesign), nullptr, std::move(edit),
                                                   clock);
        view_->resize(720, 900);
        view_->show();
        return *view_;
    }

    // Declared before the view, so it outlives the view that was given it.
    test::TestClock clock;
    std::unique_ptr<PacketReaderView> view_;
};

TEST_F(PacketReaderViewTest, TheDefaultTabFollowsTheStateAndAChosenTabComesBack)
{
    // The tab is compared within this statement, before the next call to reader destroys the view.
    EXPECT_EQ(reader(packet(PacketState::handedOff)).currentTab(), PacketTab::part(PacketPart::design));
    PacketReaderView& view = reader(packet(PacketState::building));
    EXPECT_EQ(view.currentTab(), PacketTab::part(PacketPart::proposal));
    EXPECT_EQ(text(view, "packet-part-placeholder"), "Keldra is still writing this.");

    // Only this document has requirements with content, so swapping it with the plain one makes
    // that tab come and go.
    const PacketDocument withRequirements = packet(PacketState::building, {file("requirements.md", "## R\n\n- one")});
    view.setDocument(withRequirements);
    view.select(PacketTab::part(PacketPart::requirements));
    EXPECT_EQ(view.currentTab(), PacketTab::part(PacketPart::requirements));
    // The chosen tab is gone from this document, so the view falls back to the state's default.
    view.setDocument(packet(PacketState::building));
    EXPECT_EQ(view.currentTab(), PacketTab::part(PacketPart::proposal));
    // Nothing is selected again here: the view kept the choice while it could not show it.
    view.setDocument(withRequirements);
    EXPECT_EQ(view.currentTab(), PacketTab::part(PacketPart::requirements));
}

// A chosen tab's raise moves to it and its body fades in, from the click, ease-in-out over 0.2 s; a
// document shown meanwhile does not cut the motion short. With less motion both come at once.
TEST_F(PacketReaderViewTest, AChosenTabEasesIn)
{
    // False asks for full motion; the set(true) further down asks for less.
    test::MotionOverride motionSetting(false);
    const PacketDocument document = packet(PacketState::building, {file("requirements.md", "## R\n\n- one")});
    PacketReaderView& view = reader(document);
    // Asks for the body each time, because showing another document builds a new one. A body
    // without an effect counts as fully opaque.
    const auto bodyOpacity = [&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.body()->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    // The tabs: proposal first, hand-off last.
    MacPillTabBarBase& tabs = *view.tabBar();
    const std::size_t handoff = tabs.pillCount() - 1;
    // Finds the animation by its object name under the owner and moves its time by hand, so the
    // test doesn't depend on real waiting. The ASSERT leaves only this lambda, not the test.
    const auto runTo = [](QObject& owner, const char* key, int milliseconds) {
        auto* run = owner.findChild<QVariantAnimation*>(QStringLiteral("motion:") + QLatin1String(key));
        ASSERT_NE(run, nullptr) << key;
        EXPECT_EQ(run->duration(), 200) << key;
        run->setCurrentTime(milliseconds);
    };

    view.select(PacketTab::handoff());
    EXPECT_EQ(view.body()->objectName(), QStringLiteral("packet-handoff"));
    // No events have been processed since the select, so both animations still stand at their
    // start.
    EXPECT_EQ(bodyOpacity(), 0) << "the body starts faded out";
    EXPECT_EQ(tabs.pillRaise(0), 1) << "the raise starts where it was";
    // 100 of 200 ms is halfway, where ease-in-out is near 0.5. The bounds of 0.2 and 0.8 only tell
    // a motion under way from a jump to either end.
    runTo(tabs, "selection", 100);
    runTo(view, "tab", 100);
    EXPECT_GT(tabs.pillRaise(handoff), 0.2);
    EXPECT_LT(tabs.pillRaise(handoff), 0.8);
    // What one tab gains the other loses, so the two raises add up to 1 at any moment of the
    // change.
    EXPECT_NEAR(tabs.pillRaise(0), 1 - tabs.pillRaise(handoff), 1e-9);
    const qreal halfway = bodyOpacity();
    EXPECT_GT(halfway, 0.2);
    EXPECT_LT(halfway, 0.8);

    // A changed name makes this a different document, so the view has something new to draw while
    // the fade runs.
    PacketDocument newer = document;
    newer.packet.name = QStringLiteral("threads drafts kept");
    view.setDocument(newer);
    EXPECT_TRUE(motion::running(&tabs, "selection")) << "the raise goes on";
    EXPECT_TRUE(motion::running(&view, "tab"));
    // The new body must take over the running opacity; starting at 0 or at 1 would show as a
    // flicker.
    EXPECT_DOUBLE_EQ(bodyOpacity(), halfway) << "the body drawn anew stands where the fade was";
    // 200 ms is the full duration, so this finishes both animations, and the body's opacity effect
    // must be removed, not merely left at 1.
    runTo(tabs, "selection", 200);
    runTo(view, "tab", 200);
    EXPECT_EQ(tabs.pillRaise(handoff), 1);
    EXPECT_EQ(tabs.pillRaise(0), 0);
    EXPECT_EQ(view.body()->graphicsEffect(), nullptr) << "at the end the body is drawn plainly";
    EXPECT_TRUE(tabs.pillButton(handoff)->isChecked());

    motionSetting.set(true);
    // With less motion the end state must hold straight after the select, with no animation to
    // move forward.
    view.select(PacketTab::part(PacketPart::proposal));
    EXPECT_FALSE(motion::running(&tabs, "selection"));
    EXPECT_FALSE(motion::running(&view, "tab"));
    EXPECT_EQ(tabs.pillRaise(0), 1);
    EXPECT_EQ(tabs.pillRaise(handoff), 0);
    EXPECT_EQ(bodyOpacity(), 1.0);
}

TEST_F(PacketReaderViewTest, ProgressComesFromThePacketElseItsTasksFile)
{
    struct Case {
        qint64 total;
        qint64 done;
        const char* text;
    };
    // The noun follows the total, not the done count: 1 gives "task", while 3 and 0 give "tasks".
    for (const Case& c : {Case{1, 0, "0 of 1 task"}, Case{3, 1, "1 of 3 tasks"}, Case{0, 0, "0 of 0 tasks"}})
        EXPECT_EQ(taskProgressText(c.total, c.done), c.text);

    PacketDocument counted = packet(PacketState::building, {file("tasks.md", "- [x] a\n- [ ] b\n- [ ] c\n")});
    // A recorded total of 0 counts as no progress, so the tasks file is used: three items, one
    // ticked.
    counted.packet.progress = PacketProgress{0, 0};
    EXPECT_EQ(text(reader(counted), "packet-progress-text"), "1 of 3 tasks");
    // With neither progress nor a tasks file the whole progress widget is left out, so no "0 of 0
    // tasks" is shown.
    EXPECT_EQ(reader(packet(PacketState::building)).findChild<QWidget*>(QStringLiteral("packet-progress")), nullptr);
}

TEST_F(PacketReaderViewTest, EditDesignIsOfferedOnlyWithAnActionAndNeverWhenArchived)
{
    const auto editButton = [](QWidget& view) { return view.findChild<QPushButton*>(QStringLiteral("packet-edit-design")); };
    EXPECT_EQ(editButton(reader(packet(PacketState::handedOff))), nullptr);
    int edits = 0;
    // The button belongs to this view and is clicked before the next call to reader destroys it.
    QPushButton* edit = editButton(reader(packet(PacketState::handedOff), [&] { ++edits; }));
    ASSERT_TRUE(edit);
    edit->click();
    EXPECT_EQ(edits, 1);
    // The action is given here too, so it is the archived state alone that takes the button away.
    EXPECT_EQ(editButton(reader(packet(PacketState::archived), [&] { ++edits; })), nullptr);
}

TEST_F(PacketReaderViewTest, TheHandOffShowsStartCommandsUntilABuildHasSomethingToShow)
{
    // Handed off with nothing linked yet: the start instructions stand open and there is no
    // pull-request section.
    PacketReaderView& fresh = reader(packet(PacketState::handedOff));
    fresh.select(PacketTab::handoff());
    EXPECT_TRUE(fresh.findChild<QWidget*>(QStringLiteral("packet-start-instructions")));
    EXPECT_EQ(fresh.pullRequests(), nullptr);
    auto* claude = fresh.findChild<PacketCommandRow*>(QStringLiteral("packet-command-claude"));
    auto* codex = fresh.findChild<PacketCommandRow*>(QStringLiteral("packet-command-codex"));
    ASSERT_TRUE(claude && codex);
    // The two agents take different prefixes, a slash with a colon and a dollar sign with a
    // hyphen, before the same packet name.
    EXPECT_EQ(claude->command(), "/keldra:apply threads drafts");
    EXPECT_EQ(codex->command(), "$keldra-apply threads drafts");
    EXPECT_TRUE(text(fresh, "packet-start-intro").startsWith("Run this in a coding session"));

    PacketDocument linked = packet(PacketState::handedOff);
    // The state is unchanged; one linked pull request is enough to bring the section and fold the
    // start commands away.
    linked.packet.pullRequests = std::vector{pullRequest(42, false)};
    linked.packet.format = QStringLiteral("openspec/1");
    // Replaces the first view, so fresh and both of its command rows can't be used from here on.
    PacketReaderView& building = reader(linked);
    building.select(PacketTab::handoff());
    ASSERT_TRUE(building.pullRequests());
    EXPECT_EQ(building.findChild<QWidget*>(QStringLiteral("packet-build-rows")), nullptr);
    EXPECT_EQ(building.findChild<QWidget*>(QStringLiteral("packet-start-instructions")), nullptr);
    // The fold reads as a button that is collapsed or expanded, never as a check box.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "folded");
        // Asked for anew on each pass, so the state read is that of the button as it stands then.
        QAccessibleInterface* fold =
            QAccessible::queryAccessibleInterface(building.findChild<QAbstractButton*>(QStringLiteral("packet-start-fold")));
        ASSERT_TRUE(fold);
        EXPECT_EQ(fold->role(), QAccessible::Button);
        EXPECT_EQ(fold->text(QAccessible::Name), QStringLiteral("How to start a build"));
        EXPECT_TRUE(fold->state().expandable);
        EXPECT_EQ(fold->state().expanded, open);
        EXPECT_EQ(fold->state().collapsed, !open);
        EXPECT_FALSE(fold->state().checkable);
        // The folded pass presses the button the way assistive technology would, which sets up the
        // open pass. The passes therefore have to run in this order.
        if (!open) {
            fold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            ASSERT_TRUE(test::waitUntil([&] { return building.showsCommands(); }));
        }
    }
    // The commands are open by now, and the intro tells of the import because the format was set
    // above.
    EXPECT_TRUE(text(building, "packet-start-intro").startsWith("Imported from the repository's OpenSpec change."));
}

TEST_F(PacketReaderViewTest, ABuiltPacketAlwaysShowsItsPullRequestsAndSessions)
{
    PacketDocument built = packet(PacketState::done);
    // No branch is set, so the row has to say so in words.
    PacketBuildSession session;
    session.id = QStringLiteral("s1");
    session.lastActiveAt = QStringLiteral("2025-01-08T16:40:00.000Z");
    built.packet.sessions = std::vector{session};
    PacketReaderView& view = reader(built);
    view.select(PacketTab::handoff());
    // The packet has no pull requests at all: being done is enough for the section, which then
    // shows its empty sentence.
    ASSERT_TRUE(view.pullRequests());
    EXPECT_EQ(text(*view.pullRequests(), "packet-pr-empty"), "No pull requests linked yet.");
    // The text check above would also pass for a hidden label. isVisibleTo asks only about widgets
    // below the view, so it doesn't depend on the window.
    EXPECT_TRUE(view.pullRequests()->findChild<QLabel*>(QStringLiteral("packet-pr-empty"))->isVisibleTo(&view));
    EXPECT_EQ(text(view, "packet-build-branch"), "No branch reported");
}

// In a pane narrower than the packet's name, its tabs and its commands: the name gives up its middle,
// a command keeps to two lines, the tabs keep their titles and scroll sideways with no bar, and
// the state's words sit padded 10 by 4 on their capsule.
TEST_F(PacketReaderViewTest, ANarrowPaneKeepsTheHeaderTabsAndCommandsInTheirPlaces)
{
    // All four files have content, so with the hand-off there are five tabs, more than fit in 320
    // pixels.
    PacketDocument document = packet(PacketState::handedOff,
                                     {file("proposal.md", "Why."), file("design.md", "How."), file("requirements.md", "What."),
                                      file("tasks.md", "- [ ] T-1 Do")});
    const QString name = QStringLiteral("2026-12-checkout-rework-phase-two-of-the-threads-drafts");
    document.packet.name = name;
    PacketReaderView& view = reader(document);
    view.resize(320, 900);
    view.select(PacketTab::handoff());
    // The sizes and positions below are those at rest, so the motion is ended first and pending
    // layout is then processed.
    test::endAnimations(view);
    QApplication::processEvents();

    auto* shownName = view.findChild<QLabel*>(QStringLiteral("packet-name"));
    auto* command = view.findChild<QLabel*>(QStringLiteral("packet-command-text"));
    auto* tabScroll = view.findChild<QScrollArea*>(QStringLiteral("packet-tab-scroll"));
    auto* tabs = view.findChild<MacPillTabBarBase*>(QStringLiteral("packet-tabs"));
    auto* state = view.findChild<QLabel*>(QStringLiteral("packet-state"));
    ASSERT_TRUE(shownName && command && tabs && state);
    // Height in units of line spacing. A single line comes out a little over 1 at most, so "under
    // 2" means one line and "under 3" means two, with room for rounding.
    const auto lines = [](QLabel& label) { return double(label.height()) / QFontMetricsF(label.font()).lineSpacing(); };
    // The state's label sits inside the capsule, so its parent is the widget whose size is
    // compared.
    const QWidget* pill = state->parentWidget();
    struct Look {
        const char* what;
        bool holds;
    };
    // Each fact is worked out first and then reported by name, so one run lists every one that
    // fails. For the capsule, words of 60 by 16 need a pill of 80 by 24: 10 at each side and 4
    // above and below.
    const Look looks[] = {
        {"the name ends as it ends", shownName->text().endsWith(QStringLiteral("drafts"))},
        {"the name starts as it starts", shownName->text().startsWith(QStringLiteral("2026"))},
        {"the name gives up its middle", shownName->text().contains(QChar(0x2026)) && shownName->text() != name},
        {"the name keeps to one line", lines(*shownName) < 2},
        {"the command keeps to two lines", command->text().count(u'\n') == 1 && lines(*command) < 3},
        {"the command is cut with an ellipsis", command->text().endsWith(QChar(0x2026))},
        {"the tabs scroll", tabScroll && tabScroll->horizontalScrollBar()->maximum() > 0},
        {"with no bar", tabScroll && tabScroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                            && tabScroll->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff},
        {"the tabs keep their titles", !tabs->isCompact() && tabs->width() == tabs->labelledWidth()},
        {"the whole bar is as tall as the row", tabScroll && tabScroll->height() == tabs->height()},
        {"the state's words sit 10 in and 4 down", state->pos() == QPoint(10, 4)},
        {"the capsule is the words padded 10 by 4", pill->size() == state->size() + QSize(20, 8)},
    };
    for (const Look& look : looks)
        EXPECT_TRUE(look.holds) << look.what;
}

TEST_F(PacketReaderViewTest, CopyPutsTheCommandOnTheClipboard)
{
    PacketCommandRow row(PacketAgent::codex, QStringLiteral("$keldra-apply drafts"));
    row.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "$keldra-apply drafts");
    EXPECT_TRUE(row.isCopied());
    EXPECT_EQ(row.copyButton()->text(), "Copied");
    // The spoken name stays the same while the visible text changes to "Copied".
    EXPECT_EQ(row.copyButton()->accessibleName(), "Copy the Codex command");
}

// A cut command is not one that runs: copying from the label gives the whole of it, as Copy does.
TEST_F(PacketReaderViewTest, CopyingFromTheCommandTextGivesTheWholeCommand)
{
    // 14 characters and 30 times 22 make 674, far more than two lines hold in a row 260 wide, so
    // this command is sure to be cut.
    const QString longCommand = QStringLiteral("/keldra:apply ") + QStringLiteral("checkout rework phase ").repeated(30);
    // A selection length of -1 stands for all the text shown. Any part of a cut command copies the
    // whole command.
    const struct {
        QString command;
        int selectionLength;
        QString copied;
    } cases[] = {
        {longCommand, 4, longCommand},
        {longCommand, -1, longCommand},
        // A command shown whole copies what is selected of it.
        {QStringLiteral("$keldra-apply drafts"), 4, QStringLiteral("$kel")},
    };
    for (const auto& row : cases) {
        PacketCommandRow commandRow(PacketAgent::claude, row.command);
        commandRow.resize(260, 200);
        commandRow.show();
        auto* text = commandRow.findChild<QLabel*>(QStringLiteral("packet-command-text"));
        ASSERT_NE(text, nullptr);
        // The label gets its real width from the layout, and the cut depends on that width, so the
        // text can't be judged before this.
        ASSERT_TRUE(waitUntil([&] { return text->width() > 0 && text->width() < 260; }));
        QApplication::processEvents();
        const bool cut = row.command == longCommand;
        // Confirms the premise of each row: the long command is shown cut and the short one whole.
        ASSERT_EQ(text->text().endsWith(QChar(0x2026)), cut) << text->text().toStdString();
        // The first two rows expect the same text, so without this the second could pass on what
        // the first had copied.
        QApplication::clipboard()->clear();
        text->setFocus();
        text->setSelection(0, row.selectionLength < 0 ? int(text->text().size()) : row.selectionLength);
        ASSERT_TRUE(text->hasSelectedText());
        // Goes to the label itself, so this tests the label's own copying and not the Copy button.
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), row.copied.toStdString()) << row.selectionLength;
    }
}

// The tab row has no scroll bar: in a narrow pane the tab shown selected is scrolled into view,
// whether the packet opens on it or the user chooses it.
TEST_F(PacketReaderViewTest, TheSelectedTabScrollsIntoViewInANarrowPane)
{
    PacketReaderView& view = reader(packet(PacketState::handedOff,
                                           {file("proposal.md", "Why."), file("design.md", "How."),
                                            file("requirements.md", "What."), file("tasks.md", "- [ ] T-1 Do")}));
    // Narrowed after it was shown, so the tab it opened on has to be brought into view again at
    // the new width.
    view.resize(200, 600);
    auto* tabScroll = view.findChild<QScrollArea*>(QStringLiteral("packet-tab-scroll"));
    ASSERT_NE(tabScroll, nullptr);
    // Puts the selected pill in the viewport's coordinates and asks for all of it to be inside; a
    // pill cut at the edge fails. With no tab selected the answer is no.
    const auto shown = [&] {
        MacPillTabBarBase* tabs = view.tabBar();
        if (!tabs->selectedIndex())
            return false;
        const QAbstractButton* pill = tabs->pillButton(*tabs->selectedIndex());
        const QRect placed(pill->mapTo(tabScroll->viewport(), QPoint()), pill->size());
        return tabScroll->viewport()->rect().contains(placed);
    };
    // If the tabs all fitted, each would be in view without any scrolling and the checks below
    // would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return tabScroll->horizontalScrollBar()->maximum() > 0; }));
    // Nothing has been selected, so this is the design tab that a handed-off packet opens on.
    EXPECT_TRUE(waitUntil(shown, std::chrono::seconds(3))) << "the opening tab";
    // Last, first, then last again, so the row has to scroll in both directions.
    for (const PacketTab& tab : {PacketTab::handoff(), PacketTab::part(PacketPart::proposal), PacketTab::handoff()}) {
        view.select(tab);
        test::endAnimations(view);
        EXPECT_TRUE(waitUntil(shown, std::chrono::seconds(3))) << packetTabTitle(tab).toStdString();
    }
}

TEST_F(PacketReaderViewTest, TheReadersTabsInLightAndDark)
{
    PacketDocument document = packet(PacketState::handedOff,
                                     {file("proposal.md", "## Why\n\nDrafts get lost."),
                                      file("design.md", "## Context\n\nThreads hold messages.\n\n## Decisions\n\n1. Keep them.")});
    // Gives the hand-off a pull-request row to draw, and makes its start commands fold, which is
    // why they are opened by hand below.
    document.packet.pullRequests = std::vector{pullRequest(42, false)};
    PacketReaderView& view = reader(document);
    QApplication::processEvents();
    const test::LightAndDark design = test::screenshotsLightAndDark(view, QStringLiteral("packet-reader-design"));
    EXPECT_TRUE(test::drawnInLightAndDark(design));
    for (const char* name : {"packet-tabs", "packet-part-text"})
        EXPECT_TRUE(test::shownInLightAndDark(design, view, view.findChild<QWidget*>(QString::fromLatin1(name))));
    // The reader's tabs are titled larger than the shared bar's: 14 points, padded 8 above and below.
    const auto* tabs = view.findChild<MacPillTabBarBase*>(QStringLiteral("packet-tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->metrics().titleSize, 14);
    const qreal titleHeight = std::max<qreal>(QFontMetricsF(Fonts::system(14, QFont::Medium)).height(), 12);
    // The taller of the font's height and 12, plus 8 above and below, rounded up. A font 17.2 high
    // gives 33.2, so a pill of 34.
    EXPECT_EQ(tabs->pillButton(0)->height(), int(std::ceil(titleHeight + 2 * 8)));

    view.select(PacketTab::handoff());
    view.setShowsCommands(true);
    // The picture is of the tab once it has eased in.
    test::endAnimations(view);
    QApplication::processEvents();
    const test::LightAndDark handoff = test::screenshotsLightAndDark(view, QStringLiteral("packet-reader-handoff"));
    EXPECT_TRUE(test::drawnInLightAndDark(handoff));
    EXPECT_TRUE(test::shownInLightAndDark(handoff, view, view.pullRequests()));
    // Both pictures could be well drawn and still show the same tab; this rules that out.
    EXPECT_TRUE(handoff.light != design.light) << "the hand-off tab replaced the design";
}

// An edit the test ends by releasing its gate, counting the calls.
struct GatedEdit {
    // Counts edits as they start, not as they end, so a second one shows while the first is held.
    int calls = 0;
    // Read only after the gate opens, so a test may set it while the edit runs. A sentence here is
    // a refusal, which the section shows as its problem.
    std::optional<QString> answer;
    std::shared_ptr<QTimer> gate = std::make_shared<QTimer>();

    // The returned function keeps a pointer to this object, which must outlive the section that
    // calls it. The tests declare it first, so it is destroyed last.
    PacketPullRequestsSection::Edit edit()
    {
        gate->setSingleShot(true);
        return [this](PacketPullRequestAction, QString) { return run(); };
    }

    QCoro::Task<std::optional<QString>> run()
    {
        ++calls;
        // A copy in the coroutine's own frame, so the timer lives as long as something waits on
        // it.
        std::shared_ptr<QTimer> held = gate;
        co_await sandcell::NextTimeout(held.get());
        co_return answer;
    }
};

TEST(PacketPullRequestsSectionTest, WithoutAnEditActionTheSectionOnlyReads)
{
    test::TestClock clock;
    // The edit action is empty, and the unconfirmed pull request would otherwise offer both
    // Confirm and Remove.
    PacketPullRequestsSection section({pullRequest(42, false)}, {}, nullptr, clock);
    for (const char* name : {"packet-pr-add", "packet-pr-confirm-42", "packet-pr-remove-42"})
        EXPECT_EQ(section.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    PacketPullRequestsSection empty({}, {}, nullptr, clock);
    EXPECT_EQ(text(empty, "packet-pr-empty"), "No pull requests linked yet.");
}

TEST(PacketPullRequestsSectionTest, RowsOfferConfirmOnlyUntilConfirmedAndLinkOnlyWebAddresses)
{
    test::TestClock clock;
    GatedEdit edit;
    // One unconfirmed, one confirmed, and one unconfirmed whose address is a local file.
    PacketPullRequestsSection section({pullRequest(42, false), pullRequest(7, true), pullRequest(9, false, "file:///etc/passwd")},
                                      edit.edit(), nullptr, clock);
    EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("packet-pr-confirm-42")));
    EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("packet-pr-remove-42")));
    EXPECT_EQ(section.findChild<QWidget*>(QStringLiteral("packet-pr-confirm-7")), nullptr);
    EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("packet-pr-link-42")));
    // Only the link is held back for an address that is not on the web; the row itself remains.
    EXPECT_EQ(section.findChild<QWidget*>(QStringLiteral("packet-pr-link-9")), nullptr);
    // Two, as many as there are unconfirmed rows, although all three pull requests carry a reason.
    EXPECT_EQ(section.findChildren<QLabel*>(QStringLiteral("packet-pr-reason")).size(), 2);
}

TEST(PacketPullRequestsSectionTest, ReturnWhileAnAddRunsSendsNothingMore)
{
    test::TestClock clock;
    GatedEdit edit;
    PacketPullRequestsSection section({}, edit.edit(), nullptr, clock);
    section.toggleAdding();
    EXPECT_FALSE(section.findChild<QLabel*>(QStringLiteral("packet-pr-empty"))->isVisible());
    // Spaces alone count as no link, so the button stays disabled.
    section.urlField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(section.findChild<QPushButton*>(QStringLiteral("packet-pr-link"))->isEnabled());
    section.urlField()->setText(QStringLiteral("  https://github.com/o/r/pull/42  "));
    // The first Return starts the edit, which runs to its closed gate and leaves the section busy.
    // The second comes while it is held and must not send the link twice.
    QTest::keyClick(section.urlField(), Qt::Key_Return);
    QTest::keyClick(section.urlField(), Qt::Key_Return);
    EXPECT_EQ(edit.calls, 1);
    // The busy value is the link without the spaces typed around it, while the field below keeps
    // them.
    EXPECT_EQ(section.busy(), std::optional<QString>(QStringLiteral("https://github.com/o/r/pull/42")));
    edit.answer = QStringLiteral("That is not a GitHub pull request link.");
    // The answer is set before this, because the coroutine returns whatever it finds there on
    // resuming.
    edit.gate->start(0);
    ASSERT_TRUE(waitUntil([&] { return !section.busy(); }));
    // A refused link keeps the form open with what was typed.
    EXPECT_TRUE(section.isAdding());
    EXPECT_EQ(section.urlField()->text(), "  https://github.com/o/r/pull/42  ");
    EXPECT_EQ(text(section, "packet-pr-problem"), "That is not a GitHub pull request link.");
}

TEST(PacketPullRequestsSectionTest, ATitleKeepsToOneLineAndTheStateSitsOnACapsule)
{
    test::TestClock clock;
    PacketPullRequest long_ = pullRequest(42, true);
    // Far longer than a section 260 wide can show on one line, so it has to be cut.
    long_.title = QStringLiteral("Keep every draft of a thread while the sync catches up with the server again");
    PacketPullRequestsSection section({long_}, {}, nullptr, clock);
    section.resize(260, 400);
    section.show();
    // The title is cut to its laid-out width, so the window must be up before the text is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    auto* title = section.findChild<QLabel*>(QStringLiteral("packet-pr-title-text"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    // The label shows a shortened title, so the full one is kept here for screen readers.
    EXPECT_EQ(title->accessibleName(), *long_.title);

    auto* badge = section.findChild<QLabel*>(QStringLiteral("packet-pr-state"));
    ASSERT_TRUE(badge);
    auto* capsule = qobject_cast<QWidget*>(badge->parent());
    ASSERT_TRUE(capsule);
    EXPECT_EQ(capsule->objectName(), "packet-pr-state-capsule");
    // Filled transparent first, so any alpha found later was painted by the capsule or its
    // children.
    QImage drawn(capsule->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // DrawChildren without the window background flag, since a filled background would cover the
    // corner that has to stay open.
    capsule->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor corner = drawn.pixelColor(0, 0);
    // Same column as the corner but half the height down, where a round end touches the edge. A
    // square badge would paint both pixels, and one inset from the edge neither.
    const QColor middle = drawn.pixelColor(0, drawn.height() / 2);
    EXPECT_EQ(corner.alpha(), 0) << "a capsule's corner is open";
    EXPECT_GT(middle.alpha(), 0) << "its round end reaches the left edge halfway down";
}

TEST(PacketPullRequestsSectionTest, StatesHaveTheirOwnColoursAndOthersAreMuted)
{
    EXPECT_NE(pullRequestStateColor(QStringLiteral("open")), pullRequestStateColor(QStringLiteral("merged")));
    EXPECT_NE(pullRequestStateColor(QStringLiteral("merged")), pullRequestStateColor(QStringLiteral("closed")));
    // The match is exact in case: "Open" is an unknown state and gets the same colour as "draft",
    // which has none of its own.
    EXPECT_EQ(pullRequestStateColor(QStringLiteral("draft")), pullRequestStateColor(QStringLiteral("Open")));
    EXPECT_NE(pullRequestStateColor(QStringLiteral("draft")), pullRequestStateColor(QStringLiteral("open")));
}

} // namespace packet_reader_view_test
} // namespace keldra
