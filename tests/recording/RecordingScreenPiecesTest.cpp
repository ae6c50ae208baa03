/*
 * Checks the parts of the recording screen one by one: the tab bar, waveform, timer, Done button,
 * pulse mark and live transcript list. Most tests share a RecordingViewModel over fake hardware
 * and a test clock; they change the model through its setters and read what the widgets show in
 * answer. A real start through startRecording() is made just where the recorder's own state
 * matters, and that test tears the model down at its end. Elsewhere setIsRecording() and
 * appendLine() stand for a session. Target heights, scroll targets and hand-driven animations are
 * read so that few tests need to wait.
 */
#include "audio/AudioRecorder.h"
#include "audio/FakeAudioHardware.h"
#include "core/Defaults.h"
#include "recording/GrantingEnvironment.h"
#include "recording/LiveTranscriptModel.h"
#include "recording/MacRecordingTab.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacLiveTranscriptList.h"
#include "recording/views/MacRecordingDoneButton.h"
#include "recording/views/MacRecordingTabBar.h"
#include "recording/views/MacRecordingTimer.h"
#include "recording/views/MacRecordingWaveBar.h"
#include "recording/views/MacRecordingWaveform.h"
#include "recording/views/RecordingPulse.h"
#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Motion.h"

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QVariantAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// The on-device engine, hearing nothing: the pieces' tests need a running recorder, not words.
class PiecesSilentEngine final : public TranscriptionEngine {
public:
    QCoro::Task<QString> transcribe(QByteArray, std::int64_t, double, double) override { co_return QString(); }
    // Drops the source context and hands over to the overload above, so both ways of asking give
    // the same empty text.
    QCoro::Task<QString> transcribe(QByteArray wav, std::int64_t index, double start, double end,
                                    ChunkSourceContext) override
    {
        return transcribe(std::move(wav), index, start, end);
    }
};

// Answers the two questions behind the local engine: a model path, and an engine made for it. The
// path given to makeLocalWhisperEngine is ignored, so no model file is loaded by the engine.
class PiecesEnvironment final : public GrantingEnvironment {
public:
    std::optional<QString> localWhisperModelPath() override { return QStringLiteral("/models/silent.bin"); }
    std::unique_ptr<TranscriptionEngine> makeLocalWhisperEngine(QString) override
    {
        return std::make_unique<PiecesSilentEngine>();
    }
};

using Line = RecordingViewModel::LiveTranscriptLine;

// Builds a line with a fresh id, so two lines with equal text and time are still different lines.
// Without a speaker the field stays empty, which the list must show as no speaker at all.
Line liveLine(const char* text, double start, std::optional<SourceSpeaker> speaker = std::nullopt)
{
    Line line;
    line.id = QUuid::createUuid();
    line.text = QString::fromUtf8(text);
    line.startSeconds = start;
    line.speaker = speaker;
    return line;
}

// Gives each test its own hardware, clock, environment and model, with one USB microphone as the
// default input and system audio off.
class RecordingScreenPiecesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hardware.addMicrophone(7, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
        hardware.defaultInput = 7;
        hardware.systemAudio = false;
    }

    // Starts a real session with the silent engine. The setting is needed just while start() runs
    // and is removed before the assertion, so a failed start does not leave it behind for other
    // tests.
    void startRecording()
    {
        Defaults::shared().setString(engineKey, QStringLiteral("local_whisper"));
        runTask(model.start());
        Defaults::shared().remove(engineKey);
        ASSERT_TRUE(model.isRecording()) << model.error().value_or(QString()).toStdString();
    }

    // Passes the whole list back with one more line, so the model is not told that this was an
    // append; the list has to find that out by comparing.
    void appendLine(const char* text, double start, std::optional<SourceSpeaker> speaker = std::nullopt)
    {
        std::vector<Line> lines = model.transcriptLines();
        lines.push_back(liveLine(text, start, speaker));
        model.setTranscriptLines(std::move(lines));
    }

    // Reads the height each bar is heading for, not the one painted at the moment, so the checks
    // hold without waiting for any movement.
    static std::vector<double> heights(const MacRecordingWaveform& waveform)
    {
        std::vector<double> shown;
        for (const MacRecordingWaveBar* bar : waveform.bars())
            shown.push_back(bar->targetHeight());
        return shown;
    }

    const QString engineKey = QStringLiteral("keldra_transcription_engine");
    FakeAudioHardware hardware;
    TestClock clock;
    PiecesEnvironment environment;
    // Declared last because it is built from the three members above; members are destroyed in
    // reverse order, so the model also goes before them.
    RecordingViewModel model{hardware, environment, clock};
};

TEST(MacRecordingTabTest, RawValuesRoundTripAndUnknownNamesGiveNoTab)
{
    QStringList raws;
    for (const MacRecordingTab tab : mac_recording_tab::allCases) {
        raws.append(mac_recording_tab::toRaw(tab));
        EXPECT_EQ(mac_recording_tab::fromRaw(raws.back()), tab);
    }
    // Joining the names also pins the order of allCases, which the round trip alone would not
    // notice.
    EXPECT_EQ(raws.join(u','), QStringLiteral("transcript,summary,notes"));
    // Names are matched with their case: "notes" is a tab, "Notes" is none.
    EXPECT_EQ(mac_recording_tab::fromRaw(QStringLiteral("Notes")), std::nullopt);
}

// A clicked segment's ink and raised fill ease in, and the last one's out, over 0.15 s; the screen's
// own choice and a choice made with less motion show at once.
TEST(MacRecordingTabBarTest, AClickedSegmentEasesInAndTheScreensOwnChoiceShowsAtOnce)
{
    // Put in place before the bar exists; false lets the bar animate, whatever the desktop's own
    // setting is.
    test::MotionOverride motionSetting(false);
    MacRecordingTabBar bar;
    bar.show();
    QPushButton* notes = bar.segment(MacRecordingTab::notes);
    QPushButton* transcript = bar.segment(MacRecordingTab::transcript);
    // At the start transcript is selected, so the two segments supply the style sheets of both end
    // states, and the later steps compare against these.
    const QString resting = notes->styleSheet();
    const QString raised = transcript->styleSheet();
    std::vector<MacRecordingTab> reported;
    QObject::connect(&bar, &MacRecordingTabBar::selectedChanged, &bar, [&](MacRecordingTab tab) { reported.push_back(tab); });

    notes->click();
    EXPECT_EQ(bar.selected(), MacRecordingTab::notes) << "the choice itself is made at once";
    EXPECT_EQ(reported, std::vector<MacRecordingTab>{MacRecordingTab::notes});
    auto* run = bar.findChild<QVariantAnimation*>(QStringLiteral("motion:selection"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->duration(), 150);
    EXPECT_EQ(run->easingCurve(), Easing::easeInOut());
    // The animation is moved by hand instead of waiting. At 75 of 150 ms both segments are between
    // the two styles, and at 150 ms they have swapped them.
    run->setCurrentTime(75);
    EXPECT_NE(notes->styleSheet(), resting);
    EXPECT_NE(notes->styleSheet(), raised);
    EXPECT_NE(transcript->styleSheet(), raised);
    run->setCurrentTime(150);
    EXPECT_EQ(notes->styleSheet(), raised);
    EXPECT_EQ(transcript->styleSheet(), resting);

    bar.setSelected(MacRecordingTab::transcript);
    EXPECT_FALSE(motion::running(&bar, "selection")) << "the screen's own choice shows at once";
    EXPECT_EQ(transcript->styleSheet(), raised);
    // True asks for less motion, so from here even a click must change the style without an
    // animation.
    motionSetting.set(true);
    notes->click();
    EXPECT_FALSE(motion::running(&bar, "selection"));
    EXPECT_EQ(notes->styleSheet(), raised);
}

// Heights follow the level up to a third of full scale, shaped by the bar's place; a level that is
// not a number, infinite or negative counts as silence rather than poisoning the height.
TEST(MacRecordingWaveBarTest, HeightFollowsLevelAndShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        int index;
        float level;
        bool active;
        double height;
    };
    // The height is 4 + 20 × shape × min(level / (1/3), 1)^0.55. For index 4 at level 0.1 the
    // shape is 0.85 and the ratio 0.3, giving 4 + 17 × 0.516, about 12.8. Index 0 has shape 0.45,
    // so full level gives 13. Index 12 is expected to reach the same full height as index 3,
    // though there are nine bars in the badge.
    const Case cases[] = {
        {3, 1.0f, false, 4},          {3, 0.0f, true, 4},      {3, 1.0f / 3, true, 24},  {5, 0.9f, true, 24},
        {0, 1.0f, true, 4 + 0.45 * 20}, {12, 1.0f, true, 24},  {3, nan, true, 4},        {3, infinity, true, 4},
        {3, -infinity, true, 4},      {3, -0.5f, true, 4},
        {4, 0.1f, true, 4 + 0.85 * 20 * std::pow(0.3, 0.55)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MacRecordingWaveBar::targetHeight(c.index, c.level, c.active), c.height, 1e-4)
            << c.index << " " << c.level << " " << c.active;
    }
}

// The badge follows the level while it records, and lies flat while paused or hidden; hidden, it
// no longer listens to the session at all.
TEST_F(RecordingScreenPiecesTest, WaveformFollowsTheSessionOnlyWhileVisibleAndRecording)
{
    MacRecordingWaveform waveform(model, true);
    const std::vector<double> flat(9, 4.0);
    // The level alone must not lift the bars: no session runs yet, so all nine stay at 4.
    model.setAudioLevel(0.5f);
    EXPECT_EQ(heights(waveform), flat) << "not recording";

    startRecording();
    model.setAudioLevel(0.5f);
    EXPECT_TRUE(waveform.isActive());
    // A level of 0.5 is over a third of full scale, so bar 3 stands at its full 24 while bar 0,
    // with its smaller shape, stops at 13.
    EXPECT_DOUBLE_EQ(heights(waveform)[3], 24);
    EXPECT_DOUBLE_EQ(heights(waveform)[0], 4 + 0.45 * 20);

    // Paused on the recorder itself, so the badge must learn of it from there; the return goes
    // through the model's resume().
    model.recorder().pause();
    EXPECT_EQ(heights(waveform), flat) << "paused";
    runTask(model.resume());
    ASSERT_FALSE(model.recorder().isPaused());
    model.setAudioLevel(0.6f);
    EXPECT_DOUBLE_EQ(heights(waveform)[3], 24);

    waveform.setIsVisible(false);
    EXPECT_EQ(heights(waveform), flat) << "hidden";
    model.setAudioLevel(0.9f);
    EXPECT_EQ(heights(waveform), flat) << "a hidden badge reads no level";
    // The 0.9 set while hidden produced no change then, so showing the badge has to read the
    // current level afresh instead of waiting for the next one.
    waveform.setIsVisible(true);
    EXPECT_DOUBLE_EQ(heights(waveform)[3], 24);
    // Ends the running session before the badge and the fixture's members are destroyed.
    runTask(model.tearDown());
}

TEST_F(RecordingScreenPiecesTest, TimerAndDoneFollowTheDuration)
{
    QWidget screen;
    int finishes = 0;
    auto* timer = new MacRecordingTimer(model, &screen);
    auto* done = new MacRecordingDoneButton(model, [&] { ++finishes; }, &screen);
    struct Case {
        double duration;
        const char* time;
        bool offersDone;
    };
    // Seconds are cut, not rounded, and minutes run past 59: 3725.9 becomes 3725 = 62 × 60 + 5,
    // shown as 62:05. Done is offered past five seconds, so 5 is too early and 5.1 is enough.
    // Infinity is also greater than five, but like the other values that are not usable times it
    // must show zero and offer nothing.
    const Case cases[] = {
        {0, "00:00", false},
        {5, "00:05", false},
        {5.1, "00:05", true},
        {3725.9, "62:05", true},
        {-3, "00:00", false},
        {std::numeric_limits<double>::quiet_NaN(), "00:00", false},
        {std::numeric_limits<double>::infinity(), "00:00", false},
    };
    for (const Case& c : cases) {
        model.setDuration(c.duration);
        EXPECT_EQ(timer->text().toStdString(), c.time) << c.duration;
        // The screen is not shown, so isVisible() would be false in every case; isHidden() tells
        // whether the button itself was hidden.
        EXPECT_EQ(!done->isHidden(), c.offersDone) << c.duration;
    }
    model.setDuration(6);
    done->click();
    EXPECT_EQ(finishes, 1);
}

TEST(RecordingPulseTest, PulsesExactlyWhileRunning)
{
    RecordingPulse pulse(false, 8);
    EXPECT_FALSE(pulse.isPulsing());
    pulse.setIsRunning(true);
    EXPECT_TRUE(pulse.isPulsing());
    pulse.setIsRunning(false);
    EXPECT_FALSE(pulse.isPulsing());
    // Stopping must also put the swell back to zero, or the mark would stay frozen partway through
    // a beat.
    EXPECT_EQ(pulse.swell(), 0) << "a stopped mark rests at full size and opacity";
}

// The list shows the empty state while recording without lines, then one row per line with the
// last one live and two placeholders; when recording stops the caret and the placeholders go.
TEST_F(RecordingScreenPiecesTest, LiveListFollowsLinesAndRecording)
{
    MacLiveTranscriptList list(model);
    list.resize(480, 300);
    LiveTranscriptModel& rows = list.model();
    EXPECT_FALSE(list.showsEmptyState()) << "not recording, no lines: an empty list";
    EXPECT_EQ(rows.rowCount(), 0);

    // Set straight on the model, without a recorder, as the list depends on this flag and the
    // lines.
    model.setIsRecording(true);
    EXPECT_TRUE(list.showsEmptyState());

    appendLine("Let's begin.", 1, SourceSpeaker::mic);
    appendLine("Agreed.", 4, SourceSpeaker::sys);
    appendLine("No speaker here.", 7);
    EXPECT_FALSE(list.showsEmptyState());
    // Three lines and two placeholders: rows 0 to 2 are lines, rows 3 and 4 the placeholders
    // numbered 0 and 1.
    ASSERT_EQ(rows.rowCount(), 5);
    // Asks for a new index on each call, because an index kept from before may no longer be valid
    // once rows come or go.
    const auto value = [&](int row, int role) { return rows.index(row).data(role); };
    EXPECT_EQ(value(0, LiveTranscriptModel::SpeakerRole).toString(), QStringLiteral("mic"));
    EXPECT_EQ(value(1, LiveTranscriptModel::SpeakerRole).toString(), QStringLiteral("sys"));
    EXPECT_TRUE(value(2, LiveTranscriptModel::SpeakerRole).isNull());
    EXPECT_EQ(value(2, LiveTranscriptModel::TimeTextRole).toString(), QStringLiteral("00:07"));
    // The live row is the last line, 2, and not the last row, which is a placeholder.
    EXPECT_EQ(rows.liveRow(), 2);
    EXPECT_FALSE(value(1, LiveTranscriptModel::IsLiveRole).toBool());
    EXPECT_EQ(value(3, LiveTranscriptModel::PlaceholderRole).toInt(), 0);
    EXPECT_EQ(value(4, LiveTranscriptModel::PlaceholderRole).toInt(), 1);

    model.setIsRecording(false);
    // The lines stay when recording stops; with no live row, liveRow() gives -1.
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.liveRow(), -1);
    EXPECT_FALSE(value(2, LiveTranscriptModel::IsLiveRole).toBool());
}

// A screen reader finds each line as a list item read as it is painted: time, speaker, text; the
// placeholders are not lines.
TEST_F(RecordingScreenPiecesTest, LiveLinesAreListItemsForAScreenReader)
{
    MacLiveTranscriptList list(model);
    list.resize(480, 300);
    list.show();
    model.setIsRecording(true);
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->role(), QAccessible::List);
    EXPECT_EQ(shown->text(QAccessible::Name), "Live transcript");
    EXPECT_EQ(shown->childCount(), 0) << "listening, no lines yet";

    appendLine("Let's begin.", 1, SourceSpeaker::mic);
    appendLine("No speaker here.", 7);
    // Counts the lines alone, leaving out the two placeholder rows that the list also holds while
    // recording.
    ASSERT_EQ(shown->childCount(), 2);
    // The mic speaker is read out as "You"; a line with no speaker leaves that part out instead of
    // reading an empty one.
    EXPECT_EQ(shown->child(0)->text(QAccessible::Name), "00:01, You, Let's begin.");
    EXPECT_EQ(shown->child(1)->text(QAccessible::Name), "00:07, No speaker here.");
    EXPECT_EQ(shown->child(0)->role(), QAccessible::ListItem);
    // Accessible rectangles are in screen coordinates, so the list's own area is mapped to the
    // screen before the two are compared.
    const QRect first = shown->child(0)->rect();
    EXPECT_TRUE(QRect(list.mapToGlobal(QPoint()), list.size()).contains(first.center()));
    // Compared as pointers, so hit testing must return the very interface that child(0) gives for
    // the line, not a new one.
    EXPECT_EQ(shown->childAt(first.center().x(), first.center().y()), shown->child(0));
}

// Lines scrolled out of the list read offscreen, and so does the list with all its lines once it is
// scrolled out of a view it stands in.
TEST_F(RecordingScreenPiecesTest, LiveLinesScrolledOutOfViewReadOffscreen)
{
    QScrollArea area;
    area.resize(480, 200);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* list = new MacLiveTranscriptList(model, content);
    // The list has the same height as the area, and the 2000 pixels below it leave enough room to
    // scroll it away completely.
    list->setFixedSize(480, 200);
    column->addWidget(list);
    column->addSpacing(2000);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.show();
    model.setIsRecording(true);
    for (int i = 0; i < 20; ++i)
        appendLine("A line long enough to take some room in the list, and then some more words.", i);
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->childCount(), 20);
    // The list follows its newest line, so the first ones are scrolled away.
    ASSERT_TRUE(waitUntil([&] { return !shown->child(19)->state().offscreen; }));
    EXPECT_TRUE(shown->child(0)->state().offscreen);
    // Being scrolled within itself does not make the list offscreen; its first line is, while the
    // list still stands in view.
    EXPECT_FALSE(shown->state().offscreen);

    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    EXPECT_TRUE(shown->state().offscreen);
    EXPECT_TRUE(shown->child(19)->state().offscreen);
}

// A line added at the end inserts one row and re-measures only the tail; lines merged into the
// middle re-read the rows. Each new line heads the list for the end, also after scrolling up.
TEST_F(RecordingScreenPiecesTest, LiveListAppendsRowsAndScrollsToEachNewLine)
{
    MacLiveTranscriptList list(model);
    list.resize(480, 200);
    list.show();
    model.setIsRecording(true);
    for (int i = 0; i < 20; ++i)
        appendLine("A line long enough to take some room in the list, and then some more words.", i);
    // The scrollbar that the lines brought settles in.
    QCoreApplication::processEvents();
    LiveTranscriptModel& rows = list.model();
    // Connected after the first twenty lines, so just the changes made from here on are recorded.
    std::vector<int> inserted;
    int resets = 0;
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, &list,
                     [&](const QModelIndex&, int first, int) { inserted.push_back(first); });
    QObject::connect(&rows, &QAbstractItemModel::modelReset, &list, [&] { ++resets; });
    const QRect firstRow = list.rowRect(0);

    // Scrolled to the top first, so that following the newest line cannot be mistaken for having
    // stayed at the end.
    list.verticalScrollBar()->setValue(0);
    appendLine("The newest line.", 30, SourceSpeaker::sys);
    // Rows 20 and 21 were the placeholders; the new line goes in at 20 and pushes them down,
    // without a reset.
    EXPECT_EQ(inserted, std::vector<int>{20});
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(list.rowRect(0), firstRow);
    const QRect newest = list.rowRect(20);
    // Row rectangles start below a top margin of 16. A row at y 1000 and 40 high in a viewport of
    // 200 gives a target of 16 + 1000 + 40 - 200 = 856. The target is read, not the scrollbar,
    // which may still be on its way.
    EXPECT_EQ(list.scrollTarget(), 16 + newest.y() + newest.height() - list.viewport()->height())
        << "the newest line's bottom at the bottom of the view";

    list.resize(480, 320);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.rowRect(0), firstRow) << "a taller list keeps its rows";
    // Half the width must measure the rows again, while the change of height above must not.
    list.resize(240, 320);
    QCoreApplication::processEvents();
    EXPECT_GT(list.rowRect(0).height(), firstRow.height()) << "a narrower list wraps its lines again";

    const QRect third = list.rowRect(2);
    list.verticalScrollBar()->setValue(0);
    // The point is in viewport coordinates, so with the list scrolled to the top the same margin
    // of 16 is added to the row's own position.
    EXPECT_EQ(list.rowAt(QPoint(29, 16 + third.y() + 1)), 2) << "the line copied from its menu";
    EXPECT_EQ(list.rowAt(QPoint(5, 16 + third.y() + 1)), -1) << "the side margin";
    list.copyLine(20);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("The newest line."));
    // There are 21 lines in rows 0 to 20, so row 21 is the first placeholder, and the clipboard
    // must keep the text copied before.
    list.copyLine(21);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("The newest line.")) << "a placeholder copies nothing";

    std::vector<Line> merged = model.transcriptLines();
    // It starts at 2.5 s, between the lines at 2 and 3 s, so it belongs at position 3.
    merged.insert(merged.begin() + 3, liveLine("A late chunk's line.", 2.5));
    model.setTranscriptLines(std::move(merged));
    EXPECT_EQ(resets, 1);
    // The twenty first lines, the newest one and the late one make 22, and the two placeholders
    // bring it to 24.
    EXPECT_EQ(rows.rowCount(), 24);
    EXPECT_EQ(rows.index(3).data().toString(), QStringLiteral("A late chunk's line."));
}

// The list while listening, with lines of both speakers and none, in light and dark, for a look.
TEST_F(RecordingScreenPiecesTest, LightAndDarkScreenshots)
{
    QWidget screen;
    screen.resize(560, 420);
    auto* waveform = new MacRecordingWaveform(model, true, &screen);
    auto* timer = new MacRecordingTimer(model, &screen);
    auto* done = new MacRecordingDoneButton(model, [] {}, &screen);
    auto* pulse = new RecordingPulse(false, 8, &screen);
    auto* list = new MacLiveTranscriptList(model, &screen);
    pulse->move(24, 30);
    waveform->move(40, 14);
    timer->setGeometry(200, 14, 120, 40);
    done->move(440, 20);
    list->setGeometry(0, 70, 560, 350);
    model.setIsRecording(true);
    // Shows as 01:23 and is past five seconds, so the Done button is in the picture too.
    model.setDuration(83);
    screen.show();
    // First round, with no lines yet: the list shows its empty state. The check asks just that the
    // picture is not blank; how it looks is left to the eye.
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(screen, dark ? "recording-pieces-listening-dark"
                                                          : "recording-pieces-listening-light")));
    }
    // One line from each source and one without a speaker, so all three kinds appear in the second
    // round.
    appendLine("Let's start with the launch dates for the spring release.", 1, SourceSpeaker::mic);
    appendLine("The first batch ships on Tuesday, the second one a week later.", 5, SourceSpeaker::sys);
    appendLine("And the press note goes out the same morning.", 11);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(screen, dark ? "recording-pieces-lines-dark"
                                                          : "recording-pieces-lines-light")));
    }
    // Appearance is shared by the whole process, so the override is lifted to keep dark mode from
    // reaching later tests.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
