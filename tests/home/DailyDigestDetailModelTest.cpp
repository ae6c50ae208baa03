/*
 * Checks the digest detail model, its player and its screen against a test backend with a fixed
 * calendar day. Model tests load or step to a day, then look at the state, the dates, the queries
 * sent and the addresses handed to a fake media player. Screen tests build the full view, wait for
 * its model to settle and find widgets by object name. Opened and seen marks go through one
 * defaults file per test, so a second model or screen in the same test stands for a restart. The
 * last test swaps the fake player for the installed media framework.
 */
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/Clock.h"
#include "home/DailyDigestDetailModel.h"
#include "home/views/DailyDigestDetailView.h"
#include "home/views/DigestRowView.h"
#include "platform/MediaPlayerLibrary.h"
#include "../memories/FakeMediaPlayer.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const std::string digestRoute = "/api/private/cli/v1/digest";
using State = DailyDigestDetailModel::LoadState;

class DailyDigestDetailModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.server().seedDemoShapes("demo-user");
        // Noon of 2024-03-05 in the account's digest zone (UTC until set).
        backend.server().setCalendarNow(std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours(12));
    }

    // A null date asks for the current day. Each model from here shares the fixture's player and
    // defaults, so playback and remembered marks carry over from one model to the next within a
    // test.
    std::unique_ptr<DailyDigestDetailModel> makeModel(std::optional<QString> date, bool listen = false)
    {
        return std::make_unique<DailyDigestDetailModel>(std::move(date), listen,
                                                        DailyDigestDetailModel::backendServices(backend.client()), player,
                                                        defaults, [this](const QString& id, const QString&) { openedThreads.push_back(id); });
    }
    // The queries the digest requests went out with, in order.
    std::vector<std::string> digestQueries()
    {
        std::vector<std::string> queries;
        for (const auto& request : backend.server().requests("GET", digestRoute))
            queries.push_back(request.query);
        return queries;
    }
    void load(DailyDigestDetailModel& model, std::optional<QString> day) { runTask(model.load(std::move(day))); }
    void step(DailyDigestDetailModel& model, int days)
    {
        // Stepping returns nothing to await, so its end is recognised in two parts: a new digest
        // request has gone out, and the model is no longer loading. The state alone would not do,
        // since it could still be the settled state from before the step.
        const std::size_t before = digestQueries().size();
        model.step(days);
        ASSERT_TRUE(waitUntil([&] { return digestQueries().size() > before && model.state() != State::loading; }));
    }

    TestBackend backend;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    // Declared before the player, whose factory uses both this and the list of played addresses.
    // Members are destroyed in reverse order, so both are still there while the player goes away.
    FakeMediaPlayers players;
    std::vector<QUrl> played;
    DailyDigestPlayer player{[this](const QUrl& url, MediaPlayer::Observer observer) {
        // Records the address before passing it on, so the list shows each player that was asked
        // for, in order.
        played.push_back(url);
        return players.factory()(url, std::move(observer));
    }};
    std::vector<QString> openedThreads;
};

TEST_F(DailyDigestDetailModelTest, StepsBetweenDaysAndAsksForTheCurrentDayWithoutADate)
{
    const auto model = makeModel(std::nullopt);
    load(*model, model->date());
    ASSERT_EQ(model->state(), State::loaded);
    EXPECT_EQ(model->todayDate(), "2024-03-05");
    EXPECT_EQ(model->shownDate(), "2024-03-05");
    EXPECT_TRUE(model->canStepEarlier());
    EXPECT_FALSE(model->canStepLater());
    EXPECT_EQ(defaults.string(QStringLiteral("keldra.digest.opened")), "2024-03-05");

    step(*model, -1);
    EXPECT_EQ(model->shownDate(), "2024-03-04");
    EXPECT_TRUE(model->canStepLater());
    step(*model, +1);
    // Stepping back names the day, but stepping forward onto the current day sends an empty query
    // again, the same as opening without a date.
    EXPECT_EQ(digestQueries(), (std::vector<std::string>{"", "date=2024-03-04", ""}));

    // A failed load shows the unavailable state; stepping goes on from the day shown before.
    backend.server().failNext("GET", digestRoute, devserver::Fault{.status = 500, .body = "{}"});
    load(*model, std::nullopt);
    EXPECT_EQ(model->state(), State::unavailable);
    // The failed load leaves 2024-03-05 as the shown day, so the step of -1 below lands on
    // 2024-03-04.
    EXPECT_EQ(model->shownDate(), "2024-03-05");
    step(*model, -1);
    EXPECT_EQ(model->shownDate(), "2024-03-04");

    // A day of the future has no digest yet; opened from a link, Later stays enabled.
    const auto linked = makeModel(QStringLiteral("2024-03-06"));
    load(*linked, linked->date());
    EXPECT_EQ(linked->state(), State::none);
    EXPECT_EQ(linked->shownDate(), "2024-03-06");
    // This model has never received a digest, so it does not know the current day and cannot tell
    // that 2024-03-06 is past the end. That is why Later stays enabled.
    EXPECT_EQ(linked->todayDate(), std::nullopt);
    EXPECT_TRUE(linked->canStepLater());
}

TEST_F(DailyDigestDetailModelTest, ADayWithoutDigestDisablesBothStepsAndListensOnceOneArrives)
{
    // The listen flag is set, but there is nothing to play yet. The flag has to survive this empty
    // load and take effect on the first one that brings a digest.
    backend.server().scriptDigest({.missingReason = "no_digest_day"});
    const auto model = makeModel(std::nullopt, true);
    load(*model, std::nullopt);
    EXPECT_EQ(model->state(), State::none);
    EXPECT_FALSE(model->canStepEarlier());
    EXPECT_FALSE(model->canStepLater());
    // Only a day that has a digest is marked as opened.
    EXPECT_EQ(defaults.string(QStringLiteral("keldra.digest.opened")), std::nullopt);
    EXPECT_TRUE(played.empty());

    backend.server().scriptDigest({.audio = devserver::DigestAudio::signedParts});
    load(*model, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return played.size() == 1; }));
    EXPECT_TRUE(played.front().hasQuery()) << "the player reads the signed part's address";
    EXPECT_EQ(model->listenLabel(*model->digest()), "Listen to this digest");
    load(*model, std::nullopt);
    // Gives a wrongly started second playback the chance to show up; checking the count straight
    // after the load could miss work still queued in the event loop.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(played.size(), 1u) << "listening starts once";
}

// A built screen told to listen again plays nothing at once; a later load plays only while the
// screen has not played yet.
TEST_F(DailyDigestDetailModelTest, AListenFlagSetOnABuiltScreenWaitsForALoadAndPlaysOnce)
{
    backend.server().scriptDigest({.audio = devserver::DigestAudio::signedParts});
    const auto model = makeModel(std::nullopt);
    load(*model, std::nullopt);
    ASSERT_EQ(model->state(), State::loaded);
    // The digest is already loaded and has audio, so silence after this call shows that the flag
    // alone starts nothing.
    model->setListen(true);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(played.empty()) << "no load, no listening";
    load(*model, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return played.size() == 1; }));

    // Stops playback first, so that the next load cannot stay quiet merely because something is
    // still playing.
    player.stop();
    load(*model, std::nullopt);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(played.size(), 1u) << "once played, a screen does not start again";
}

TEST_F(DailyDigestDetailModelTest, WithoutOwnAudioItPlaysTheReadyBriefingsOfTheOwedThreads)
{
    // The digest's own audio is still pending, which makes the model fall back to the briefings of
    // the Threads and changes both the label and the note.
    backend.server().scriptDigest({.fullSections = true, .audio = devserver::DigestAudio::pending});
    const auto model = makeModel(std::nullopt);
    load(*model, std::nullopt);
    ASSERT_TRUE(model->digest());
    const APIDailyDigest digest = *model->digest();
    const std::vector<BriefingThread> threads = digest.briefingThreads();
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(model->listenLabel(digest), "Listen to today's Threads");
    EXPECT_EQ(model->listenNote(digest), "The digest's own audio is on its way.");
    EXPECT_TRUE(model->canListen(digest));
    // Ready, still rendering, and ready with a local file's address that must not reach the player.
    const devserver::SpeechOutcome outcomes[] = {devserver::SpeechOutcome::ready, devserver::SpeechOutcome::endless,
                                                 devserver::SpeechOutcome::localAddress};
    // Outcomes are paired with Threads by position: the first is ready, the second never finishes,
    // the third is ready with a local address. Only the first may become a track, so the queue
    // below has exactly one entry.
    for (std::size_t i = 0; i < threads.size(); ++i) {
        backend.server().scriptSpeech(threads[i].id.toStdString(), outcomes[i]);
        ASSERT_TRUE(backend.server().renderSpeech(threads[i].id.toStdString()));
    }
    runTask(model->play(digest));
    EXPECT_FALSE(model->preparing());
    ASSERT_EQ(player.tracks().size(), 1u);
    // The track's own id keeps the "thread:" prefix, while its Thread id is the bare id.
    EXPECT_EQ(player.tracks()[0].id, QStringLiteral("thread:") + threads[0].id);
    EXPECT_EQ(player.tracks()[0].threadId, threads[0].id);
    ASSERT_TRUE(waitUntil([&] { return played.size() == 1; }));

    // All unready: the note, and the queue already playing stays.
    for (const BriefingThread& thread : threads)
        backend.server().scriptSpeech(thread.id.toStdString(), devserver::SpeechOutcome::failed);
    // Adds a second kind of failure: the first Thread's status request gets a server error, while
    // the others answer that rendering failed. Neither kind may end the run early or clear the
    // queue.
    backend.server().failNext("GET", "/api/private/mobile/threads/" + threads[0].id.toStdString() + "/tts",
                              devserver::Fault{.status = 500, .body = "{}"});
    for (const BriefingThread& thread : threads)
        backend.server().renderSpeech(thread.id.toStdString());
    runTask(model->play(digest));
    EXPECT_EQ(model->playNote(), "None of these Threads has a briefing to play yet.");
    EXPECT_EQ(player.tracks().size(), 1u);
}

TEST_F(DailyDigestDetailModelTest, ABriefingRunThatEndsAfterAStepStartsNothing)
{
    backend.server().scriptDigest({.fullSections = true, .audio = devserver::DigestAudio::pending});
    const auto model = makeModel(std::nullopt);
    load(*model, std::nullopt);
    // A copy, because the step below replaces the model's digest while the detached run is still
    // using this one by reference.
    const APIDailyDigest digest = *model->digest();
    const QString first = digest.briefingThreads().front().id;
    backend.server().renderSpeech(first.toStdString());
    // The delay holds the first briefing request open for 300 ms, long enough to step to another
    // day while the run is waiting for it.
    backend.server().failNext("GET", "/api/private/mobile/threads/" + first.toStdString() + "/tts",
                              devserver::Fault{.delay = std::chrono::milliseconds(300)});
    bool ended = false;
    // Runs the playback without blocking the test and ties it to the model; the last callback
    // tells the test that the run is over.
    detach(model.get(), [&](Bound bound) -> QCoro::Task<void> { co_await bound(model->play(digest)); }, QStringLiteral("test"),
           [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return model->preparing(); }));
    // Moves to another day in the middle of the run. The briefings gathered for the old day must
    // then be dropped, leaving no tracks, no playback and the preparing flag off.
    step(*model, -1);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(player.tracks().empty());
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(model->preparing());

    // Closing the screen during a run: the run ends without touching anything.
    backend.server().failNext("GET", "/api/private/mobile/threads/" + first.toStdString() + "/tts",
                              devserver::Fault{.delay = std::chrono::milliseconds(300)});
    auto closing = makeModel(std::nullopt);
    load(*closing, std::nullopt);
    // Counted after the load, so that a higher number below can only come from the playback run.
    const std::size_t asked = backend.server().requests().size();
    detach(closing.get(), [&, model = closing.get()](Bound bound) -> QCoro::Task<void> { co_await bound(model->play(digest)); },
           QStringLiteral("test"));
    // Destroys the model while its run is still pending; the run is bound to the model and must
    // not touch it afterwards.
    closing.reset();
    // Waits for the request to reach the server. Without this, an empty list of played addresses
    // could just mean that the run had not begun.
    ASSERT_TRUE(waitUntil([&] { return backend.server().requests().size() > asked; }));
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(played.empty());
}

TEST_F(DailyDigestDetailModelTest, OpeningAThreadMarksItSeenForThatDay)
{
    const auto model = makeModel(std::nullopt);
    model->openThread(QStringLiteral("thread:x"), QStringLiteral("x"), QStringLiteral("X"));
    // The callback receives the bare id, and it is called even though no digest is loaded; only
    // the seen mark needs one.
    EXPECT_EQ(openedThreads, (std::vector<QString>{"x"}));
    EXPECT_TRUE(model->seen().empty()) << "nothing is recorded while no digest is held";
    load(*model, std::nullopt);
    model->openThread(QStringLiteral("thread:x"), QStringLiteral("x"), QStringLiteral("X"));
    EXPECT_EQ(model->seen(), (std::set<QString>{"thread:x"}));
    // A new model over the same defaults and backend has to start with the entry the first one
    // recorded.
    const auto again = makeModel(std::nullopt);
    load(*again, std::nullopt);
    EXPECT_EQ(again->seen(), (std::set<QString>{"thread:x"}));
}

TEST_F(DailyDigestDetailModelTest, TheScreenShowsEveryTableAndStepsBackToADayWithoutDigest)
{
    backend.server().scriptDigest({.fullSections = true});
    std::vector<QString> opened;
    // The calendar is fixed to UTC and US English, so titles such as "Tuesday, March 5" do not
    // depend on the machine's zone or language.
    DailyDigestDetailView screen(backend.sharedClient(), std::nullopt, false,
                                 [&](const QString& id, const QString&) { opened.push_back(id); }, defaults, Clock::system(),
                                 UserCalendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)});
    screen.resize(820, 1800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.model().state() == State::loaded; }));
    // Compares the titles in the order the widgets are found, so a missing, extra or misplaced
    // table fails the test.
    QStringList titles;
    for (auto* title : screen.findChildren<QLabel*>(QStringLiteral("digest-table-title")))
        titles << title->accessibleName();
    EXPECT_EQ(titles, (QStringList{"To do", "Waiting on others", "Your work", "Not moving", "Needs your answer"}));
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("digest-title"))->text(), "Tuesday, March 5");
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("digest-unlinked"))->text(),
              "Two pieces of work on your computer are not linked to a Thread.");
    screenshotsLightAndDark(screen, QStringLiteral("home-digest"));

    // A row that names a Thread opens it and marks it seen; one that names none does nothing.
    const QList<DigestRowView*> rows = screen.findChildren<DigestRowView*>(QStringLiteral("digest-row"));
    ASSERT_GE(rows.size(), 2);
    EXPECT_FALSE(rows.back()->row().action) << "the link entry names no Thread";
    EXPECT_TRUE(rows.back()->testAttribute(Qt::WA_TransparentForMouseEvents));
    rows.front()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(screen.model().seen().size(), 1u);

    // The shown day is the current one, so there is no later day to step to.
    EXPECT_FALSE(screen.findChild<QPushButton*>(QStringLiteral("digest-later"))->isEnabled());
    // Scripted before the click, because the click sends the request that this answer is meant
    // for.
    backend.server().scriptDigest({.missingReason = "no_digest_day"});
    screen.findChild<QPushButton*>(QStringLiteral("digest-earlier"))->click();
    ASSERT_TRUE(waitUntil([&] { return screen.model().state() == State::none; }));
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("digest-title"))->text(), "Monday, March 4");
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("digest-empty-title"))->text(), "No digest that day");
    // One takes the singular sentence, small counts are spelled out as in "Two pieces" above, 12
    // is written in digits, and zero gives no sentence at all.
    EXPECT_EQ(DailyDigestDetailView::unlinkedSentence(1), "One piece of work on your computer is not linked to a Thread.");
    EXPECT_EQ(DailyDigestDetailView::unlinkedSentence(12), "12 pieces of work on your computer are not linked to a Thread.");
    EXPECT_EQ(DailyDigestDetailView::unlinkedSentence(0), "");
}

// The bar stays while pages come and go: each appearance gives it its own inks, and a day button that
// cannot step is its symbol faded to 0.35. The title of a day without digest keeps the day title's
// tracking.
TEST_F(DailyDigestDetailModelTest, TheTopBarTakesEachAppearancesInksAndADayWithoutDigestItsTitle)
{
    backend.server().scriptDigest({.missingReason = "no_digest_day"});
    DailyDigestDetailView screen(backend.sharedClient(), QStringLiteral("2024-03-04"), false,
                                 [](const QString&, const QString&) {}, defaults, Clock::system(),
                                 UserCalendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)});
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.model().state() == State::none; }));
    const auto* title = screen.findChild<QLabel*>(QStringLiteral("digest-title"));
    ASSERT_NE(title, nullptr);
    // The spacing type is checked as well, since -0.3 means points of distance only when it is
    // absolute; as a percentage it would mean something else.
    EXPECT_NEAR(title->font().letterSpacing(), -0.3, 0.01);
    EXPECT_EQ(title->font().letterSpacingType(), QFont::AbsoluteSpacing);

    auto* later = screen.findChild<QPushButton*>(QStringLiteral("digest-later"));
    // The most opaque pixel of a symbol: its ink.
    const auto strongest = [](const QPixmap& pixmap) {
        // This format keeps colour apart from alpha, so a half-transparent edge pixel does not
        // read as a darker ink.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // Starts fully transparent and is replaced only by a strictly higher alpha. Among equally
        // opaque pixels the first one found wins, and a blank picture yields 0.
        QRgb ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                    ink = image.pixel(x, y);
        return ink;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        // Lets the widgets take in the appearance change before their palettes and icons are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("digest-bar-title"))->palette().color(QPalette::WindowText),
                  QColor(dark ? 0xD3CCC6 : 0x404040));
        const QPixmap enabled = later->icon().pixmap(QSize(13, 13), 1.0, QIcon::Normal);
        const QPixmap faded = later->icon().pixmap(QSize(13, 13), 1.0, QIcon::Disabled);
        // Building a QColor from a QRgb ignores the alpha, so only the three colour channels are
        // compared. Their differences may add up to 3 to allow for rounding in the drawing.
        const QColor ink(strongest(enabled));
        const QColor expected(dark ? 0xA39B95 : 0x737373);
        EXPECT_LE(std::abs(ink.red() - expected.red()) + std::abs(ink.green() - expected.green())
                      + std::abs(ink.blue() - expected.blue()), 3)
            << ink.name().toStdString();
        // With a fully opaque enabled symbol of alpha 255, the faded one should be near 89, and 88
        // to 91 pass.
        EXPECT_NEAR(qAlpha(strongest(faded)), 0.35 * qAlpha(strongest(enabled)), 2);
        // The line under the bar is the separator, not the frame style's dark line.
        const auto* line = screen.findChild<QWidget*>(QStringLiteral("digest-divider"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->autoFillBackground());
        // The separator colour is read inside the loop, so it is compared under the appearance in
        // force on each turn.
        EXPECT_EQ(line->palette().color(QPalette::Window), Palette::separator());
    }
    Appearance::shared().setOverride(std::nullopt);
}

// The opening paragraphs' lines stand 8 points further apart than the font's own spacing.
TEST_F(DailyDigestDetailModelTest, TheOpeningParagraphsOpenTheirLinesEightPointsApart)
{
    backend.server().scriptDigest({.fullSections = true});
    DailyDigestDetailView screen(backend.sharedClient(), std::nullopt, false, [](const QString&, const QString&) {},
                                 defaults, Clock::system(),
                                 UserCalendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)});
    // A narrow width, so that the paragraphs wrap and there are gaps between lines to measure.
    screen.resize(420, 1800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.model().state() == State::loaded; }));
    QCoreApplication::processEvents();
    const QList<QLabel*> paragraphs = screen.findChildren<QLabel*>(QStringLiteral("digest-paragraph"));
    ASSERT_FALSE(paragraphs.isEmpty());
    EXPECT_EQ(paragraphs.front()->accessibleName(), screen.model().digest()->briefParagraphs().front());
    bool wrapped = false;
    for (const QLabel* paragraph : paragraphs) {
        // A plain label with the same font, text and width serves as the yardstick; whatever
        // height the real paragraph has beyond it is the added line spacing.
        QLabel plain;
        plain.setFont(paragraph->font());
        plain.setWordWrap(true);
        plain.setText(paragraph->accessibleName());
        const int width = paragraph->contentsRect().width();
        const int plainHeight = plain.heightForWidth(width);
        // Derives the number of lines from the plain height. Rounding absorbs small differences
        // between the label's height and a whole multiple of the font's line spacing.
        const int lines = qRound(double(plainHeight) / QFontMetrics(paragraph->font()).lineSpacing());
        wrapped = wrapped || lines > 1;
        // Only the gaps between lines grow: three lines have two gaps and should be 16 taller,
        // while a single line should gain nothing.
        EXPECT_NEAR(paragraph->heightForWidth(width) - plainHeight, (lines - 1) * 8, 2)
            << paragraph->accessibleName().toStdString();
    }
    // Guards against an empty proof: if every paragraph fitted on one line, the loop would only
    // have compared differences near zero.
    EXPECT_TRUE(wrapped) << "a paragraph of more than one line";
}

// Each Thread a digest names, in the order its tables show them.
std::vector<std::pair<QString, QString>> digestThreads(const APIDailyDigest& digest)
{
    std::vector<std::pair<QString, QString>> threads;
    // Generic, so that it accepts each section's own entry type. The number 7 is the length of
    // "thread:", so "thread:abc" gives "abc" and a bare "thread:" is skipped. A Thread named by
    // two entries is listed twice, because each entry has its own row.
    const auto add = [&](const auto& entries) {
        for (const auto& entry : entries)
            if (entry.threadRef.startsWith(QStringLiteral("thread:")) && entry.threadRef.size() > 7)
                threads.emplace_back(entry.threadRef.mid(7), entry.threadSubject);
    };
    add(digest.sections.owed);
    add(digest.sections.waiting);
    add(digest.sections.work);
    add(digest.sections.stale);
    add(digest.sections.confirm);
    return threads;
}

// What the open callback received, together with whether the clicked row still existed at that
// moment.
struct OpenedFromRow {
    QString id;
    QString subject;
    bool rowAlive = false;
    // The comparison covers rowAlive too. The expected entries all hold true, so a row freed
    // during its click fails the test even when the id and the subject are right.
    bool operator==(const OpenedFromRow&) const = default;
    // GoogleTest finds this by name to print a failed comparison, so the message says which row
    // was freed too early.
    friend void PrintTo(const OpenedFromRow& opened, std::ostream* out)
    {
        *out << opened.id.toStdString() << " \"" << opened.subject.toStdString() << "\""
             << (opened.rowAlive ? "" : " (its row freed during the click)");
    }
};

// Leaves out rows without an action, which open nothing. The rest line up with the list of Threads
// by position, which the restart test relies on.
QList<DigestRowView*> openingRows(const QWidget& screen)
{
    QList<DigestRowView*> rows;
    for (DigestRowView* row : screen.findChildren<DigestRowView*>(QStringLiteral("digest-row")))
        if (row->row().action)
            rows << row;
    return rows;
}

// Opening a Thread marks it seen, which rebuilds the rows at once: the clicked row, and the subject its
// action holds, must outlive the click. A start after one that saw a Thread, as after a restart.
TEST_F(DailyDigestDetailModelTest, AfterARestartEachItemOpensItsThreadWithItsSubject)
{
    backend.server().scriptDigest({.fullSections = true});
    const UserCalendar calendar{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
    {
        // Lives in its own block, so it is gone before the second screen is built; what remains of
        // it is what was stored.
        DailyDigestDetailView first(backend.sharedClient(), std::nullopt, false, [](const QString&, const QString&) {}, defaults,
                                    Clock::system(), calendar);
        first.show();
        ASSERT_TRUE(waitUntil([&] { return first.model().state() == State::loaded; }));
        openingRows(first).front()->click();
    }
    std::vector<OpenedFromRow> opened;
    // A QPointer turns null by itself when its row is destroyed, which lets the callback test for
    // the row without touching freed memory.
    QPointer<DigestRowView> clicked;
    DailyDigestDetailView screen(
        backend.sharedClient(), std::nullopt, false,
        [&](const QString& id, const QString& subject) { opened.push_back({id, subject, !clicked.isNull()}); }, defaults,
        Clock::system(), calendar);
    screen.resize(820, 1800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.model().state() == State::loaded; }));
    ASSERT_EQ(screen.model().seen().size(), 1u) << "the first start's open is remembered";
    std::vector<OpenedFromRow> expected;
    for (const auto& [id, subject] : digestThreads(*screen.model().digest()))
        expected.push_back({id, subject, true});
    ASSERT_GE(expected.size(), 3u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Fetched again on each turn, because the previous click replaced the rows and the old
        // pointers no longer hold.
        const QList<DigestRowView*> rows = openingRows(screen);
        ASSERT_EQ(std::size_t(rows.size()), expected.size());
        clicked = rows[int(i)];
        clicked->click();
        // Rows handed to deleteLater are freed only when their deferred delete event is delivered.
        // Sending those events here, after the click has returned, separates a proper late release
        // from one made during the click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(clicked.isNull()) << "the rows the click replaced are freed once it has returned";
    }
    EXPECT_EQ(opened, expected);
}

// On the tests' PulseAudio null sink: the media framework reads the signed parts and plays them to
// their end.
TEST_F(DailyDigestDetailModelTest, TheDigestsOwnPartsPlayThroughOnTheMediaFramework)
{
    backend.server().scriptDigest({.audio = devserver::DigestAudio::signedParts});
    // Declared before the model, which keeps using this player and is therefore destroyed first.
    DailyDigestPlayer real(MediaPlayerLibrary::installed().factory());
    DailyDigestDetailModel model(std::nullopt, false, DailyDigestDetailModel::backendServices(backend.client()), real, defaults, {});
    runTask(model.load(std::nullopt));
    ASSERT_TRUE(model.digest());
    const std::vector<DailyDigestTrack> tracks = model.digest()->tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_TRUE(tracks[0].url.hasQuery());
    runTask(model.play(*model.digest()));
    ASSERT_TRUE(real.hasPlatformPlayer());
    // A known duration shows that the framework has really opened the part, not just been given
    // its address.
    ASSERT_TRUE(waitUntil([&] { return real.durationSeconds() > 0.5; }));
    EXPECT_TRUE(real.isPlaying());
    // The queue empties once the last part has ended. Playback runs in real time, so this wait
    // gets a longer limit of 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return real.tracks().empty(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(real.isPlaying());

}

} // namespace
