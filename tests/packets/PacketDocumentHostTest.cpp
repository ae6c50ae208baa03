// The packet document host over fakes: its load starts the folder's auto-push, its header tells
// the last push, and its refresh pushes while auto-push is on.

#include "packets/views/PacketDocumentHost.h"

#include "api/catalog/PacketEndpoints.h"
#include "core/Defaults.h"
#include "devserver/PacketRoutes.h"

#include "packets/APIPacketFetcher.h"
#include "packets/PacketAutoPush.h"
#include "packets/PacketDocumentModel.h"
#include "packets/PacketReaderModel.h"
#include "packets/PacketFetching.h"
#include "packets/editing/PacketSectionsView.h"
#include "packets/views/PacketHandoffStart.h"
#include "packets/views/PacketPullRequestSearchBar.h"
#include "packets/views/PacketDocumentView.h"
#include "packets/views/PacketTasksView.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "ui/LineLimitedLabel.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QCoroTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace keldra {
namespace packet_document_host_test {

using test::waitUntil;

class CountingFetcher : public PacketFetching {
public:
    // Never suspends, so a read is complete as soon as it is called, and `reads` counts finished
    // reads.
    QCoro::Task<std::optional<PacketDocument>> packet(QString) override
    {
        ++reads;
        // A copy: a member named in co_return is moved from by this compiler.
        std::optional<PacketDocument> answer = document;
        co_return answer;
    }
    // Tests change this between reads to play the part of the backend; the host sees a change at
    // its next read.
    PacketDocument document;
    int reads = 0;
};

class CountingPusher : public PacketPushing {
public:
    // Unlike a real push it finishes at once. The answer is read anew each time, so a test sets
    // the next outcome before it clicks.
    QCoro::Task<PacketPushOutcome> push(QString) override
    {
        ++pushes;
        PacketPushOutcome outcome = answer;
        co_return outcome;
    }
    int pushes = 0;
    PacketPushOutcome answer{PacketPushOutcome::Synced{}};
};

// Links one more pull request to the packet each search.
class LinkingSearcher : public PacketPullRequestSearching {
public:
    // Holds a plain reference, so the fetcher has to outlive the searcher. The fixture declares
    // the fetcher first for that reason.
    explicit LinkingSearcher(CountingFetcher& fetcher) : fetcher_(fetcher) {}
    QCoro::Task<PacketPullRequestSearchOutcome> search(QString, PacketPullRequestSearch mode) override
    {
        // Recorded before the early return, so refreshes are in the list too.
        modes.push_back(mode);
        // The hand-off's own refreshes link nothing.
        if (mode == PacketPullRequestSearch::refresh)
            co_return PacketPullRequestSearchOutcome{PacketPullRequestSearchOutcome::Done{0}};
        auto& list = fetcher_.document.packet.pullRequests;
        // A packet may have no list at all. This turns a missing one into an empty one and keeps
        // an existing one, so the pushes below have something to add to.
        list = list.value_or(std::vector<PacketPullRequest>{});
        for (int i = 0; i < linked; ++i)
            list->push_back(PacketPullRequest{});
        // Reports what was linked, while the host works out its own `added` from the packet. The
        // two can differ, and a test below relies on it.
        co_return PacketPullRequestSearchOutcome{PacketPullRequestSearchOutcome::Done{linked}};
    }
    int linked = 2;
    std::vector<PacketPullRequestSearch> modes;

private:
    CountingFetcher& fetcher_;
};

class PacketDocumentHostTest : public ::testing::Test {
protected:
    PacketDocumentHostTest()
    {
        fetcher->document.packet.id = QStringLiteral("p1");
        fetcher->document.packet.name = QStringLiteral("threads-drafts");
        fetcher->document.packet.state = PacketState::building;
        // One task done and one open, in the Markdown form the tasks file uses.
        fetcher->document.files = {PacketFile{"tasks.md", "- [x] T-1 Keep\n- [ ] T-2 List\n", "h", "keldra"}};
    }

    // Builds, shows and loads the host. Changes to the fetcher's document that the first read
    // should see have to be made before this call.
    PacketDocumentHost& open(bool withPusher)
    {
        PacketDocumentHost::Services services;
        services.fetcher = fetcher;
        // Without a pusher the host can read but not send, which is the whole difference between
        // the two kinds of test here.
        services.pusher = withPusher ? pusher : nullptr;
        services.searcher = searcher;
        host = std::make_unique<PacketDocumentHost>(QStringLiteral("asset"), QStringLiteral("r1"), new QLabel("classic"),
                                                    std::move(services), clock);
        // Set before the host is shown and waited for: loading starts the auto-push, which asks
        // this lookup for a folder and stays off when it gets none.
        host->autoPush().setFindCopy([this](const QString& id) {
            return std::optional(LocalPacketCopy{id, folder.path(), id, false});
        });
        host->resize(900, 640);
        host->show();
        // An EXPECT, because the function returns a value and gtest's ASSERT macros work only in
        // functions returning void.
        EXPECT_TRUE(waitUntil([&] { return host->documentView() != nullptr; }));
        return *host;
    }

    // Looked up at each use and not kept, so a header that is drawn again can't leave the test
    // with a dead pointer.
    QAbstractButton* refreshButton() const
    {
        return host->findChild<QAbstractButton*>(QStringLiteral("packet-refresh"));
    }

    LineLimitedLabel* status() const { return host->findChild<LineLimitedLabel*>(QStringLiteral("packet-sync-status")); }

    QTemporaryDir folder;
    test::TestClock clock;
    std::shared_ptr<CountingFetcher> fetcher = std::make_shared<CountingFetcher>();
    std::shared_ptr<CountingPusher> pusher = std::make_shared<CountingPusher>();
    std::shared_ptr<LinkingSearcher> searcher = std::make_shared<LinkingSearcher>(*fetcher);
    std::unique_ptr<PacketDocumentHost> host;
};

TEST_F(PacketDocumentHostTest, WithAutoPushOnTheRefreshPushesAndThePacketIsReadAfterEachPush)
{
    // Stamped with the test clock the host also uses, so the age is zero and the text reads "just
    // now".
    pusher->answer = PacketPushOutcome{PacketPushOutcome::Synced{clock.now()}};
    PacketDocumentHost& shown = open(true);
    // The load is the first read; the push it starts brings the second.
    ASSERT_TRUE(waitUntil([&] { return pusher->pushes == 1 && fetcher->reads == 2; }));
    ASSERT_TRUE(status());
    ASSERT_TRUE(waitUntil([&] { return status()->isVisibleTo(&shown); }));
    EXPECT_EQ(status()->fullText(), "Synced from this computer just now");
    ASSERT_TRUE(refreshButton());
    EXPECT_EQ(refreshButton()->toolTip(), "Send this computer's changes and read the packet again");
    EXPECT_EQ(refreshButton()->accessibleName(), refreshButton()->toolTip());

    refreshButton()->click();
    // One click adds one push and one read. The refresh doesn't read on its own account as well,
    // or the count would pass 3.
    ASSERT_TRUE(waitUntil([&] { return pusher->pushes == 2 && fetcher->reads == 3; }));

    pusher->answer = PacketPushOutcome{PacketPushOutcome::NotSignedIn{}};
    refreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return status() && status()->fullText() == "Sign the keldra CLI in to sync"; }));
    QApplication::processEvents();
    test::screenshotsLightAndDark(shown, QStringLiteral("packet-document-sync-status"));

    // A long failure in a narrow pane stays on its one line and ends in an ellipsis.
    pusher->answer = PacketPushOutcome{PacketPushOutcome::Failed{QString(QStringLiteral("disk full ")).repeated(12)}};
    // The failure repeats ten characters twelve times, 120 in all, which can't fit on one line of
    // a pane this narrow.
    shown.resize(480, 640);
    refreshButton()->click();
    // fullText() keeps the whole sentence, while text() is the shortened form on screen. Waiting
    // on the latter could miss words already cut off.
    ASSERT_TRUE(waitUntil([&] { return status()->fullText().contains(QStringLiteral("disk full")); }));
    QApplication::processEvents();
    EXPECT_TRUE(status()->text().endsWith(u'\u2026')) << qPrintable(status()->text());
    EXPECT_FALSE(status()->text().contains(u'\n'));
    // Measured in the label's own font against the room inside its margins, so an ellipsis that
    // still overflowed would be caught.
    EXPECT_LE(status()->fontMetrics().horizontalAdvance(status()->text()), status()->contentsRect().width());

    shown.hide();
    EXPECT_FALSE(shown.autoPush().isOn()) << "off once the document leaves the screen";
}

TEST_F(PacketDocumentHostTest, WithoutAPusherTheRefreshOnlyReadsAndNoStatusShows)
{
    // A structure with an empty task list is enough for the tasks part to be drawn as a checklist.
    PacketFileStructure tasks;
    tasks.path = QStringLiteral("tasks.md");
    tasks.tasks = std::vector<PacketTaskItem>{};
    fetcher->document.structure = std::vector{tasks};
    PacketDocumentHost& shown = open(false);
    shown.documentView()->select(PacketTab::part(PacketPart::tasks));
    EXPECT_TRUE(shown.findChild<PacketTasksView*>()) << "the tasks part is its checklist";
    // Stays at one: a second read would follow a push, and here there is none.
    ASSERT_TRUE(waitUntil([&] { return fetcher->reads == 1; }));
    // The folder lookup does give a copy, so it is the missing pusher that keeps auto-push off.
    EXPECT_FALSE(shown.autoPush().isOn());
    ASSERT_TRUE(refreshButton());
    EXPECT_EQ(refreshButton()->toolTip(), "Read the packet again");
    EXPECT_FALSE(status()->isVisibleTo(&shown));
    refreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return fetcher->reads == 2; }));
    EXPECT_EQ(pusher->pushes, 0);
}

TEST_F(PacketDocumentHostTest, ASearchTellsHowManyPullRequestsThePacketGained)
{
    PacketDocumentHost& shown = open(false);
    // The packet starts with no list. The search links two, and reading the packet again shows a
    // gain of two.
    const PacketPullRequestSearchResult first = test::runTask(shown.searchPullRequests(PacketPullRequestSearch::find));
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.outcome, (PacketPullRequestSearchOutcome{PacketPullRequestSearchOutcome::Done{2}}));
    // Emptied behind the host's back. The next search links two again, which brings the list back
    // to the length the host already knew, so nothing was gained although two were linked.
    fetcher->document.packet.pullRequests->clear();
    const PacketPullRequestSearchResult fewer = test::runTask(shown.searchPullRequests(PacketPullRequestSearch::find));
    EXPECT_EQ(fewer.added, 0) << "never below nothing";
}

TEST_F(PacketDocumentHostTest, TheSearchBarTellsWhatAFindLinkedAndOffersCodexOnlyAfterAnEmptyFind)
{
    // The packet already has one pull request, so the bar must tell what a search added and not
    // how many there are.
    PacketPullRequest merged;
    merged.state = QStringLiteral("merged");
    fetcher->document.packet.pullRequests = std::vector{merged};
    PacketDocumentHost& shown = open(false);
    shown.documentView()->select(PacketTab::handoff());
    auto* bar = shown.findChild<PacketPullRequestSearchBar*>();
    ASSERT_TRUE(bar);
    // Before a find has come back empty there is no reason to offer Codex.
    EXPECT_FALSE(bar->suggestButton()->isVisibleTo(bar));
    bar->findButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !bar->running(); }));
    EXPECT_EQ(bar->message(), "Linked 2 by their branch or commit.");
    EXPECT_FALSE(bar->offersCodex());

    // From here a find succeeds but adds nothing, the one result that brings up the offer.
    searcher->linked = 0;
    bar->start(PacketPullRequestSearch::find);
    ASSERT_TRUE(waitUntil([&] { return !bar->running(); }));
    EXPECT_EQ(bar->message(), "No new pull request found by its branches or commit.");
    EXPECT_TRUE(bar->suggestButton()->isVisibleTo(bar));
    QApplication::processEvents();
    test::screenshotsLightAndDark(shown, QStringLiteral("packet-document-handoff-search"));

    searcher->linked = 1;
    // A suggestion is worded as something to confirm, unlike a find, whose links are told as done.
    bar->start(PacketPullRequestSearch::suggest);
    ASSERT_TRUE(waitUntil([&] { return !bar->running(); }));
    EXPECT_EQ(bar->message(), "Codex suggested 1. Confirm the right ones.");
    EXPECT_TRUE(bar->offersCodex()) << "a suggestion leaves the offer";
}

TEST(PacketPullRequestSearchBarTest, AFailedSearchShowsItsSentenceAndKeepsTheOffer)
{
    using Result = PacketPullRequestSearchResult;
    const Result failed{PacketPullRequestSearchOutcome::failed("The search took too long"), 0};
    const Result none{{PacketPullRequestSearchOutcome::Done{0}}, 0};
    // Five linked but one gained: the sentence counts the gain, and with one it says "its" where
    // two said "their".
    const Result one{{PacketPullRequestSearchOutcome::Done{5}}, 1};
    EXPECT_EQ(PacketPullRequestSearchBar::message(PacketPullRequestSearch::find, failed), "The search took too long");
    EXPECT_EQ(PacketPullRequestSearchBar::message(PacketPullRequestSearch::find, one), "Linked 1 by its branch or commit.");
    EXPECT_EQ(PacketPullRequestSearchBar::message(PacketPullRequestSearch::suggest, none),
              "Codex found nothing that clearly matches.");

    // One answer for each search, in order: first an empty find, then a failed one. They and the
    // counter are declared before the bar, so they outlive the callback that refers to them.
    std::vector<Result> answers{none, failed};
    int releases = 0;
    PacketPullRequestSearchBar bar([&](PacketPullRequestSearch) -> QCoro::Task<Result> {
        // Polled: awaiting a timer's private timeout signal is undefined behaviour to UBSan.
        const int waitingSince = releases;
        while (releases == waitingSince)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        // Copied out before the erase, which would otherwise destroy the answer about to be
        // returned.
        Result next = answers.front();
        answers.erase(answers.begin());
        co_return next;
    });
    for (int i = 0; i < 2; ++i) {
        bar.start(PacketPullRequestSearch::find);
        // start() has run as far as the callback's first wait, so the busy state can be checked
        // without turning the event loop.
        EXPECT_EQ(bar.findButton()->text(), "Finding…");
        EXPECT_FALSE(bar.findButton()->isEnabled());
        // On the second pass this also shows that the first search's sentence is cleared when a
        // new search begins.
        EXPECT_EQ(bar.message(), std::nullopt);
        // Lets go of the search now waiting; the next one reads the raised count and waits for its
        // own turn.
        ++releases;
        ASSERT_TRUE(waitUntil([&] { return !bar.running(); }));
    }
    EXPECT_EQ(bar.message(), "The search took too long");
    // The offer came from the empty first find. The failure says nothing about whether there are
    // matches, so it must not take the offer away.
    EXPECT_TRUE(bar.offersCodex()) << "a failed find keeps the offer";
}

TEST_F(PacketDocumentHostTest, TheStartInstructionsFollowTheChosenAgentAndThePacketsPlace)
{
    fetcher->document.packet.state = PacketState::handedOff;
    fetcher->document.packet.repo = PacketRepo{QStringLiteral("github.com/keldra/threads"), std::nullopt};
    PacketDocumentHost& shown = open(false);
    PacketDocumentView& view = *shown.documentView();
    view.select(PacketTab::handoff());
    // A stored value that names no agent, to show that reading it falls back instead of failing.
    Defaults::shared().setString(PacketHandoffStart::agentKey, QStringLiteral("something else"));
    // The repository lies under the home directory and the packets outside it. This is why the
    // page shows ~/code/threads, and why the commands must add /srv/packets as a directory of its
    // own.
    view.setPlace(QDir::homePath() + "/code/threads",
                    PacketRootInfo{QStringLiteral("/srv/packets"), QStringLiteral("default"), false, std::nullopt});
    auto* start = shown.findChild<PacketHandoffStart*>();
    ASSERT_TRUE(start);
    EXPECT_EQ(PacketHandoffStart::chosenAgent(), PacketAgent::claude) << "anything but codex is Claude Code";
    // Searches for the labels at each call, since choosing another agent replaces the commands.
    const auto commands = [&] {
        std::vector<QString> found;
        for (QLabel* label : shown.findChildren<QLabel*>(QStringLiteral("packet-step-command")))
            found.push_back(label->text());
        return found;
    };
    // Two ways to the same step: typed into a session already running, or as one shell line that
    // changes to the repository and starts Claude there. The second quotes the slash command so
    // the shell passes it on as one argument.
    EXPECT_EQ(commands(), (std::vector<QString>{"/add-dir /srv/packets\n/keldra:apply threads-drafts",
                                                "cd " + QDir::homePath() + "/code/threads && claude --add-dir /srv/packets "
                                                "\"/keldra:apply threads-drafts\""}));
    std::vector<QString> where;
    for (QLabel* label : shown.findChildren<QLabel*>(QStringLiteral("packet-where-line")))
        where.push_back(label->text());
    EXPECT_EQ(where, (std::vector<QString>{"Where things go", "It runs in ~/code/threads.",
                                           "The packet's files are written in /srv/packets, outside your repository."}));
    QApplication::processEvents();
    test::screenshotsLightAndDark(shown, QStringLiteral("packet-document-handoff-start"));

    // Drawn again with the appearance: found afresh.
    start = shown.findChild<PacketHandoffStart*>();
    ASSERT_TRUE(start);
    // Choosing both stores the agent and redraws the steps, so the setting and the first command
    // are checked together.
    start->choose(PacketAgent::codex);
    EXPECT_EQ(Defaults::shared().string(PacketHandoffStart::agentKey), "codex");
    EXPECT_EQ(commands().front(), "$keldra-apply threads-drafts");
    EXPECT_TRUE(shown.findChild<QLabel*>(QStringLiteral("packet-step-note")));
    // The defaults are shared by the whole process, so the Codex choice must not stay behind for
    // other tests.
    Defaults::shared().setString(PacketHandoffStart::agentKey, QStringLiteral("claude"));
}

// A document host over the stand-in's seeded packets, showing the design.
class PacketDocumentOverStandInTest : public ::testing::Test {
protected:
    // Seeded before a host exists, so its first read already finds the packets.
    PacketDocumentOverStandInTest() { backend.server().seedDemoShapes("demo-user"); }

    // Shows a seeded packet at its design part. The services hold a fetcher and no pusher, so
    // edits travel through the sections' own saves and not through auto-push.
    PacketSectionsView& design(const char* assetID)
    {
        PacketDocumentHost::Services services;
        services.fetcher = std::make_shared<APIPacketFetcher>(backend.sharedClient());
        host = std::make_unique<PacketDocumentHost>(QString::fromLatin1(assetID), QStringLiteral("r1"), new QLabel("classic"),
                                                    std::move(services), clock);
        host->resize(900, 640);
        host->show();
        EXPECT_TRUE(waitUntil([&] { return host->documentView() != nullptr; }));
        host->documentView()->select(PacketTab::part(PacketPart::design));
        PacketSectionsView* sections = host->documentView()->sections();
        EXPECT_NE(sections, nullptr);
        return *sections;
    }

    // Gives a reference into the document now shown. It doesn't outlast a reload, so a test that
    // needs an old value copies it first. The packet must have a design.md, as the search result
    // is used directly.
    const PacketFile& shownDesign() const
    {
        const std::vector<PacketFile>& files = host->documentView()->document().files;
        return *std::find_if(files.begin(), files.end(), [](const PacketFile& file) { return file.path == "design.md"; });
    }

    // Declared before the host, which is therefore destroyed first, while the backend and the
    // clock it uses are still there.
    test::TestBackend backend;
    test::TestClock clock;
    std::unique_ptr<PacketDocumentHost> host;
};

TEST_F(PacketDocumentOverStandInTest, TheDesignSavesAndAStaleHashReadsAsAConflict)
{
    PacketSectionsView& sections = design(devserver::handedOffPacketAssetId);
    ASSERT_TRUE(sections.canEdit());
    // A copy, since saving replaces the document this comes from.
    const QString before = shownDesign().content;
    sections.beginEditing({PacketEditorTarget::End{}}, before + QStringLiteral("\n## Risks\n\nNone.\n"));
    sections.save();
    ASSERT_TRUE(waitUntil([&] { return !sections.isEditing(); }));
    // The document shows the saved packet with the same view, which offers what the file still lacks.
    EXPECT_EQ(host->documentView()->sections(), &sections);
    EXPECT_TRUE(shownDesign().content.endsWith(QStringLiteral("None.\n")));
    // The list is present but empty: with Risks added, no heading is missing. An absent list would
    // not compare equal.
    EXPECT_EQ(sections.structure().missingHeadings, std::optional(std::vector<QString>{}));
    // The hash after the first save, which both the draft below and the other writer start from.
    const QString current = shownDesign().contentHash;

    // Another writer changes the file between reading it and saving it.
    sections.beginEditing({PacketEditorTarget::Start{}}, QStringLiteral("Mine."));
    // Writes past the view through the same client. Its hash is current, so the save is accepted
    // and the draft's own hash goes stale.
    PacketEndpoints other(*backend.sharedClient());
    test::runTask(other.saveFile(QString::fromLatin1(devserver::handedOffPacketAssetId), QStringLiteral("design.md"),
                                 QStringLiteral("Theirs."), current));
    sections.save();
    ASSERT_TRUE(waitUntil([&] { return sections.notice().has_value(); }));
    EXPECT_TRUE(sections.isEditing());
    EXPECT_EQ(sections.draft(), "Mine.");
    // What saving would replace is on screen beside the draft, with the same view.
    EXPECT_EQ(shownDesign().content, "Theirs.");
    // The refused save also moved the base to the other writer's version. That is what lets the
    // second save through, now that the user has seen what it replaces.
    EXPECT_EQ(sections.baseHash(), shownDesign().contentHash);
    EXPECT_EQ(host->documentView()->sections(), &sections);
    sections.save();
    ASSERT_TRUE(waitUntil([&] { return !sections.isEditing(); }));
    // The same draft wins at the second attempt, with no need to type it again.
    EXPECT_EQ(shownDesign().content, "Mine.");
}

// Whether an archived packet's file may be edited is the file's own flag; the backend refuses the
// save, and the draft stays with the refusal's words.
TEST_F(PacketDocumentOverStandInTest, AnArchivedPacketsEditableFileOpensAndItsRefusedSaveKeepsTheDraft)
{
    PacketSectionsView& sections = design(devserver::archivedPacketAssetId);
    // The packet's state alone doesn't close the editor; the flag on the file decides, so this has
    // to hold before the refusal can be tested.
    ASSERT_TRUE(sections.structure().editable);
    ASSERT_TRUE(sections.canEdit());
    sections.beginEditing({PacketEditorTarget::Start{}}, QStringLiteral("Mine."));
    sections.save();
    // The notice is the sign that the refusal has come back. Waiting for editing to end would
    // never finish, as the editor stays open.
    ASSERT_TRUE(waitUntil([&] { return sections.notice().has_value(); }));
    EXPECT_EQ(sections.notice(), QStringLiteral("This packet is archived, so it can't be changed."));
    EXPECT_TRUE(sections.isEditing());
    EXPECT_EQ(sections.draft(), "Mine.");

    // A tick is shown at once and undone when the backend refuses it.
    std::vector<bool> seen;
    // Records at each change whether the task has an override, so the order of showing and undoing
    // can be checked and not just the final state.
    QObject::connect(&host->model(), &PacketReaderModel::taskOverridesChanged,
                     [&] { seen.push_back(host->model().taskOverrides().contains(QStringLiteral("T-3"))); });
    auto editing = std::make_shared<APIPacketFetcher>(backend.sharedClient());
    const std::optional<QString> message = test::runTask(
        host->model().setTask(editing, QString::fromLatin1(devserver::archivedPacketAssetId), QStringLiteral("T-3"), true));
    EXPECT_EQ(message, QStringLiteral("Couldn't update task T-3. Try again."));
    // True when the tick is shown ahead of the answer, false once the refusal takes it back. Any
    // further change signal would add an entry and fail the comparison.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

} // namespace packet_document_host_test
} // namespace keldra
