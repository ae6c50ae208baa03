/*
 * Checks the recording bar and its waveform, from the values pushed in to the text, bar heights
 * and callbacks that come out. The first tests drive a SpeechWaveformView alone, with sizes that
 * make the heights easy to work out. The fixture then builds the whole bar and finds its child
 * widgets by object name, so renaming one leaves a null pointer here. The screenshot test changes
 * the shared appearance and must put it back.
 */
#include "recording/views/MacVoiceRecordingBar.h"
#include "recording/views/SpeechWaveformView.h"
#include "support/EqualDigitsChecks.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

SpeechWaveformView barsOf(int count)
{
    // The shortest bar is 3 high and the tallest, at level 1, is 32.
    return SpeechWaveformView(0, count, 3, 2.5, 32, 3);
}

TEST(SpeechWaveformViewTest, BarCountStaysWithinTwoToTwentyFour)
{
    const std::pair<int, int> rows[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {12, 12}, {24, 24}, {25, 24}, {1000, 24}};
    for (const auto& [asked, kept] : rows) {
        SCOPED_TRACE(asked);
        SpeechWaveformView view(0, asked, 3, 2.5, 32, 3);
        EXPECT_EQ(view.barCount(), kept);
        view.setAudioLevel(1);
        // The newest level sits on the last bar, at index kept - 1.
        EXPECT_EQ(view.smoothedLevels()[static_cast<size_t>(kept - 1)], 1.0);
        EXPECT_EQ(view.barHeight(kept - 1), 32);
        EXPECT_EQ(view.barHeight(kept), 0) << "no bar past the count";
    }
}

TEST(SpeechWaveformViewTest, ALevelMovesLeftOneBarPerChangeShrinking)
{
    SpeechWaveformView view(0.7f, 4, 3, 2.5, 32, 3);
    for (int bar = 0; bar < 4; ++bar)
        EXPECT_EQ(view.barHeight(bar), 3) << "the first level is not shown before it changes";

    // Each change moves the levels one bar left and multiplies them by 0.85. The 1 enters at bar
    // 3, is 0.85 at bar 2 after the next change and 0.85 * 0.85 = 0.7225 at bar 1 after the third.
    view.setAudioLevel(1);
    view.setAudioLevel(0);
    view.setAudioLevel(0.5f);
    view.setAudioLevel(0.5f); // unchanged: nothing moves
    const auto& levels = view.smoothedLevels();
    EXPECT_DOUBLE_EQ(levels[0], 0);
    EXPECT_DOUBLE_EQ(levels[1], 0.7225);
    EXPECT_DOUBLE_EQ(levels[2], 0);
    EXPECT_DOUBLE_EQ(levels[3], 0.5);
    // A height is the minimum plus the level's share of the range, 32 - 3 = 29, so this bar is
    // about 23.95 high.
    EXPECT_DOUBLE_EQ(view.barHeight(1), 3 + 0.7225 * 29);
    EXPECT_EQ(levels[4], 0) << "levels beyond the count are untouched";
}

TEST(SpeechWaveformViewTest, LevelsThatAreNotFiniteOrNegativeCountAsZero)
{
    SpeechWaveformView view = barsOf(3);
    for (const float bad : {nan, inf, -inf, -0.5f}) {
        SCOPED_TRACE(bad);
        // Setting a good level first makes each bad one a real change. Otherwise the view would
        // already be at 0 and the checks would pass without testing anything.
        view.setAudioLevel(0.8f);
        view.setAudioLevel(bad);
        EXPECT_EQ(view.audioLevel(), 0);
        EXPECT_EQ(view.smoothedLevels()[2], 0);
        EXPECT_EQ(view.barHeight(2), 3);
    }
    // Levels are not capped at 1: this bar is 46.5 high, above the nominal 32.
    view.setAudioLevel(1.5f);
    EXPECT_DOUBLE_EQ(view.barHeight(2), 3 + 1.5 * 29) << "above 1 follows the formula";
}

class VoiceRecordingBarTest : public ::testing::Test {
protected:
    // The callbacks touch counters that are declared, and so initialized, after the bar. That
    // works because they run only on a click, once the fixture is complete. The pointers below
    // search the bar, so they must stay after it.
    MacVoiceRecordingBar bar{0.4f, 7, false, [this] { ++cancels; }, [this] { ++stops; }};
    QToolButton* cancel = bar.findChild<QToolButton*>(QStringLiteral("voice-cancel"));
    QToolButton* done = bar.findChild<QToolButton*>(QStringLiteral("voice-stop"));
    QLabel* time = bar.findChild<QLabel*>(QStringLiteral("voice-time"));
    QLabel* status = bar.findChild<QLabel*>(QStringLiteral("voice-status"));
    int cancels = 0;
    int stops = 0;
};

TEST_F(VoiceRecordingBarTest, TimeReadsWholeMinutesAndSeconds)
{
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    // Minutes run past 59 with no hours field: 3725 is 62 * 60 + 5. Fractions are dropped, and
    // negative or non-finite durations read as zero.
    const std::pair<double, const char*> rows[] = {
        {7, "0:07"}, {59.9, "0:59"}, {60, "1:00"}, {750, "12:30"}, {3725, "62:05"}, {-3, "0:00"}, {nanD, "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& [duration, text] : rows) {
        SCOPED_TRACE(duration);
        bar.setValues(0, duration, false);
        EXPECT_EQ(bar.timeText(), text);
        EXPECT_EQ(time->text(), text);
    }
    // The time keeps its width as it counts.
    test::expectEqualDigitsLabel(*time);
}

TEST_F(VoiceRecordingBarTest, ButtonsCallTheOwnerOnlyWhileRecording)
{
    // A child widget counts as visible only once its window is shown, so the visibility checks
    // below need this.
    bar.show();
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), "Done");
    cancel->click();
    done->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(bar.waveform()->isVisible());
    EXPECT_TRUE(time->isVisible());
    EXPECT_FALSE(status->isVisible());

    // While transcribing, both buttons stay on screen but their clicks reach no callback, so the
    // counters remain at 1.
    bar.setValues(0.4f, 8, true);
    cancel->click();
    done->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(bar.waveform()->isVisible());
    EXPECT_FALSE(time->isVisible());
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), "Transcribing...");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(done->isVisible());
}

TEST_F(VoiceRecordingBarTest, TheLevelReachesTheWaveform)
{
    bar.setValues(0.9f, 8, false);
    EXPECT_EQ(bar.waveform()->barCount(), 24);
    // With 24 bars, the newest level is at index 23.
    EXPECT_FLOAT_EQ(bar.waveform()->smoothedLevels()[23], 0.9);
    EXPECT_EQ(bar.waveform()->height(), 28);
}

TEST_F(VoiceRecordingBarTest, Screenshots)
{
    // Indexed by the transcribing flag: 0 is recording, 1 is transcribing.
    test::LightAndDark recordingAndTranscribing[2];
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const bool transcribing : {false, true}) {
            MacVoiceRecordingBar shown(0, 83, transcribing, {}, {});
            // Each level differs from the one before it, because a repeated level would not move
            // the bars.
            for (const float level : {0.2f, 0.9f, 0.4f, 0.7f, 0.1f, 0.6f, 0.95f, 0.3f})
                shown.setValues(level, 83, transcribing);
            shown.resize(520, 44);
            const QString name = QStringLiteral("voice-recording-bar-%1-%2")
                                     .arg(transcribing ? "transcribing" : "recording", dark ? "dark" : "light");
            recordingAndTranscribing[transcribing].of(dark) = test::takeScreenshot(shown, name);
        }
    }
    for (const test::LightAndDark& shots : recordingAndTranscribing)
        EXPECT_TRUE(test::drawnInLightAndDark(shots));
    // The two states must not draw the same picture.
    EXPECT_TRUE(recordingAndTranscribing[0].light != recordingAndTranscribing[1].light);
    // The override is shared by the whole process, so later tests would inherit the last one,
    // dark, without this.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
