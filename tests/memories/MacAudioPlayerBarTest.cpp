/*
 * Checks the audio player bar, its scrubber and the functions that write times and rates. The bar
 * tests run a real MacMemoryAudioPlayer over a fake platform player and a test clock: driveTo
 * brings the player to a state, the bar has to follow it, and clicks on the bar are read back from
 * the player. The scrubber tests need no player, because the track hands its seeks to a callback.
 * Input events are delivered synchronously, so results can be read as soon as the call returns,
 * except for the thumb's animation, which is waited for.
 */
#include "FakeMediaPlayer.h"

#include "memories/MacMemoryAudioPlayer.h"
#include "memories/views/MacAudioPlayerBar.h"
#include "support/EqualDigitsChecks.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"
#include "ui/MacPlayerScrubber.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace keldra {
namespace {

using Availability = MacMemoryAudioPlayer::Availability;

// Sends one left-button event at half the widget's height. x is in the widget's own pixels and may
// lie outside it, which is how the drags past the ends are made. Releases pass Qt::NoButton, since
// Qt reports the buttons still held after the event.
void mouse(QWidget& widget, QEvent::Type type, double x, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPointF position(x, widget.height() / 2.0);
    QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST(PlayerLabelsTest, TimesAndRatesReadAsWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Times are cut down to whole seconds, not rounded, and negative or non-finite ones read as
    // zero. 3725 is 1 * 3600 + 2 * 60 + 5, hence 1:02:05. The text for 1e300 equals exactly 10^15
    // seconds, so a huge value is capped and does not overflow an integer.
    const std::pair<double, const char*> times[] = {
        {0, "0:00"}, {-5, "0:00"}, {nan, "0:00"}, {inf, "0:00"}, {-inf, "0:00"}, {59.9, "0:59"}, {60, "1:00"},
        {75, "1:15"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {1e300, "277777777777:46:40"},
    };
    for (const auto& [seconds, text] : times) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(playerTimeLabel(seconds), text);
    }
    // Whole rates drop their fraction and the others keep just the digits they need. The sign is
    // the multiplication sign U+00D7, not the letter x.
    EXPECT_EQ(playbackRateLabel(1.0), QString("1") + QChar(0x00D7));
    EXPECT_EQ(playbackRateLabel(2.0), QString("2") + QChar(0x00D7));
    EXPECT_EQ(playbackRateLabel(0.75), QString("0.75") + QChar(0x00D7));
    EXPECT_EQ(playbackRateLabel(1.25), QString("1.25") + QChar(0x00D7));
    EXPECT_EQ(playbackRateLabel(1.5), QString("1.5") + QChar(0x00D7));
    // What a rate that is no number reads as is left open; it must merely give some text.
    EXPECT_FALSE(playbackRateLabel(nan).isEmpty());
}

// The player is the last member, so it is destroyed first, while the clock, the fake players and
// the flag that its callbacks refer to still exist.
class AudioPlayerBarTest : public ::testing::Test {
protected:
    // Brings the player to the availability as its loading and its platform player would: a local
    // recording that loads and becomes ready with the duration, or none and no backend.
    void driveTo(Availability availability, double duration = 200)
    {
        // Starting from a reset lets one test call this several times, whatever state the call
        // before left.
        player_.reset();
        if (availability == Availability::idle)
            return;
        // Set before load, because the lookup passed to the player reads the flag while loading.
        hasLocalFile_ = availability != Availability::unavailable;
        // Players made by earlier calls stay counted, so a new one shows as a higher count, not as
        // a count above zero.
        const int before = players_.count();
        player_.load(QStringLiteral("mem-1"), nullptr, nullptr);
        // Loading ends in one of two ways: a platform player is made, or, with neither file nor
        // backend, the availability leaves loading without one.
        ASSERT_TRUE(test::waitUntil([&] { return players_.count() > before || player_.availability() != Availability::loading; }));
        // For loading nothing is reported: the item exists but has not said it is ready, and that
        // keeps the player in this state.
        if (availability == Availability::ready)
            players_.last().ready(duration);
        ASSERT_EQ(player_.availability(), availability);
    }

    test::TestClock clock_;
    test::FakeMediaPlayers players_;
    // Whether the lookup finds a local recording; driveTo sets it.
    bool hasLocalFile_ = false;
    MacMemoryAudioPlayer player_{{&clock_, players_.factory(),
        [this](QString, std::shared_ptr<AppDatabase>) -> QCoro::Task<std::optional<QUrl>> {
            // The fake player stores this address and opens nothing.
            if (hasLocalFile_)
                co_return QUrl::fromLocalFile(QStringLiteral("/recordings/recording-1.m4a"));
            co_return std::nullopt;
        }}};
};

TEST_F(AudioPlayerBarTest, AvailabilityEnablesControlsShowsTheSpinnerAndDims)
{
    // The bar is made once, before the player is driven, so the rows test that it follows changes
    // and not just that it starts out right.
    MacAudioPlayerBar bar(player_);
    bar.show();
    for (const char* name : {"player-elapsed", "player-total"})
        test::expectEqualDigitsLabel(*bar.findChild<QLabel*>(QString::fromLatin1(name)));
    struct Row {
        Availability availability;
        bool enabled;
        bool spinner;
        double opacity;
    };
    // The order takes the bar from dimmed to opaque and back to dimmed, so the opacity effect has
    // to be removed and then put back.
    for (const Row row : {Row{Availability::idle, false, false, 0.6}, Row{Availability::loading, false, true, 1.0},
             Row{Availability::ready, true, false, 1.0}, Row{Availability::unavailable, false, false, 0.6}}) {
        SCOPED_TRACE(int(row.availability));
        driveTo(row.availability);
        EXPECT_EQ(bar.playButton()->isEnabled(), row.enabled);
        EXPECT_EQ(bar.backButton()->isEnabled(), row.enabled);
        EXPECT_EQ(bar.forwardButton()->isEnabled(), row.enabled);
        EXPECT_EQ(bar.speedMenuButton()->isEnabled(), row.enabled);
        EXPECT_EQ(bar.showsSpinner(), row.spinner);
        EXPECT_DOUBLE_EQ(bar.barOpacity(), row.opacity);
        // Shown plainly when fully opaque: under an effect it would be drawn off-screen at every paint.
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(bar.graphicsEffect());
        if (row.opacity < 1) {
            ASSERT_NE(effect, nullptr);
            EXPECT_DOUBLE_EQ(effect->opacity(), row.opacity);
        } else {
            EXPECT_EQ(bar.graphicsEffect(), nullptr);
        }
    }
}

TEST_F(AudioPlayerBarTest, PlayPauseAndSkipsCallThePlayer)
{
    MacAudioPlayerBar bar(player_);
    driveTo(Availability::ready, 200);
    EXPECT_EQ(bar.playButton()->toolTip(), "Play");
    // The fake reports playing from within play(), so the button has changed by the next line and
    // no wait is needed.
    player_.play();
    EXPECT_EQ(bar.playButton()->toolTip(), "Pause");
    bar.playButton()->click();
    EXPECT_TRUE(player_.pauseWasRequested());

    player_.seek(4);
    bar.backButton()->click();
    EXPECT_EQ(player_.currentTime(), 0); // asked for -6, clamped by the player
    // The fake reports no time after a seek, so the second click can reach 20 only if the player
    // moved its own position to 10 on the first.
    bar.forwardButton()->click();
    bar.forwardButton()->click();
    EXPECT_EQ(player_.currentTime(), 20);
    EXPECT_EQ(bar.elapsedLabel()->text(), "0:20");
    // 200 seconds are 3 * 60 + 20.
    EXPECT_EQ(bar.totalLabel()->text(), "3:20");
    EXPECT_EQ(bar.backButton()->toolTip(), "Back 10 seconds");
    EXPECT_EQ(bar.forwardButton()->toolTip(), "Forward 10 seconds");
}

TEST_F(AudioPlayerBarTest, SpeedMenuListsTheRatesTicksTheCurrentAndSetsIt)
{
    MacAudioPlayerBar bar(player_);
    driveTo(Availability::ready);
    EXPECT_EQ(bar.speedMenuButton()->text(), QString("1") + QChar(0x00D7));
    QMenu menu;
    // Filling a menu of the test's own checks the entries without opening a popup.
    bar.buildSpeedMenu(menu);
    QStringList texts;
    int ticks = 0;
    for (QAction* action : menu.actions()) {
        texts << action->text();
        // The tick is the action's icon, so counting the icons shows that a single rate is marked.
        ticks += action->icon().isNull() ? 0 : 1;
    }
    const QChar x(0x00D7);
    EXPECT_EQ(texts, (QStringList{QString("0.75") + x, QString("1") + x, QString("1.25") + x, QString("1.5") + x, QString("2") + x}));
    EXPECT_EQ(ticks, 1);
    // Entry 1 is the rate of 1, which the player starts with; entry 3, triggered next, is 1.5.
    EXPECT_FALSE(menu.actions()[1]->icon().isNull());
    menu.actions()[3]->trigger();
    EXPECT_EQ(player_.playbackRate(), 1.5);
    EXPECT_EQ(bar.speedMenuButton()->text(), QString("1.5") + x);
    EXPECT_EQ(bar.speedMenuButton()->toolTip(), "Playback speed");
}

TEST(MacPlayerScrubberTest, AClickSeeksOnReleaseOnlyAndDragsPastTheEndsClamp)
{
    std::vector<double> seeks;
    MacPlayerScrubber track(0, 200, true, [&](double s) { seeks.push_back(s); });
    track.resize(400, 20);
    // The track is 400 pixels wide for 200 seconds, so x = 300 is 0.75 of it, or 150 seconds.
    // Until the release this shows as the drag's fraction and seeks nothing.
    mouse(track, QEvent::MouseButtonPress, 300);
    EXPECT_TRUE(seeks.empty());
    EXPECT_DOUBLE_EQ(*track.dragFraction(), 0.75);
    EXPECT_DOUBLE_EQ(track.fraction(), 0.75);
    mouse(track, QEvent::MouseButtonRelease, 300, Qt::NoButton);
    EXPECT_EQ(seeks, std::vector<double>{150});
    EXPECT_FALSE(track.dragFraction());

    mouse(track, QEvent::MouseButtonPress, 100);
    mouse(track, QEvent::MouseMove, 900);
    EXPECT_DOUBLE_EQ(*track.dragFraction(), 1.0);
    mouse(track, QEvent::MouseButtonRelease, 900, Qt::NoButton);
    // No move comes between press and release, so the release's own position decides: -40 clamps
    // to 0, where the press at 50 would have given 25 seconds.
    mouse(track, QEvent::MouseButtonPress, 50);
    mouse(track, QEvent::MouseButtonRelease, -40, Qt::NoButton);
    EXPECT_EQ(seeks, (std::vector<double>{150, 200, 0}));
}

TEST(MacPlayerScrubberTest, WithoutALengthOrDisabledDragsDoNothing)
{
    int seeks = 0;
    // With a length of 0 the fraction is 0, not 30 divided by 0, and there is no time a drag could
    // stand for.
    MacPlayerScrubber empty(30, 0, true, [&](double) { ++seeks; });
    empty.resize(400, 20);
    EXPECT_DOUBLE_EQ(empty.fraction(), 0);
    mouse(empty, QEvent::MouseButtonPress, 200);
    mouse(empty, QEvent::MouseButtonRelease, 200, Qt::NoButton);
    MacPlayerScrubber disabled(30, 100, false, [&](double) { ++seeks; });
    disabled.resize(400, 20);
    mouse(disabled, QEvent::MouseButtonPress, 200);
    mouse(disabled, QEvent::MouseButtonRelease, 200, Qt::NoButton);
    EXPECT_EQ(seeks, 0);
    // A disabled track still shows its position, 30 of 100; it just refuses the mouse.
    EXPECT_DOUBLE_EQ(disabled.fraction(), 0.3);

    // A position that is no number and an endless length both count as 0, in the drawn fraction
    // and in the spoken text.
    MacPlayerScrubber odd(std::nan(""), std::numeric_limits<double>::infinity(), true, {});
    EXPECT_DOUBLE_EQ(odd.fraction(), 0);
    EXPECT_EQ(odd.accessibilityValue(), "0 of 0 seconds");
}

TEST(MacPlayerScrubberTest, HoverShowsTheThumbAndKeysDoNothing)
{
    std::vector<double> seeks;
    MacPlayerScrubber track(4, 100, false, [&](double s) { seeks.push_back(s); });
    track.resize(300, 20);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&track, &enter);
    EXPECT_TRUE(track.isHovered());
    // The thumb grows and shrinks over time, so the test waits for the exact end values: 1.0 when
    // hovered, 0.01 when not. This holds although the track takes no drags.
    ASSERT_TRUE(test::waitUntil([&] { return track.thumbScale() == 1.0; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&track, &leave);
    ASSERT_TRUE(test::waitUntil([&] { return track.thumbScale() == 0.01; }));

    EXPECT_EQ(track.focusPolicy(), Qt::NoFocus) << "Tab passes the track by";
    // Sent straight to the track, the keys arrive without focus, so this shows that it ignores
    // them and not just that they miss it.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&track, &press);
    }
    EXPECT_TRUE(seeks.empty());
}

// Assistive tools read one slider with the spoken value and step it 10 seconds from the position,
// unclamped and whether or not the track takes drags; one that sets a value steps towards it.
TEST(MacPlayerScrubberTest, AssistiveToolsReadASliderAndStepItTenSecondsUnclamped)
{
    std::vector<double> seeks;
    MacPlayerScrubber track(4, 100, false, [&](double s) { seeks.push_back(s); });
    track.resize(300, 20);
    // The interface belongs to Qt's accessibility cache, so the test does not delete it.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&track);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Slider);
    EXPECT_EQ(read->text(QAccessible::Name), "Playback position");
    EXPECT_EQ(read->text(QAccessible::Value), "4 of 100 seconds");
    EXPECT_EQ(read->text(QAccessible::Description), "4 of 100 seconds") << "the bridge carries no text value";
    EXPECT_EQ(read->childCount(), 0);
    QAccessibleValueInterface* value = read->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 4);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 100);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 10);
    QAccessibleActionInterface* actions = read->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));

    struct Step {
        std::function<void()> act;
        double seek;
    };
    // The callback records seeks without moving the track, so the steps all start from 4: 4 - 10 =
    // -6 and 4 + 10 = 14. A set value gives just a direction, so setting 0 also seeks to -6, not
    // to 0.
    const Step steps[] = {
        {[&] { actions->doAction(QAccessibleActionInterface::decreaseAction()); }, -6},
        {[&] { actions->doAction(QAccessibleActionInterface::increaseAction()); }, 14},
        {[&] { value->setCurrentValue(14.0); }, 14},
        {[&] { value->setCurrentValue(0.0); }, -6},
    };
    for (const Step& step : steps)
        step.act();
    EXPECT_EQ(seeks, (std::vector<double>{-6, 14, 14, -6}));
    value->setCurrentValue(4.0);
    EXPECT_EQ(seeks.size(), 4u) << "the position itself is no step";

    // The interface made earlier reads the track's present value, and a step from 95 goes to 105,
    // past the length of 100.
    track.setValue(95);
    EXPECT_EQ(read->text(QAccessible::Value), "95 of 100 seconds");
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(seeks.back(), 105);
}

TEST_F(AudioPlayerBarTest, Screenshots)
{
    std::map<Availability, test::LightAndDark> shots;
    for (const bool dark : {false, true}) {
        // Set before the page and bar are built, so that they are made in the appearance they are
        // drawn in.
        Appearance::shared().setOverride(dark);
        for (const Availability availability : {Availability::ready, Availability::loading, Availability::unavailable}) {
            // 3725 seconds give the ready bar a total with hours, 1:02:05, and 1240 puts the
            // position at 20:40, about a third of the way.
            driveTo(availability, 3725);
            player_.seek(1240);
            QWidget page;
            page.setAutoFillBackground(true);
            // The page owns the bar and deletes it at the end of the pass, before the player is
            // driven to its next state.
            auto* bar = new MacAudioPlayerBar(player_, &page);
            bar->setGeometry(10, 10, 520, bar->sizeHint().height());
            page.resize(540, bar->height() + 20);
            const char* state = availability == Availability::ready ? "ready" : availability == Availability::loading ? "loading" : "unavailable";
            shots[availability].of(dark) = test::takeScreenshot(page, QString("audio-player-%1-%2").arg(state, dark ? "dark" : "light"));
        }
    }
    // Compared after both passes, since a state's pair is complete only once its dark picture is
    // taken.
    for (const auto& [availability, each] : shots)
        EXPECT_TRUE(test::drawnInLightAndDark(each)) << int(availability);
    // The appearance is shared by the whole process; left set, the dark override would carry over
    // into later tests.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
