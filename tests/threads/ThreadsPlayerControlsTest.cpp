#include "threads/views/ThreadsPlayerControls.h"

#include "threads/ThreadsPlayerState.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

ThreadTrack briefing(const char* id)
{
    ThreadTrack track;
    track.id = QString::fromLatin1(id);
    track.title = track.id;
    track.ttsStatus = QStringLiteral("none");
    track.durationSeconds = 100;
    return track;
}

} // namespace

// The card's first press selects its own Thread, later presses pause and resume it; the playhead,
// time and speed act on the shared state.
TEST(ThreadsPlayerControlsTest, ControlsDriveTheirOwnTrack)
{
    ThreadsPlayerState state;
    state.setTracks({briefing("A"), briefing("B")});
    ThreadsPlayerControls controls(state, QStringLiteral("B"));
    controls.show();
    EXPECT_FALSE(controls.progressSlider()->isEnabled());

    controls.playButton()->click();
    EXPECT_EQ(state.currentTrackId(), "B");
    EXPECT_FALSE(state.isPlaying());
    EXPECT_EQ(controls.playButton()->text(), "Play");
    controls.playButton()->click();
    EXPECT_TRUE(state.isPlaying());
    EXPECT_EQ(controls.playButton()->text(), "Pause");

    controls.progressSlider()->setValue(500);
    emit controls.progressSlider()->sliderReleased();
    EXPECT_DOUBLE_EQ(state.progress(), 0.5);
    EXPECT_EQ(controls.elapsedLabel()->text(), "0:50");

    controls.speedChoice()->setCurrentIndex(3);
    EXPECT_EQ(state.playbackSpeed(), PlaybackSpeed::slow);
    EXPECT_EQ(controls.speedChoice()->currentText(), "0.75×");

    // Another card's Thread taking over leaves this one at rest.
    ThreadsPlayerControls other(state, QStringLiteral("A"));
    other.playButton()->click();
    EXPECT_EQ(state.currentTrackId(), "A");
    EXPECT_EQ(controls.playButton()->text(), "Play");
    EXPECT_EQ(controls.elapsedLabel()->text(), "0:00");
    EXPECT_FALSE(controls.progressSlider()->isEnabled());
}
