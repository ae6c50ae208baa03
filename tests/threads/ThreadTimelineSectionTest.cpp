/*
 * Drives the timeline section of a thread's detail screen through its whole life: loading,
 * reloading, highlighting, folding, failing, clicking and adding an update. In the fixture a
 * fetcher answers the view model with a prepared reply, the section draws rows from the model, and
 * its hooks write what clicks ask for into a record the tests read. Later tests set the section on
 * a page beside its neighbours and compare pictures drawn in light and dark. The last two talk to
 * a TestBackend instead. The appearance and motion overrides are shared by the whole process, so a
 * test that sets one puts it back to std::nullopt when done.
 */
#include "api/APIError.h"
#include "support/MidRun.h"
#include "support/MouseEvents.h"
#include "support/PageBackground.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "threads/NewEmailSectionController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadSignalModel.h"
#include "threads/ThreadsPlayerState.h"
#include "threads/views/MacThreadInfoSidebar.h"
#include "threads/views/ThreadAddUpdateButton.h"
#include "threads/views/ThreadCardShell.h"
#include "threads/views/ThreadNewEmailSection.h"
#include "threads/views/ThreadTimelineEntryRow.h"
#include "threads/views/ThreadTimelinePieceRow.h"
#include "threads/views/ThreadTimelineSection.h"
#include "threads/views/ThreadUpdateNoteBanner.h"
#include "threads/views/ThreadWorkSection.h"
#include "threads/views/ThreadWorkSectionHeader.h"
#include "threads/views/TimelineRowParts.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/Unfold.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Answers every read at once with the reply the test set last.
class SettableFetcher : public ThreadDetailFetching {
public:
    ThreadDetailResponse next;
    // While this is set every read fails with it, whatever `next` holds, and it stays set until a
    // test clears it.
    std::exception_ptr failure;

    // Hands copies to the coroutine, so a read's outcome is fixed by what the test had set at the
    // moment of the call.
    QCoro::Task<ThreadDetailResponse> threadDetail(QString, QObject*) override { return answer(next, failure); }

private:
    // Static, with its parameters taken by value, so the coroutine frame owns its data and keeps
    // no pointer to the fetcher.
    static QCoro::Task<ThreadDetailResponse> answer(ThreadDetailResponse reply, std::exception_ptr failure)
    {
        // Thrown inside the coroutine body, so the error reaches whoever awaits the task and does
        // not escape from the call to threadDetail().
        if (failure)
            std::rethrow_exception(failure);
        co_return reply;
    }
};

// Both emails of sectionReply() share one mail thread id and subject, so only id, text and date
// tell them apart.
APIThreadNode sectionMailNode(QString id, QString text, QString internalDate)
{
    APIEmailMetadata mail;
    mail.internalDate = std::move(internalDate);
    mail.threadId = QStringLiteral("g1");
    mail.subject = QStringLiteral("Budget");
    return APIThreadNode{std::move(id), std::move(text), QStringLiteral("email"), APIThreadNodeMetadata(mail)};
}

// Every passage names the same file, m7.json. That ties the passages to the event t:m7 below, and
// it is where the tab id m7 expected by the click test comes from.
APIThreadNode sectionTranscriptNode(QString id, QString text)
{
    APIFileMetadata file;
    file.file_name = QStringLiteral("m7.json");
    file.creation_date = QStringLiteral("2026-03-01T08:00:00Z");
    return APIThreadNode{std::move(id), std::move(text), QStringLiteral("transcript"), APIThreadNodeMetadata(file)};
}

// Two passages of one meeting (one torn sheet), two emails, a work update and a user update.
ThreadDetailResponse sectionReply()
{
    ThreadDetailResponse detail;
    detail.id = QStringLiteral("thr-1");
    detail.subject = QStringLiteral("Budget review");
    // The order matters to the reload test, which edits nodes[3], the email m2.
    detail.nodes = {sectionTranscriptNode("p1", "We agreed on the budget."), sectionTranscriptNode("p2", "Dana signs."),
                    sectionMailNode("m1", "Numbers attached", "2026-03-02T09:00:00Z"),
                    sectionMailNode("m2", "Thanks", "2026-03-03T09:00:00Z")};
    // Joins p1 and p2 under one meeting titled Standup. Its date lies a day before the first
    // email's, which makes this sheet the origin of the timeline.
    detail.timeline = {APIThreadTimelineEvent{"t:m7", "transcript", QStringLiteral("2026-03-01T08:00:00Z"), "Standup",
                                              {{"p1", std::nullopt}, {"p2", std::nullopt}}}};
    APIThreadWorkUpdate update;
    update.id = QStringLiteral("w1");
    update.text = QStringLiteral("Sent the deck");
    detail.workUpdates = {update};
    // The row for this update is found as user-update:note-1, its id with a prefix, while a click
    // on it hands the bare note-1 to the hooks.
    detail.userUpdates = {APIThreadUserUpdate{"note-1", "Called Dana", "She agreed", std::nullopt}};
    detail.updatesOffered = true;
    return detail;
}

// What the hooks were asked to do, in the order of the calls; assigning {} to it clears it between
// cases.
struct Opened {
    std::vector<std::pair<QString, QString>> tabs;
    std::vector<QUrl> urls;
    // The update's id, the thread's title, and whether the update was just created.
    std::vector<std::tuple<QString, QString, bool>> notes;
};

// Members are built in the order they are declared and destroyed in reverse. The section takes the
// model's address and hooks that write to `opened`, so both must stay declared above it.
class ThreadTimelineSectionTest : public ::testing::Test {
protected:
    std::shared_ptr<SettableFetcher> fetcher = std::make_shared<SettableFetcher>();
    ThreadDetailViewModel model{"thr-1", ThreadDetailViewModel::Shell{"Budget review", "", false, std::nullopt},
                                fetcher};
    Opened opened;
    ThreadTimelineSection section{&model, hooks()};

    // Each call makes new hooks that write to the same `opened` record, so further sections and
    // pages a test builds report there too. The hooks capture the fixture, which therefore has to
    // outlive them.
    ThreadTimelineSection::Hooks hooks()
    {
        ThreadTimelineSection::Hooks made;
        made.openMemoryTab = [this](const QString& id, const QString& title) { opened.tabs.emplace_back(id, title); };
        made.openURL = [this](const QUrl& url) { opened.urls.push_back(url); };
        made.noteThreadUpdate = [this](const QString& id, const QString& title, bool isNew) {
            opened.notes.emplace_back(id, title, isNew);
        };
        return made;
    }

    // The reply is set before the load starts, because the fetcher copies it when it is called.
    // Tests read the section's rows right after this returns, with no further waiting.
    void load(ThreadDetailResponse detail)
    {
        fetcher->next = std::move(detail);
        runTask(model.load(false));
    }
};

// A press and release at the widget's centre, as a click of the mouse.
void clickRow(QWidget* widget)
{
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    ASSERT_NE(widget, nullptr);
    // The centre is worked out from the widget's present size, so the section has to be sized and
    // laid out before a row is clicked.
    clickThrough(*widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
}

// A QPointer turns null when its widget is destroyed, so the entries can be examined after a
// deletion, which raw pointers would not allow.
std::vector<QPointer<QWidget>> watched(const std::vector<QWidget*>& views)
{
    return {views.begin(), views.end()};
}

// rowsCreated() counts the views ever made, not those on show: 6 after the first load, still 6
// after an equal reply, and 7 once one email has changed, while the section keeps showing 6 rows.
TEST_F(ThreadTimelineSectionTest, AReloadKeepsUnchangedRowViewsAndReplacesAChangedOne)
{
    load(sectionReply());
    const std::vector<QWidget*> first = section.rowViews();
    ASSERT_EQ(first.size(), 6u) << "one sheet of two pieces, two emails, a work update and a user update";
    EXPECT_EQ(section.header()->countText(), "6") << "the count is the timeline's rows";
    EXPECT_EQ(section.rowsCreated(), 6);

    // This reply is built from scratch, so rows can only be kept by comparing content, not by
    // recognising the same objects.
    load(sectionReply());
    EXPECT_EQ(section.rowViews(), first) << "an identical reply redraws no row";
    EXPECT_EQ(section.rowsCreated(), 6);

    ThreadDetailResponse changed = sectionReply();
    changed.nodes[3].text = QStringLiteral("Thanks, signed");
    load(changed);
    // Watching has to start before the deferred deletes are carried out below, since a QPointer
    // cannot be made from a widget that is already destroyed.
    const std::vector<QPointer<QWidget>> before = watched(first);
    const std::vector<QWidget*> after = section.rowViews();
    ASSERT_EQ(after.size(), first.size());
    EXPECT_EQ(section.rowsCreated(), 7) << "only the changed email gets a new view";
    QWidget* changedRow = section.rowView("m2");
    // Checks both directions at once: a row other than m2 must be the very widget it was before,
    // and the one for m2 must not be.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i] == first[i], after[i] != changedRow) << "row " << i;
    // A widget given to deleteLater() goes only when its DeferredDelete event is handled, so the
    // event is sent by hand before counting. Exactly one null then means that one view was
    // replaced and none leaked or was dropped by mistake.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(std::count(before.begin(), before.end(), nullptr), 1) << "the replaced view is gone";
}

// The two passages are drawn on one sheet but keep their own row ids, so highlighting p2 must
// light the lower piece and leave the upper one dark.
TEST_F(ThreadTimelineSectionTest, MarksTheOriginAndHighlightsAcrossPieces)
{
    load(sectionReply());
    section.setHighlightedEntryIds({"p2", "m1"});
    EXPECT_EQ(section.rowsCreated(), 6) << "highlighting redraws in place";
    const auto* top = qobject_cast<const ThreadTimelinePieceRow*>(section.rowView("p1"));
    const auto* bottom = qobject_cast<const ThreadTimelinePieceRow*>(section.rowView("p2"));
    // Passages and emails are drawn by different row classes. qobject_cast gives null both for a
    // row that is not there and for one of the wrong class, so this line rules out both before the
    // pointers are used.
    ASSERT_TRUE(top && bottom);
    EXPECT_TRUE(top->isOrigin()) << "the earliest entry opens the sheet";
    EXPECT_FALSE(top->isHighlighted());
    EXPECT_TRUE(bottom->isHighlighted());
    const auto* mail = qobject_cast<const ThreadTimelineEntryRow*>(section.rowView("m1"));
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->isHighlighted());
    EXPECT_FALSE(mail->isOrigin());
    const auto* unmarked = qobject_cast<const ThreadTimelineEntryRow*>(section.rowView("m2"));
    EXPECT_FALSE(unmarked->isHighlighted());
}

// A highlight comes at once; one that ends on its own (the set emptied) fades out over 0.3 seconds,
// one taken over by another entry goes at once, and with less motion every change is at once.
TEST_F(ThreadTimelineSectionTest, AnEndingHighlightFadesOutAndATakenOverOneGoesAtOnce)
{
    load(sectionReply());
    section.show();
    // Finds the card anew at each call by its row id, so a level is read from the row now shown
    // and not from a pointer taken earlier.
    const auto card = [&](const char* rowId) { return section.rowView(rowId)->findChild<TimelineCard*>(); };
    const auto level = [&] { return card("m1")->highlightLevel(); };
    const auto fading = [&] { return motion::running(card("m1"), "highlight"); };

    section.setHighlightedEntryIds({"m1"});
    EXPECT_DOUBLE_EQ(level(), 1) << "at once";
    // The set becomes empty with nothing taking over. The highlighted flag drops immediately, and
    // only the drawn level runs down from 1 to 0.
    section.setHighlightedEntryIds({});
    EXPECT_FALSE(card("m1")->isHighlighted());
    EXPECT_TRUE(seenBetween(level, 1, 0, fading));
    EXPECT_DOUBLE_EQ(level(), 0);

    section.setHighlightedEntryIds({"m1"});
    // Here m1 ends because m2 begins. There is no waiting between this call and the checks, so a
    // fade on m1 would still read above 0.
    section.setHighlightedEntryIds({"m2"});
    EXPECT_DOUBLE_EQ(level(), 0) << "taken over, at once";
    EXPECT_DOUBLE_EQ(card("m2")->highlightLevel(), 1);

    // True asks for less motion, so the same emptying of the set that faded above must reach 0
    // before the next line. The override is cleared afterwards because later tests in this process
    // expect to see motion.
    MotionPreference::shared().setOverride(true);
    section.setHighlightedEntryIds({});
    EXPECT_DOUBLE_EQ(card("m2")->highlightLevel(), 0);
    MotionPreference::shared().setOverride(std::nullopt);
}

// Folding shrinks the body away as it fades before it goes, opening grows a new one to its own
// height; an opening that cuts a fold short leaves no half-height body, and less motion folds at once.
TEST_F(ThreadTimelineSectionTest, TheBodyFoldsAndUnfoldsOverAFifthOfASecond)
{
    load(sectionReply());
    section.resize(600, section.sizeHint().height());
    section.show();
    QWidget* body = section.findChild<QWidget*>("thread-timeline-body");
    // The height read next is the measure for both the fold and the unfold, so it is taken only
    // once layout has given the body a real height.
    ASSERT_TRUE(waitUntil([&] { return body->height() > 100; }));
    const int full = body->height();

    section.setOpen(false);
    EXPECT_TRUE(section.rowViews().empty()) << "the section's rows are gone at once";
    // The body is still on screen while it folds, although the section no longer counts its rows.
    // It is destroyed at the end of the fold, so it is held in a QPointer and the readers below
    // treat a null as height 0 and no movement.
    const QPointer<QWidget> leaving = body;
    EXPECT_TRUE(seenBetween([&] { return leaving ? qreal(unfold::shownExtent(leaving)) : 0.0; }, full, 0,
                            [&] { return leaving && unfold::moving(leaving); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(leaving.isNull()) << "the folded body goes once folded";

    section.setOpen(true);
    // Opening builds a new body under the same object name, so the widget must be looked up again;
    // the earlier pointer refers to the one that has been destroyed.
    body = section.findChild<QWidget*>("thread-timeline-body");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(seenBetween([&] { return qreal(unfold::shownExtent(body)); }, 0, full,
                            [&] { return unfold::moving(body); }));
    ASSERT_TRUE(waitUntil([&] { return body->height() == full; }));
    // Of the six rows only the two emails carry this object name, so 2 shows that the rows were
    // built again along with the body.
    EXPECT_EQ(body->findChildren<QWidget*>("thread-timeline-entry").size(), 2u);

    // No events are handled between these two calls, so the opening meets the fold at its very
    // start, with the old body still there.
    section.setOpen(false);
    section.setOpen(true);
    ASSERT_TRUE(waitUntil([&] {
        // A body that has finished leaving goes only when its deferred delete is handled, so every
        // pass of the wait sends those events before it looks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return section.findChildren<QWidget*>("thread-timeline-body-leaving").isEmpty()
            && section.findChildren<QWidget*>("unfold-stand-in").isEmpty()
            && !unfold::moving(section.findChild<QWidget*>("thread-timeline-body"));
    })) << "no half-folded body or stand-in is left";
    EXPECT_TRUE(section.findChild<QWidget*>("thread-timeline-body")->isVisible());

    MotionPreference::shared().setOverride(true);
    section.setOpen(false);
    // With less motion the folded body is hidden straight away, yet it still exists under its
    // leaving name until its deferred delete runs, so it can be found here.
    EXPECT_TRUE(section.findChild<QWidget*>("thread-timeline-body-leaving")->isHidden());
    section.setOpen(true);
    EXPECT_FALSE(unfold::moving(section.findChild<QWidget*>("thread-timeline-body")));
    MotionPreference::shared().setOverride(std::nullopt);
}

// The body holds the rows and the add button, so while folded rowViews() is empty and
// addUpdateButton() is null; code that uses the button has to allow for that. The header's count
// comes from the loaded timeline rather than from row views, which is why it stays at 6.
TEST_F(ThreadTimelineSectionTest, AFoldedSectionBuildsNoBody)
{
    load(sectionReply());
    section.setOpen(false);
    EXPECT_TRUE(section.rowViews().empty());
    EXPECT_EQ(section.addUpdateButton(), nullptr);
    EXPECT_EQ(section.findChild<QWidget*>("thread-timeline-body"), nullptr);
    EXPECT_EQ(section.header()->countText(), "6") << "the header still counts the rows";

    section.setOpen(true);
    EXPECT_EQ(section.rowViews().size(), 6u);
}

// Walks one section through loading, empty and failed in turn. Each state has its own widget with
// its own object name, and moving to the next has to take the former one away.
TEST_F(ThreadTimelineSectionTest, ShowsEmptyFailedAndLoadingInPlaceOfRows)
{
    EXPECT_NE(section.findChild<QWidget*>("thread-timeline-loading"), nullptr) << "before the first load";
    ThreadDetailResponse empty = sectionReply();
    empty.nodes.clear();
    empty.timeline.clear();
    empty.workUpdates.clear();
    empty.userUpdates.clear();
    load(empty);
    EXPECT_NE(section.findChild<QWidget*>("thread-timeline-empty"), nullptr);
    // A loaded timeline without rows counts as "0", unlike the failed state below, where the count
    // is blank because nothing is known.
    EXPECT_EQ(section.header()->countText(), "0");

    // From here the fetcher throws, although `next` still holds the empty reply. The section must
    // then show the failure and not fall back on the empty state it showed before.
    fetcher->failure = std::make_exception_ptr(APIError::serverError(500, std::nullopt, std::nullopt));
    runTask(model.load(true));
    const auto* failed = section.findChild<QLabel*>("thread-timeline-failed");
    ASSERT_NE(failed, nullptr);
    // Compared with the model's own message and not a fixed text, so the wording may change
    // without breaking this.
    EXPECT_EQ(failed->text(), model.evidenceState().failed()->message);
    EXPECT_EQ(section.header()->countText(), "") << "no count unless loaded";
    EXPECT_EQ(section.findChild<QWidget*>("thread-timeline-empty"), nullptr);
}

// Calls openTimelineSource() directly with made-up entries, so neither a load nor a row is needed.
// What an entry opens follows from its metadata: a transcript file opens a tab, an email its link,
// and an entry with empty metadata nothing.
TEST_F(ThreadTimelineSectionTest, OpensTranscriptsInTabsAndOnlyWebMailLinks)
{
    // The tab id is the file name without its endings, so m7.json and m7.json.json both give m7.
    // The title is the source's title when there is one and otherwise that same id, as in the
    // second case.
    const auto transcript = [](std::optional<QString> fileName, std::optional<QString> sourceTitle) {
        APIFileMetadata file;
        file.file_name = std::move(fileName);
        return ThreadTimelineBuilder::Entry{"e", std::nullopt, std::nullopt, APIThreadNodeMetadata(file),
                                            std::move(sourceTitle)};
    };
    // The link comes with the mail data, so its scheme is checked before it is opened: the https
    // link is passed on, while the javascript and file links leave both lists empty.
    const auto email = [](QString gmailUrl) {
        APIEmailMetadata mail;
        mail.gmailUrl = std::move(gmailUrl);
        return ThreadTimelineBuilder::Entry{"e", std::nullopt, std::nullopt, APIThreadNodeMetadata(mail), {}};
    };
    const struct {
        const char* name;
        ThreadTimelineBuilder::Entry entry;
        std::vector<std::pair<QString, QString>> tabs;
        std::vector<QUrl> urls;
    } cases[] = {
        {"titled by its event", transcript("m7.json", "Standup"), {{"m7", "Standup"}}, {}},
        {"titled by its file", transcript("m7.json.json", std::nullopt), {{"m7", "m7"}}, {}},
        {"a web mail link", email("https://mail.google.com/mail/u/0/#all/abc"), {},
         {QUrl("https://mail.google.com/mail/u/0/#all/abc")}},
        {"a script link", email("javascript:alert(1)"), {}, {}},
        {"a local file", email("file:///etc/passwd"), {}, {}},
        {"nothing to open", ThreadTimelineBuilder::Entry{"e", "x", std::nullopt, APIThreadNodeMetadata(), {}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, since the hooks append and an earlier case's tab or link would
        // otherwise still be in the lists.
        opened = {};
        section.openTimelineSource(c.entry);
        EXPECT_EQ(opened.tabs, c.tabs);
        EXPECT_EQ(opened.urls, c.urls);
    }
}

TEST_F(ThreadTimelineSectionTest, ClickingRowsOpensTheirSources)
{
    load(sectionReply());
    // Gives the rows room at a fixed size, so that the centre used by clickRow() lies on a
    // laid-out row.
    section.resize(600, 1200);
    section.show();
    clickRow(section.rowView("p1"));
    // The passage itself has no title; Standup comes from the timeline event that lists p1.
    EXPECT_EQ(opened.tabs, (std::vector<std::pair<QString, QString>>{{"m7", "Standup"}}));

    opened = {};
    clickRow(section.rowView("user-update:note-1"));
    EXPECT_EQ(opened.tabs, (std::vector<std::pair<QString, QString>>{{"note-1", "Your update"}}));
    // The tab is named for what it shows, but the note carries the thread's title. The last value
    // is false because the update already existed, while the backend test further down expects
    // true for one just added.
    EXPECT_EQ(opened.notes, (std::vector<std::tuple<QString, QString, bool>>{{"note-1", "Budget review", false}}));
}

// The loaded section with a highlighted email, in light and dark, for a look.
TEST_F(ThreadTimelineSectionTest, LightAndDarkScreenshots)
{
    load(sectionReply());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Made inside the loop, after the override, so the section is built in the appearance
        // being pictured; the fixture's own section was made before it.
        ThreadTimelineSection shown(&model, hooks());
        shown.setHighlightedEntryIds({"m1"});
        // The section stands alone here, without a page behind it, so it fills itself with the
        // panel colour through the palette's Window role.
        shown.setAutoFillBackground(true);
        QPalette colours = shown.palette();
        colours.setColor(QPalette::Window, Palette::panelBackground());
        shown.setPalette(colours);
        shown.resize(560, shown.sizeHint().height());
        const QImage image = takeScreenshot(shown, dark ? "thread-timeline-dark" : "thread-timeline-light");
        // Asks only that something was drawn; judging the picture is left to whoever looks at it.
        EXPECT_FALSE(isBlank(image));
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The timeline, the unread mail and the linked work under it, and the info pane beside them, on the
// Thread screen's page, made in the appearance of the moment.
class ThreadPage : public QWidget {
public:
    // Needs a loaded model, because the work section reads lastResponse() while the page is being
    // built. The model and the player are handed on to the views by reference, so both have to
    // outlive the page.
    ThreadPage(ThreadDetailViewModel& model, ThreadsPlayerState& player, ThreadTimelineSection::Hooks hooks)
        : mail_(model, nullptr)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* column = new QVBoxLayout;
        column->addWidget(new ThreadTimelineSection(&model, std::move(hooks), this));
        column->addWidget(new ThreadNewEmailSection(model, mail_, true, [] {}, this));
        auto* work = new ThreadWorkSection(new ThreadWorkSectionHeader, [](const APIThreadWork::Linked&) {}, this);
        work->setWork(model.lastResponse()->work);
        column->addWidget(work);
        column->addStretch(1);
        // The stretch gives the left column the width that is to spare, and the one inside the
        // column keeps its sections together at the top.
        row->addLayout(column, 1);
        row->addWidget(new MacThreadInfoSidebar(model, player, {}, this));
        resize(900, 1000);
    }

private:
    NewEmailSectionController mail_;
};

using MakeView = std::function<std::unique_ptr<QWidget>()>;

// Where two pictures of one size first differ, for a failure's message; nothing when they are alike.
std::optional<QPoint> firstDifference(const QImage& one, const QImage& other)
{
    // Goes row by row from the top, so the point returned is the leftmost difference in the
    // highest row that has one. Both pictures must be the same size, as the bounds are taken from
    // the first alone; expectFollowsASwitch() checks that beforehand.
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y))
                return QPoint(x, y);
    return std::nullopt;
}

// Fills the background again for every picture, so a switched view and a fresh one are compared on
// a page filled under the same appearance.
QImage onThePage(QWidget& view, const QString& name)
{
    fillWithPageBackground(view);
    return takeScreenshot(view, name);
}

// Shows a view made in one appearance, switches to the other, and expects it to draw as one made in
// the new appearance, both ways; `check` looks further at the switched view.
void expectFollowsASwitch(const MakeView& make, const QString& name,
                          const std::function<void(const QWidget&)>& check = {})
{
    // The first round makes the view in light and switches to dark, the second goes the other way,
    // so a colour stuck in either appearance is found.
    for (const bool toDark : {true, false}) {
        const QString shot = name + (toDark ? QStringLiteral("-to-dark") : QStringLiteral("-to-light"));
        SCOPED_TRACE(shot.toStdString());
        Appearance::shared().setOverride(!toDark);
        const std::unique_ptr<QWidget> switched = make();
        // The picture is not compared with anything. Taking it makes the view draw once in the old
        // appearance, so that a colour kept from that drawing would show up after the switch.
        onThePage(*switched, shot + QStringLiteral("-before"));
        Appearance::shared().setOverride(toDark);
        // Lets events posted by the switch, such as palette changes, reach the widgets before the
        // next picture.
        QCoreApplication::processEvents();
        const QImage live = onThePage(*switched, shot);
        const std::unique_ptr<QWidget> fresh = make();
        const QImage made = onThePage(*fresh, shot + QStringLiteral("-fresh"));
        if (check)
            check(*switched);
        // Leaves before the pixel comparison when the sizes differ, because firstDifference()
        // would then read outside the smaller picture.
        ASSERT_EQ(live.size(), made.size());
        const std::optional<QPoint> differs = firstDifference(live, made);
        EXPECT_FALSE(differs) << "first unlike pixel at " << differs.value_or(QPoint()).x() << ","
                              << differs.value_or(QPoint()).y();
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The mail sections of the page, the timeline and the unread mail, head their titles with the mail
// tint on the mail wash, in both appearances.
TEST_F(ThreadTimelineSectionTest, TheMailSectionsHeadersSitOnTheMailWash)
{
    load(sectionReply());
    ThreadsPlayerState player;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        ThreadPage page(model, player, hooks());
        page.show();
        for (const char* id : {"thread-timeline", "thread-new-email"}) {
            SCOPED_TRACE(std::string(id) + (dark ? " dark" : " light"));
            auto* header = page.findChild<CollapsibleSectionHeader*>(QString::fromLatin1(id));
            ASSERT_NE(header, nullptr);
            const QImage image = header->grab().toImage();
            // Inside the icon tile, clear of its symbol, and above it, in the header's inset.
            const int x = int(3 * image.devicePixelRatio());
            // A grab is measured in device pixels: at a ratio of 2, the 3 logical pixels of x
            // become column 6. The second sample uses the same column at the top row, so it gives
            // the colour that lies under the tile.
            const QColor tile = image.pixelColor(x, image.height() / 2);
            const QColor backdrop = image.pixelColor(x, 0);
            const QColor wash = Palette::blueTint();
            // Blends one channel of a translucent colour over what is beneath it. At an alpha of
            // 0.1, a wash of 100 over 250 gives 10 + 225 = 235. The leeway of 2 in the checks
            // below takes up rounding.
            const auto over = [&](int washed, int under) { return washed * wash.alphaF() + under * (1 - wash.alphaF()); };
            EXPECT_NEAR(tile.red(), over(wash.red(), backdrop.red()), 2);
            EXPECT_NEAR(tile.green(), over(wash.green(), backdrop.green()), 2);
            EXPECT_NEAR(tile.blue(), over(wash.blue(), backdrop.blue()), 2);
        }
    }
    Appearance::shared().setOverride(std::nullopt);
}

// A Thread on screen while the appearance switches draws as one made in the new appearance: the
// info pane's surface, the timeline's text and every other colour follow, both ways.
TEST_F(ThreadTimelineSectionTest, ASwitchOfAppearanceDrawsAsAScreenMadeInIt)
{
    ThreadDetailResponse reply = sectionReply();
    // The unread message here and the linked work below give the other two sections something to
    // draw, so their text and colours take part in the comparison too.
    APIThreadIncomingMessage mail;
    mail.id = QStringLiteral("in-1");
    mail.fromName = QStringLiteral("Dana Reyes");
    mail.snippet = QStringLiteral("Thursday works for me.");
    reply.incomingMessages = {mail};
    APIThreadWork::Linked slides;
    slides.id = QStringLiteral("work-1");
    slides.title = QStringLiteral("Budget slides");
    slides.done = 2;
    slides.total = 5;
    reply.work = APIThreadWork{{slides}, {}};
    load(reply);
    ThreadsPlayerState player;
    // The pixel comparison would pass if the switched and the fresh page were wrong in the same
    // way. These two palettes are therefore held against the palette's present colours, once after
    // each switch.
    const auto check = [](const QWidget& page) {
        const auto* pane = page.findChild<MacThreadInfoSidebar*>();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(hex(pane->widget()->palette().color(QPalette::Window)), hex(Palette::panelBackground()));
        const auto* text = page.findChild<QLabel*>(QStringLiteral("thread-timeline-text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(hex(text->palette().color(QPalette::WindowText)), hex(Palette::bodyInk()));
    };
    expectFollowsASwitch([&] { return std::make_unique<ThreadPage>(model, player, hooks()); },
                         QStringLiteral("thread-page"), check);
}

// The Thread's smaller views shown elsewhere follow a switch as well.
TEST(ThreadViewsAppearanceTest, TheCardAndTheUpdateBannerFollowASwitch)
{
    // Takes the view over, gives it the wanted width and its own hinted height, and hands it back,
    // so every picture of a case has the same size.
    const auto sized = [](std::unique_ptr<QWidget> view, int width) {
        view->resize(width, view->sizeHint().height());
        return view;
    };
    struct Case {
        const char* name;
        MakeView make;
    };
    // Each maker builds its view from nothing on every call. expectFollowsASwitch() calls it twice
    // in a round, once before the switch and once after.
    const Case cases[] = {
        {"thread-card",
         [&] {
             ThreadCardShell::Content content;
             content.iconName = QStringLiteral("envelope");
             content.iconColor = Palette::shared()[Palette::Entry::accent];
             content.title = QStringLiteral("Quarterly planning");
             content.summary = QStringLiteral("Budget review moved to Thursday.");
             content.timestamp = QStringLiteral("Jan 3");
             return sized(std::make_unique<ThreadCardShell>(content, [] {}), 360);
         }},
        {"update-banner",
         [&] { return sized(std::make_unique<ThreadUpdateNoteBanner>(QStringLiteral("Quarterly planning")), 480); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFollowsASwitch(c.make, QString::fromLatin1(c.name));
    }
}

TEST(ThreadTimelineSectionBackendTest, AddsAnUpdateThroughTheStandIn)
{
    TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    const auto fetcher = std::make_shared<APIThreadDetailFetcher>(backend.sharedClient());
    const auto updates = std::make_shared<APIThreadUpdatesServer>(backend.sharedClient());
    ThreadDetailViewModel model("thr-seed-0000", {"Seeded", "", false, std::nullopt}, fetcher);
    // Must carry the same thread id as the detail model, since the update is created through this
    // model and the title passed to the hook comes from the other.
    ThreadSignalModel signalModel("thr-seed-0000", updates);

    Opened opened;
    QEventLoop opening;
    ThreadTimelineSection::Hooks hooks;
    // addThreadUpdate() returns before the backend has answered, so the test waits in an event
    // loop that this hook ends when the new note is opened.
    hooks.openMemoryTab = [&](const QString& id, const QString& title) {
        opened.tabs.emplace_back(id, title);
        opening.quit();
    };
    hooks.noteThreadUpdate = [&](const QString& id, const QString& title, bool isNew) {
        opened.notes.emplace_back(id, title, isNew);
    };
    ThreadTimelineSection section(&model, hooks);
    section.setSignals(&signalModel);
    EXPECT_TRUE(section.addUpdateButton()->isHidden()) << "no detail loaded yet";

    runTask(model.load(true));
    // The offer of updates is handed to the signal model by hand here; its last argument shows the
    // button when true and hides it when false, as the end of the test checks.
    signalModel.apply(std::nullopt, std::nullopt, true);
    EXPECT_FALSE(section.addUpdateButton()->isHidden());

    section.addThreadUpdate();
    // The button shows work in progress as soon as the call returns, before any event has been
    // handled.
    EXPECT_TRUE(section.addUpdateButton()->isWorking());
    // Ends the wait after 20 seconds if no tab is opened, so that a lost answer fails the size
    // check below and does not hang the run.
    QTimer::singleShot(std::chrono::seconds(20), &opening, &QEventLoop::quit);
    opening.exec();
    ASSERT_EQ(opened.tabs.size(), 1u);
    EXPECT_EQ(opened.tabs[0].second, "Untitled note");
    // A UUID written without braces has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(opened.tabs[0].first.size(), 36) << "a fresh lower-case UUID";
    EXPECT_EQ(opened.tabs[0].first, opened.tabs[0].first.toLower());
    EXPECT_EQ(opened.notes, (std::vector<std::tuple<QString, QString, bool>>{{opened.tabs[0].first, model.shell().title,
                                                                              true}}));
    EXPECT_FALSE(section.addUpdateButton()->isWorking());

    signalModel.apply(std::nullopt, std::nullopt, false);
    EXPECT_TRUE(section.addUpdateButton()->isHidden()) << "updates not offered";
}

TEST(ThreadSignalModelBackendTest, AnUnknownThreadMakesUpdatesUnavailableWithoutText)
{
    TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    ThreadSignalModel signalModel("thr-unknown", std::make_shared<APIThreadUpdatesServer>(backend.sharedClient()));

    // The task starts running at the call and not when it is awaited, so this creation is already
    // under way when the next line asks for another one.
    QCoro::Task<std::optional<QString>> first = signalModel.createUpdate();
    EXPECT_EQ(runTask(signalModel.createUpdate()), std::nullopt) << "a second start while one runs sends nothing";
    // Only now is the first creation waited for; the state checked below is the one it leaves
    // behind.
    EXPECT_EQ(runTask(std::move(first)), std::nullopt);
    // A thread the backend does not know is reported through this flag, apart from error(), which
    // stays empty. The creating flag has to come back down on this path as well, or a later
    // attempt would be taken for a second start.
    EXPECT_TRUE(signalModel.isUnavailable());
    EXPECT_EQ(signalModel.error(), std::nullopt);
    EXPECT_FALSE(signalModel.isCreatingUpdate());
}

} // namespace
