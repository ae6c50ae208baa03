/*
 * Drives ImportAudioPlayback and the ImportAudioPlayer row with scripted media players, so no
 * sound is decoded or played. A test hands the factory of a FakeMediaPlayers to the object under
 * test, which makes a player through it, and then acts as the media engine by calling ready(),
 * tick(), end() or fail() on last(). The results are read from the playback state, from the
 * widgets, or from the seeks the fake recorded. A player has to exist before last() is used, so
 * loading or showing comes first.
 */
#include "imports/ImportAudioPlayback.h"
#include "imports/views/ImportAudioPlayer.h"
#include "memories/FakeMediaPlayer.h"
#include "support/EqualDigitsChecks.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <limits>

using namespace keldra;
using namespace keldra::test;

namespace {

const QUrl recordingAddress(QStringLiteral("https://storage.example/a.m4a"));

// Loading, playing, the end and teardown as the player row follows them.
TEST(ImportAudioPlaybackTest, LoadsOncePlaysToTheEndAndTearsDown)
{
    FakeMediaPlayers players;
    ImportAudioPlayback playback(players.factory());
    playback.toggle();
    EXPECT_FALSE(playback.isPlaying()) << "nothing loaded, nothing plays";

    playback.load(recordingAddress);
    playback.load(recordingAddress);
    EXPECT_EQ(players.count(), 1) << "the same recordingAddress keeps its player";
    EXPECT_FALSE(playback.isReady());
    players.last().ready(3725);
    EXPECT_TRUE(playback.isReady());
    EXPECT_EQ(playback.duration(), 3725);

    playback.toggle();
    EXPECT_TRUE(playback.isPlaying());
    players.last().tick(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(playback.currentTime(), 0) << "a time that is no number reads as 0";
    players.last().tick(65);
    EXPECT_EQ(playback.currentTime(), 65);
    players.last().end();
    EXPECT_FALSE(playback.isPlaying());
    // Reaching the end rewinds: the one recorded seek is the jump to 0 that the playback made
    // itself, and the two ticks before it added none.
    EXPECT_EQ(players.last().calls->seeks, std::vector<double>{0});

    playback.seek(12);
    // The new position reads back at once; the test sends no tick from the player in between.
    EXPECT_EQ(playback.currentTime(), 12);
    EXPECT_FALSE(playback.isPlaying()) << "seeking while paused starts nothing";

    playback.teardown();
    EXPECT_FALSE(players.isAlive(0));
    EXPECT_FALSE(playback.isReady());
    EXPECT_EQ(playback.duration(), 3725) << "the times stay";
    playback.load(recordingAddress);
    // count() includes players already destroyed, so 2 means a second one was made for the same
    // address.
    EXPECT_EQ(players.count(), 2) << "after a teardown the recordingAddress loads afresh";
}

TEST(ImportAudioPlaybackTest, ThePlayerRowSaysWhenAFileCannotPlay)
{
    FakeMediaPlayers players;
    ImportAudioPlayer row(recordingAddress, players.factory());
    row.show();
    ASSERT_EQ(players.count(), 1);
    auto* play = row.findChild<QPushButton*>(QStringLiteral("import-audio-play"));
    ASSERT_NE(play, nullptr);
    // The button waits for ready(). A failure must not enable it either, which is checked again
    // after fail().
    EXPECT_FALSE(play->isEnabled());
    for (const char* name : {"import-audio-elapsed", "import-audio-total"})
        test::expectEqualDigitsLabel(*row.findChild<QLabel*>(QString::fromLatin1(name)));
    // The failure sentence takes the place of the total time, in the same label.
    players.last().fail();
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("import-audio-total"))->text(), QStringLiteral("Can't play this file"));
    EXPECT_FALSE(play->isEnabled());
    row.hide();
    EXPECT_FALSE(players.isAlive(0)) << "hidden, the player goes";
}

// The button is a filled accent circle, dimmed until the recording is ready; the times are faint.
TEST(ImportAudioPlaybackTest, ThePlayerRowDrawsItsButtonAndTimesInTheAccentAndFaintInks)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        FakeMediaPlayers players;
        ImportAudioPlayer row(recordingAddress, players.factory());
        row.show();
        auto* play = row.findChild<QPushButton*>(QStringLiteral("import-audio-play"));
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->size(), QSize(44, 44));
        for (const char* name : {"import-audio-elapsed", "import-audio-total"}) {
            const QLabel* time = row.findChild<QLabel*>(QString::fromLatin1(name));
            EXPECT_EQ(time->palette().color(QPalette::WindowText).rgb(), Palette::faintInk().rgb()) << name;
        }
        // The button is 44 by 44, so its circle has its centre at (22, 22) and a radius of 22. The
        // point (4, 22) lies 18 from the centre, inside the circle and near its left edge.
        EXPECT_NE(play->grab().toImage().pixelColor(4, 22).rgb(), Palette::accent().rgb()) << "dimmed while loading";
        players.last().ready(65);
        const QImage ready = play->grab().toImage();
        EXPECT_EQ(ready.pixelColor(4, 22).rgb(), Palette::accent().rgb()) << "filled to its edge when ready";
        // The corner is about 31 from the centre, beyond the radius of 22, so the accent colour
        // there would mean a square button.
        EXPECT_NE(ready.pixelColor(0, 0).rgb(), Palette::accent().rgb()) << "round";
        EXPECT_EQ(play->accessibleName(), QStringLiteral("Play the original recording"));

        // A click on the track or a key moves the position as a drag does.
        auto* position = row.findChild<QSlider*>(QStringLiteral("import-audio-position"));
        ASSERT_NE(position, nullptr);
        // The slider counts tenths of a second: a page step of 100 has to move the time by 10
        // seconds, well within the 65 of this recording.
        position->setPageStep(100);
        position->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(row.playback().currentTime(), 10);
        EXPECT_EQ(players.last().calls->seeks, std::vector<double>{10});
        players.last().tick(20);
        EXPECT_EQ(position->value(), 200) << "the player's report moves the slider without a seek";
        // Still the one seek of the page step. If a report caused a seek, each tick would send the
        // player back to the position it had just told.
        EXPECT_EQ(players.last().calls->seeks.size(), 1u);
    }
    // The override is shared by the whole process and the last pass leaves it dark, so without
    // this later tests would inherit it.
    Appearance::shared().setOverride(std::nullopt);
}

// Assistive technology reads the position as a slider named "Position" whose value is the elapsed
// and total times, over the seconds of the recording; setting its value seeks.
TEST(ImportAudioPlaybackTest, ThePositionReadsAsTheTimesOfTheRecording)
{
    FakeMediaPlayers players;
    ImportAudioPlayer row(recordingAddress, players.factory());
    row.show();
    auto* position = row.findChild<QSlider*>(QStringLiteral("import-audio-position"));
    ASSERT_NE(position, nullptr);
    // Qt keeps this interface in its accessibility cache, so the test does not delete it and reads
    // the same one through all the cases.
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(position);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->valueInterface(), nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Position"));

    // The player reports the duration and the position; the text and the maximum are what must be
    // read back. In the last row 0.05 seconds is half of one slider step, and the maximum comes
    // out as one whole step, 0.1, so the range is not empty.
    const struct {
        double duration;
        double at;
        const char* spoken;
        double maximum;
    } cases[] = {
        {200, 65, "1:05 of 3:20", 200},
        {3725, 3725, "1:02:05 of 1:02:05", 3725},
        {0.05, 0, "0:00 of 0:00", 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoken);
        // The same player reports a new duration in each pass, so the row has to follow a length
        // that changes after the first ready().
        players.last().ready(c.duration);
        players.last().tick(c.at);
        EXPECT_EQ(slider->text(QAccessible::Value), QLatin1String(c.spoken));
        EXPECT_EQ(slider->text(QAccessible::Description), QLatin1String(c.spoken)) << "what the AT-SPI bridge reads";
        EXPECT_DOUBLE_EQ(slider->valueInterface()->currentValue().toDouble(), c.at) << "seconds, not the slider's steps";
        EXPECT_DOUBLE_EQ(slider->valueInterface()->minimumValue().toDouble(), 0);
        EXPECT_DOUBLE_EQ(slider->valueInterface()->maximumValue().toDouble(), c.maximum);
    }

    players.last().ready(200);
    // The value set is in seconds: 30.0 has to seek to 30, whereas 30 taken as slider steps would
    // be 3 seconds.
    slider->valueInterface()->setCurrentValue(30.0);
    EXPECT_EQ(row.playback().currentTime(), 30);
    EXPECT_EQ(players.last().calls->seeks.back(), 30);
    EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("0:30 of 3:20"));
}

} // namespace
