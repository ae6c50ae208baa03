/*
 * Checks the sidebar that sums up a Thread: the functions that draw participants, initials and the
 * latest date from its data, the pane itself, and the briefing card that controls playback. A
 * fixed fetcher feeds a prepared reply to the detail model, the sidebar shows what the model
 * holds, and the tests find its widgets by object name. Opened links and memory tabs are recorded
 * instead of shown, so clicks can be checked. The screenshot tests switch the shared appearance
 * and put it back at the end.
 */
#include "FixedThreadFetcher.h"
#include "support/OpenedLinks.h"
#include "support/Screenshot.h"
#include "support/RunTask.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadInfoSidebar.h"
#include "threads/ThreadsPlayerState.h"
#include "threads/views/MacThreadBriefingCard.h"
#include "threads/views/MacThreadInfoSidebar.h"
#include "threads/NewEmailSectionController.h"
#include "threads/views/ThreadNewEmailSection.h"
#include "ui/Appearance.h"
#include "platform/DateFormatter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using Participant = ThreadInfoSidebar::Participant;

APIThreadNode emailNode(QString id, APIEmailMetadata email)
{
    return APIThreadNode{std::move(id), std::nullopt, QStringLiteral("email"), APIThreadNodeMetadata(std::move(email))};
}

// Builds a mail with only the fields the sources depend on. Mails with the same thread id form one
// source; without a thread id the mail is a source of its own.
APIThreadNode mailFrom(QString id, QString from, std::optional<QString> threadId, QString subject = {})
{
    APIEmailMetadata email;
    email.from = std::move(from);
    email.threadId = std::move(threadId);
    email.subject = std::move(subject);
    return emailNode(std::move(id), std::move(email));
}

// The file name matters beyond display: without its extension it becomes the memory id, so
// "mem-9.m4a" leads to "mem-9".
APIThreadNode transcriptNode(QString id, QString fileName)
{
    APIFileMetadata file;
    file.file_name = std::move(fileName);
    return APIThreadNode{std::move(id), std::nullopt, QStringLiteral("transcript"), APIThreadNodeMetadata(file)};
}

// Four nodes that make three sources: n1 and n2 share conv-1, n3 stands alone and n4 is the
// transcript. The three mails come from three different people.
ThreadDetailResponse smallReply()
{
    ThreadDetailResponse detail;
    detail.id = QStringLiteral("thr-1");
    detail.createdAt = Timestamp{std::chrono::seconds(1'765'000'000)};
    detail.nodes = {
        mailFrom("n1", "Ada <ada@x.org>", QString("conv-1"), "Engine plans"),
        mailFrom("n2", "bob@x.org", QString("conv-1")),
        mailFrom("n3", "Cy <cy@x.org>", std::nullopt, "Loose note"),
        transcriptNode("n4", "mem-9.m4a"),
    };
    return detail;
}

// A marker instead of an empty string lets a test tell a label that is not there from one without
// text.
QString labelText(const QWidget& root, const char* objectName)
{
    const auto* label = root.findChild<QLabel*>(QString::fromLatin1(objectName));
    return label ? label->text() : QStringLiteral("<absent>");
}

} // namespace

TEST(ThreadInfoSidebarTest, ParticipantsComeFromEveryAddressLineOnce)
{
    APIEmailMetadata first;
    first.from = QStringLiteral("\tGrace Hopper <Grace@Navy.MIL>");
    // Addresses are compared and kept in lower case. The empty entries after the last commas yield
    // nobody.
    first.to = QStringLiteral("Ada Lovelace <Ada@Example.COM>, bob@example.com, , ");
    APIEmailMetadata second;
    second.from = QStringLiteral("bob@example.com");
    // Ada appears again under another name, but the address is already known, so the first name
    // stays. In "odd>name<x" the brackets do not enclose anything, so the whole text counts as the
    // address.
    second.cc = QStringLiteral("Other Name <ada@example.com>, odd>name<x");
    // Nothing stands before the bracket, so there is no name; the spaces inside the brackets
    // remain part of the address.
    second.bcc = QStringLiteral("< Spaced@X.org >");
    const std::vector<APIThreadNode> nodes{emailNode("e1", first), transcriptNode("t1", "m.txt"),
                                           emailNode("e2", second)};

    // People are listed in the order they first appear, not sorted. The transcript between the two
    // mails adds nobody.
    EXPECT_EQ(ThreadInfoSidebar::participantsIn(nodes), (std::vector<Participant>{
                                                            {QString("Grace Hopper"), "grace@navy.mil"},
                                                            {QString("Ada Lovelace"), "ada@example.com"},
                                                            {std::nullopt, "bob@example.com"},
                                                            {std::nullopt, "odd>name<x"},
                                                            {std::nullopt, " spaced@x.org "},
                                                        }));
}

TEST(ThreadInfoSidebarTest, InitialsTakeTwoWordsOrTwoCharacters)
{
    // Hyphens, dots, spaces and the at sign all separate words, and the first two words give the
    // letters: "Jean-Luc Picard" becomes JL, not JP. A single word gives its first two characters,
    // and a shorter text gives what it has.
    const struct {
        const char* text;
        const char* initials;
    } cases[] = {
        {"Jean-Luc Picard", "JL"},
        {"ada.lovelace@example.com", "AL"},
        {"ada@example.com", "AE"},
        {"Plato", "PL"},
        {"x", "X"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThreadInfoSidebar::initials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
    // The colour has to depend on the address alone, so that a person keeps it. The index stays
    // below 8.
    EXPECT_EQ(ThreadInfoSidebar::avatarColorIndex("a@b.c"), ThreadInfoSidebar::avatarColorIndex("a@b.c"));
    EXPECT_LT(ThreadInfoSidebar::avatarColorIndex("a@b.c"), 8u);
}

TEST(ThreadInfoSidebarTest, LatestIsTheNewestDateOfALoadedTimeline)
{
    const auto at = [](int seconds) { return Timestamp{std::chrono::seconds(seconds)}; };
    ThreadTimelineBuilder::Timeline timeline;
    // The undated entry in the middle is passed over, and the newest date, 200, is found although
    // the last entry has 100.
    timeline.entries = {{"a", {}, at(200), {}, {}}, {"b", {}, std::nullopt, {}, {}}, {"c", {}, at(100), {}, {}}};
    ThreadDetailViewModel::EvidenceState loaded;
    loaded.state = timeline;
    EXPECT_EQ(ThreadInfoSidebar::latestDate(loaded), at(200));
    EXPECT_EQ(ThreadInfoSidebar::latestDate(ThreadDetailViewModel::EvidenceState{}), std::nullopt);
    // A timeline that is loaded but empty has no latest date either, just like one that is not
    // loaded.
    loaded.state = ThreadTimelineBuilder::Timeline{};
    EXPECT_EQ(ThreadInfoSidebar::latestDate(loaded), std::nullopt);
}

class MacThreadInfoSidebarTest : public ::testing::Test {
protected:
    // Qt keeps URL handlers for the whole process, by scheme. The handler must be unset before the
    // recorder is destroyed, or a later link would go to an object that is gone.
    void SetUp() override { QDesktopServices::setUrlHandler("https", &opened, "open"); }
    void TearDown() override { QDesktopServices::unsetUrlHandler("https"); }

    // The sidebar is built before the model loads, so the tests also cover its update on loading.
    // Replaced widgets waiting for deletion are still children of the pane; findChildren would
    // count them along with the current ones.
    void load(ThreadDetailResponse detail)
    {
        model = std::make_unique<ThreadDetailViewModel>("thr-1", ThreadDetailViewModel::Shell{},
                                                        std::make_shared<FixedThreadFetcher>(std::move(detail)));
        sidebar = std::make_unique<MacThreadInfoSidebar>(
            *model, player, [this](const ThreadInfoSidebar::MemoryTab& tab) { memoryTabs.push_back(tab); });
        runTask(model->load(true));
        waitUntil([this] { return model->evidenceState().loaded() != nullptr; });
        // The pane drops its earlier drawings later; let that happen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<QPushButton*> sourceButtons() const
    {
        return sidebar->findChildren<QPushButton*>("thread-source");
    }

    // The sidebar is declared after the model and the player it refers to, so it is destroyed
    // before them. Keep this order.
    OpenedLinks opened;
    ThreadsPlayerState player;
    std::unique_ptr<ThreadDetailViewModel> model;
    std::unique_ptr<MacThreadInfoSidebar> sidebar;
    std::vector<ThreadInfoSidebar::MemoryTab> memoryTabs;
};

TEST_F(MacThreadInfoSidebarTest, SumsUpASmallReply)
{
    load(smallReply());

    EXPECT_EQ(labelText(*sidebar, "thread-info-sources-value"), "3") << "one conversation, one loose mail, one transcript";
    // The value counts mail sources, not mails: the two in conv-1 are one, and the loose note is
    // the other.
    EXPECT_EQ(labelText(*sidebar, "thread-info-emails-value"), "2");
    EXPECT_EQ(labelText(*sidebar, "thread-info-transcripts-value"), "1");
    // The expected text uses the system's time zone and the default locale, so the test does not
    // depend on the machine's settings.
    EXPECT_EQ(labelText(*sidebar, "thread-dates-created-value"),
              date_formatter::abbreviatedDate(*smallReply().createdAt, QTimeZone::systemTimeZone(), QLocale()));
    EXPECT_EQ(sidebar->findChildren<QWidget*>("thread-participant").size(), 3);
    ASSERT_EQ(sourceButtons().size(), 3);
    EXPECT_EQ(sourceButtons()[0]->accessibleName(), "Engine plans");
    // A transcript is shown under a general title rather than its file name.
    EXPECT_EQ(sourceButtons()[2]->accessibleName(), "Meeting");
    std::vector<QString> ids;
    for (const auto& source : sidebar->shown().sources)
        ids.push_back(source.id);
    // The prefix tells the kinds apart. A conversation uses its thread id, a loose mail its node
    // id and a transcript its file name without the extension.
    EXPECT_EQ(ids, (std::vector<QString>{"email:conv-1", "email:n3", "transcript:mem-9"}));
}

TEST_F(MacThreadInfoSidebarTest, SourcesOpenInGmailOrAMemoryTab)
{
    load(smallReply());
    const auto buttons = sourceButtons();
    ASSERT_EQ(buttons.size(), 3);

    buttons[0]->click();
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0].toString(), "https://mail.google.com/mail/u/0/#all/conv-1");

    buttons[1]->click();
    EXPECT_EQ(opened.urls.size(), 1u) << "an email without a Gmail thread id opens nothing";

    buttons[2]->click();
    EXPECT_EQ(memoryTabs, (std::vector<ThreadInfoSidebar::MemoryTab>{{"mem-9", "Meeting"}}));
}

TEST_F(MacThreadInfoSidebarTest, AnEmptyThreadShowsOnlyItsCardAndZeroSources)
{
    load(ThreadDetailResponse{});

    EXPECT_NE(sidebar->briefingCard(), nullptr);
    EXPECT_EQ(labelText(*sidebar, "thread-info-sources-value"), "0");
    for (const char* group : {"thread-dates", "thread-participants", "thread-sources"})
        EXPECT_EQ(sidebar->findChild<QWidget*>(group), nullptr) << group;
    // The count of sources is shown even at zero, whereas the line for a kind without sources is
    // left out altogether.
    EXPECT_EQ(labelText(*sidebar, "thread-info-emails-value"), "<absent>");
}

TEST_F(MacThreadInfoSidebarTest, ADroppedModelLeavesThePaneAsItWas)
{
    load(smallReply());
    // The model goes away while the pane lives on. Setting the calendar afterwards calls for a new
    // drawing, which must neither reach for the lost model nor clear the three sources already
    // shown.
    model.reset();
    sidebar->setCalendar(QTimeZone::utc(), QLocale(QLocale::German));
    EXPECT_EQ(sidebar->shown().sources.size(), 3u);
}

TEST(MacThreadBriefingCardTest, FollowsThePlayer)
{
    ThreadsPlayerState player;
    MacThreadBriefingCard card(player);
    EXPECT_FALSE(card.playButton()->isEnabled());
    EXPECT_EQ(card.elapsedText(), "0:00");
    EXPECT_EQ(card.durationText(), "--:--");

    ThreadTrack track;
    track.id = QStringLiteral("thr-1");
    track.ttsStatus = QStringLiteral("none");
    track.duration = QStringLiteral("1:40");
    track.durationSeconds = 100;
    // Having tracks is enough to enable the button, but none of them is current until playback
    // starts.
    player.setTracks({track});
    EXPECT_TRUE(card.playButton()->isEnabled());
    EXPECT_EQ(card.durationText(), "--:--") << "the total shows only for the current track";

    card.playButton()->click();
    EXPECT_EQ(player.currentTrackId(), "thr-1");
    EXPECT_EQ(card.durationText(), "1:40");
    // Scrubbing takes a position and the width of the bar: 30 of 60 is half, and half of 100
    // seconds shows as 0:50.
    card.scrub(30, 60);
    EXPECT_DOUBLE_EQ(player.progress(), 0.5);
    EXPECT_EQ(labelText(card, "thread-briefing-elapsed"), "0:50");
    // A width of 0 gives no usable fraction, so the progress from the previous scrub must stay.
    card.scrub(30, 0);
    EXPECT_DOUBLE_EQ(player.progress(), 0.5) << "a bar of no width does nothing";
}

// The card a third into its current track, in light and dark, for a look.
TEST(MacThreadBriefingCardTest, LightAndDarkScreenshots)
{
    ThreadsPlayerState player;
    ThreadTrack track;
    track.id = QStringLiteral("thr-1");
    track.ttsStatus = QStringLiteral("none");
    track.duration = QStringLiteral("3:00");
    track.durationSeconds = 180;
    player.setTracks({track});
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        MacThreadBriefingCard card(player);
        // The player outlives both passes and keeps its current track, so only the first pass has
        // to start playback. Toggling again would change the state that the second picture shows.
        if (!player.currentTrackId())
            card.togglePlayback();
        // 100 of 300 is a third, and a third of 180 seconds is the 1:00 expected below.
        card.scrub(100, 300);
        card.resize(300, card.sizeHint().height());
        const QImage image = test::takeScreenshot(card, dark ? "thread-briefing-dark" : "thread-briefing-light");
        EXPECT_FALSE(test::isBlank(image));
        EXPECT_EQ(card.elapsedText(), "1:00");
    }
    // The override is shared by the whole process; left in place, it would make later tests draw
    // in dark.
    Appearance::shared().setOverride(std::nullopt);
}

// The sidebar beside the unread mail section of a loaded Thread, in light and dark, for a look.
TEST(ThreadSidebarScreenshotTest, LightAndDark)
{
    ThreadDetailResponse detail = smallReply();
    APIThreadIncomingMessage mail;
    mail.id = QStringLiteral("in-1");
    mail.matchKind = APIThreadIncomingMessage::MatchKind::reply;
    mail.fromName = QStringLiteral("Grace Hopper");
    mail.snippet = QStringLiteral("Thursday works for me; I'll bring the compiler notes.");
    mail.sentAt = Timestamp(std::chrono::seconds(1'765'000'000));
    detail.incomingMessages = {mail};
    ThreadDetailViewModel model("thr-1", {}, std::make_shared<FixedThreadFetcher>(detail));
    // The model is loaded once, before any widget exists, so both pictures are drawn from the same
    // data.
    runTask(model.load(true));
    ThreadsPlayerState player;
    ThreadTrack track;
    track.id = QStringLiteral("thr-1");
    player.setTracks({track});

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // The page is made anew for each appearance and owns the layout, the section and the
        // sidebar, which are freed together with it.
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        row->setContentsMargins(0, 0, 0, 0);
        NewEmailSectionController controller(model, nullptr);
        auto* section = new ThreadNewEmailSection(model, controller, true, [] {}, &page);
        // The stretch gives the section the width that the sidebar leaves over, and the alignment
        // keeps it at the top instead of spreading it over the full height.
        row->addWidget(section, 1, Qt::AlignTop);
        // The callback for memory tabs is left empty, since nothing is clicked here.
        row->addWidget(new MacThreadInfoSidebar(model, player, {}, &page));
        page.resize(720, 640);
        const QImage image = test::takeScreenshot(page, dark ? "thread-sidebar-dark" : "thread-sidebar-light");
        EXPECT_FALSE(test::isBlank(image));
    }
    Appearance::shared().setOverride(std::nullopt);
}
