/*
 * Runs a recording's silence and time-limit warnings on a test clock, without audio or a desktop.
 * The fixture gives the alert callbacks that read a NoSpeechTracker and note what the alert asks
 * for. Its record() then adds chunks to the tracker and runs check() after each, so the tests move
 * through hours of recording in 5 s steps. Answers reach the alert either directly through
 * answer() or as the notification center's actionInvoked signal. The last test needs no fixture
 * and looks at the arguments sent to the desktop.
 */
#include "providers/PushRegistration.h"
#include "recording/NoSpeechTracker.h"
#include "recording/RecordingSilenceAlert.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using Warning = RecordingSilenceAlert::Warning;
using std::chrono::seconds;

// A recording whose time is the test clock's and whose chunks are all silent unless told.
class SilenceAlertTest : public ::testing::Test {
protected:
    SilenceAlertTest()
    {
        // The callbacks are matched by position: seconds of silence since the last keep, seconds
        // elapsed, keep, stop now, automatic stop with its reason, and show.
        alert.watch({
            [this] { return tracker.silentSeconds(tracker.keptAt); },
            [this] { return elapsed(); },
            [this] { tracker.keep(elapsed()); },
            [this] { ++stopNowCount; },
            [this](Warning reason) -> QCoro::Task<void> {
                stops.push_back(reason);
                co_return;
            },
            [this] { ++shownCount; },
        });
    }

    double elapsed() const { return std::chrono::duration<double>(clock.now() - start).count(); }

    // Advances the recording by whole 5 s chunks of the given kind, checking after each.
    void record(int chunkSeconds, bool speech = false)
    {
        // Whole chunks round up: record(7) would advance 10 s, so callers pass multiples of 5.
        for (int done = 0; done < chunkSeconds; done += 5) {
            const double from = elapsed();
            clock.advance(seconds(5));
            // Each chunk begins where the one before ended, so the tracker sees no gaps.
            tracker.chunks[next++] = {from, elapsed(), speech};
            runTask(alert.check());
        }
    }

    TestClock clock;
    // Initialised from the clock, so it must stay declared after it.
    const Timestamp start = clock.now();
    NoSpeechTracker tracker;
    std::int64_t next = 0;
    // No desktop to show notifications on: posting fails, and the warning still counts as posted.
    UserNotificationCenter center{QDBusConnection(QStringLiteral("no-desktop"))};
    RecordingSilenceAlert alert{center};
    std::vector<Warning> stops;
    int stopNowCount = 0;
    int shownCount = 0;
};

TEST_F(SilenceAlertTest, TenMinutesOfSilenceWarnsAtFiveAndStopsAtTen)
{
    // 59 chunks, one short of five minutes; the next one brings the silence to 300 s.
    record(295);
    EXPECT_EQ(alert.posted(), std::nullopt);
    record(5);
    EXPECT_EQ(alert.posted(), Warning::noSpeech);

    // Keeping restarts the count: the next check withdraws the warning.
    alert.answer(QStringLiteral("KEEP_RECORDING"));
    // Kept at 300 s, so the check at 305 s sees 5 s of silence; 295 s more make five minutes
    // again, and the 300 s after that make ten.
    record(5);
    EXPECT_EQ(alert.posted(), std::nullopt);
    record(295);
    EXPECT_EQ(alert.posted(), Warning::noSpeech);
    EXPECT_TRUE(stops.empty());
    record(300);
    EXPECT_EQ(stops, std::vector<Warning>{Warning::noSpeech});
    EXPECT_EQ(alert.posted(), std::nullopt) << "withdrawn before the stop";
    EXPECT_FALSE(alert.isWatching());
}

TEST_F(SilenceAlertTest, FourHoursWarnAtThreeFiftyFiveAndStop)
{
    // Someone speaks in every chunk.
    record(14'095, true);
    EXPECT_EQ(alert.posted(), std::nullopt);
    // Now at 14,100 s, which is 3 h 55 min. The 300 s recorded below reach 14,400 s, the full four
    // hours.
    record(5, true);
    EXPECT_EQ(alert.posted(), Warning::timeLimit);
    alert.answer(QStringLiteral("default"));
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(alert.posted(), Warning::timeLimit) << "answering changes nothing shown";
    record(300, true);
    EXPECT_EQ(stops, std::vector<Warning>{Warning::timeLimit});
}

TEST_F(SilenceAlertTest, SilenceWinsOverTheTimeLimitAndStopNowStops)
{
    // The last speech ends at 13,800 s, so 300 s later both warnings fall due at the same check.
    record(13'800, true);
    record(300);
    EXPECT_EQ(elapsed(), 14'100);
    EXPECT_EQ(alert.posted(), Warning::noSpeech);
    alert.answer(QStringLiteral("STOP_RECORDING"));
    EXPECT_EQ(stopNowCount, 1);
    // The stop-now callback here just counts, so the test ends the watch itself.
    alert.cancel();
    EXPECT_EQ(alert.posted(), std::nullopt);
    EXPECT_FALSE(alert.isWatching());
}

// The warnings' answers come through the program's category registry, which stays registered.
TEST_F(SilenceAlertTest, AnswersReachTheAlertThroughItsRegisteredCategories)
{
    const auto& categories = PushRegistration::shared().localCategories;
    ASSERT_TRUE(categories.contains(QStringLiteral("RECORDING_NO_SPEECH")));
    ASSERT_TRUE(categories.contains(QStringLiteral("RECORDING_TIME_LIMIT")));

    // The signal carries the notification's identifier, its category and the chosen action. The
    // third signal asks for a stop too, but under another identifier and category, so the count
    // must stay at 1.
    emit center.actionInvoked(QStringLiteral("recording-auto-stop"), QStringLiteral("RECORDING_TIME_LIMIT"),
                              QStringLiteral("STOP_RECORDING"));
    emit center.actionInvoked(QStringLiteral("recording-auto-stop"), QStringLiteral("RECORDING_NO_SPEECH"),
                              QStringLiteral("default"));
    emit center.actionInvoked(QStringLiteral("other"), QStringLiteral("DAILY_DIGEST"), QStringLiteral("STOP_RECORDING"));
    EXPECT_EQ(stopNowCount, 1);
    EXPECT_EQ(shownCount, 1);

    alert.cancel();
    EXPECT_TRUE(categories.contains(QStringLiteral("RECORDING_NO_SPEECH")));
}

TEST(SilenceAlertNotificationTest, WarningsAsTheDesktopReceivesThem)
{
    const auto arguments = [](Warning warning) {
        return UserNotificationCenter::notifyArguments(RecordingSilenceAlert::request(warning),
                                                       RecordingSilenceAlert::category(warning).actions, 7);
    };
    const QVariantList noSpeech = arguments(Warning::noSpeech);
    ASSERT_EQ(noSpeech.size(), 8);
    EXPECT_EQ(noSpeech[1].toUInt(), 7u) << "replaces the warning on screen";
    EXPECT_EQ(noSpeech[3].toString(), "No speech detected");
    EXPECT_EQ(noSpeech[4].toString(), "This recording will stop in 5 minutes.");
    // Keys and labels alternate in this list, so each action takes two entries.
    EXPECT_EQ(noSpeech[5].toStringList(), (QStringList{"default", "", "KEEP_RECORDING", "Keep Recording",
                                                       "STOP_RECORDING", "Stop Now"}));
    EXPECT_EQ(noSpeech[6].toMap().value("category").toString(), "RECORDING_NO_SPEECH");
    EXPECT_TRUE(noSpeech[6].toMap().contains("sound-name"));

    const QVariantList timeLimit = arguments(Warning::timeLimit);
    EXPECT_EQ(timeLimit[3].toString(), "Recording limit");
    // Keep Recording is missing here: in the fixture, keeping restarts the silence count and
    // leaves the elapsed time alone.
    EXPECT_EQ(timeLimit[5].toStringList(), (QStringList{"default", "", "STOP_RECORDING", "Stop Now"}));
    EXPECT_EQ(timeLimit[6].toMap().value("category").toString(), "RECORDING_TIME_LIMIT");
    EXPECT_EQ(RecordingSilenceAlert::request(Warning::timeLimit).identifier, "recording-auto-stop");
}

} // namespace
} // namespace keldra::test
