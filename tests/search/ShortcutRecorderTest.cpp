/*
 * Tests global shortcuts from the stored setting to the settings page, against a virtual X
 * display. A recorder turns keys into a shortcut or a refusal, the store saves it and registers it
 * through the hot key center, and the row and page show the result. Each test has its own display
 * and defaults file, and tests play another program by opening a further connection that grabs
 * keys first. Appearance, the motion setting and the key name lookup are shared by the whole
 * process, so tests that change them put them back.
 */
#include "XvfbDisplay.h"

#include "core/Defaults.h"
#include "platform/hotkeys/X11HotKeys.h"
#include "search/GlobalShortcutStore.h"
#include "search/HotKeyCenter.h"
#include "search/ShortcutRecorderModel.h"
#include "search/views/MacShortcutsSettingsView.h"
#include "search/views/ShortcutRecorderRow.h"
#include "settings/LaunchAtLoginModel.h"
#include "settings/LoginItemControlling.h"
#include "settings/MenuBarVisibility.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacToggleRow.h"
#include "ui/Motion.h"

#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// In shown text, command reads as Ctrl and option as Alt: key code 40 with cmd | opt is
// "Ctrl+Alt+K".
constexpr quint32 cmd = GlobalShortcut::command;
constexpr quint32 opt = GlobalShortcut::option;
constexpr quint32 shift = GlobalShortcut::shift;

// A login item that stays in the state of waiting for approval: registering or unregistering does
// nothing, so the page can be seen in that state without touching the system.
class AwaitingApproval final : public LoginItemControlling {
public:
    Status status() const override { return Status::requiresApproval; }
    std::optional<QString> registerItem() override { return std::nullopt; }
    std::optional<QString> unregisterItem() override { return std::nullopt; }
    void openLoginItemsSettings() override {}
};

// Asks the accessibility interface, as a screen reader would, instead of the widget's own
// properties. The widget must be one Qt offers such an interface for.
QString accessibleText(QWidget* widget, QAccessible::Text kind)
{
    return QAccessible::queryAccessibleInterface(widget)->text(kind);
}

// Wires the real store and hot key center to a display of the test's own. Members are built in the
// order they are declared, so the folder exists before the defaults file and the display before
// each connection to it; they go away in reverse.
class ShortcutRecorderTest : public ::testing::Test {
protected:
    ShortcutRecorderTest()
    {
        // The center has its own connection, apart from the one used to look up key names.
        center = std::make_shared<HotKeyCenter>(X11HotKeys::connect(display.name()));
        center->onPress = [this](GlobalShortcutSlot slot) { presses.push_back(slot); };
        store = std::make_unique<GlobalShortcutStore>(defaults, center);
        // This lookup is global and reaches into the fixture, so the destructor must empty it;
        // otherwise later code would call into a fixture that is gone.
        GlobalShortcut::layoutKeyName() = [this](quint32 keyCode) { return names->keyName(keyCode); };
    }
    ~ShortcutRecorderTest() override { GlobalShortcut::layoutKeyName() = {}; }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    test::XvfbDisplay display;
    std::unique_ptr<X11HotKeys> names = X11HotKeys::connect(display.name());
    std::shared_ptr<HotKeyCenter> center;
    std::unique_ptr<GlobalShortcutStore> store;
    std::vector<GlobalShortcutSlot> presses;
    // Another program on the display, holding a grab.
    std::unique_ptr<X11HotKeys> other;
};

TEST_F(ShortcutRecorderTest, KeysEndARecordingByWhatTheyMean)
{
    ShortcutRecorderModel recorder(GlobalShortcutSlot::search, *store);
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Record shortcut"));
    recorder.startRecording();
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Type a shortcut…"));
    // The last argument says that only modifiers are held so far: the text shows them with an
    // ellipsis and the recording goes on.
    recorder.handleKey(0, cmd | shift, true);
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Ctrl+Shift+…"));
    // A key with modifiers completes the shortcut, which ends the recording and stores it.
    recorder.handleKey(40, cmd | opt, false);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.displayText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(store->status(GlobalShortcutSlot::search).kind, GlobalShortcutStatus::Kind::set);

    struct Case {
        const char* name;
        quint32 keyCode;
        quint32 modifiers;
        QString shown;
        // A running total over all cases, not the count of one.
        qint64 shakes;
    };
    // The order matters, because every case starts from the shortcut the one before left. Refusals
    // and escape keep Ctrl+Alt+K, each refusal adds a shake, and delete comes last since it
    // removes the shortcut.
    const std::vector<Case> cases{
        {"escape cancels", 53, 0, QStringLiteral("Ctrl+Alt+K"), 0},
        {"a letter alone is refused", 40, 0, QStringLiteral("Ctrl+Alt+K"), 1},
        {"shift alone is refused", 40, shift, QStringLiteral("Ctrl+Alt+K"), 2},
        {"escape with modifiers is an attempt", 53, opt | cmd, QStringLiteral("Ctrl+Alt+K"), 3},
        {"delete alone clears", 51, 0, QStringLiteral("Record shortcut"), 3},
    };
    for (const Case& c : cases) {
        recorder.startRecording();
        // Starting anew clears the message of the refusal before it.
        EXPECT_EQ(recorder.refusalMessage(), std::nullopt) << c.name;
        recorder.handleKey(c.keyCode, c.modifiers, false);
        EXPECT_FALSE(recorder.isRecording()) << c.name;
        EXPECT_EQ(recorder.displayText(), c.shown) << c.name;
        EXPECT_EQ(recorder.shakeCount(), c.shakes) << c.name;
    }
    recorder.startRecording();
    // Shift does not count as a modifier that keeps a shortcut apart from typing, since Shift+K is
    // just a capital letter.
    recorder.handleKey(40, shift, false);
    EXPECT_EQ(recorder.refusalMessage(), QStringLiteral("Add Ctrl, Alt or Super so the shortcut doesn't fire while you type."));
}

TEST_F(ShortcutRecorderTest, RecordingSuspendsTheHotKeysAndTheOtherSlotsShortcutIsRefused)
{
    // An empty result means the shortcut was accepted; otherwise there would be nothing to
    // suspend.
    ASSERT_EQ(store->set({40, cmd | opt}, GlobalShortcutSlot::search), std::nullopt);
    ShortcutRecorderModel recorder(GlobalShortcutSlot::create, *store);
    recorder.startRecording();
    // Sent through the display, so it takes the way of a real hot key and not that of the
    // recorder.
    display.type({test::keyCtrl, test::keyAlt, test::keyK});
    // Success here means the wait runs out: no press arrives within 300 ms while the create slot
    // records.
    EXPECT_FALSE(test::waitUntil([&] { return !presses.empty(); }, 300ms));
    recorder.handleKey(40, cmd | opt, false);
    // The refused shortcut belongs to the search slot, which keeps it.
    EXPECT_EQ(recorder.refusalMessage(), QStringLiteral("Ctrl+Alt+K is already used for search from anywhere."));
    EXPECT_EQ(store->status(GlobalShortcutSlot::search).kind, GlobalShortcutStatus::Kind::set);
    // A refusal ends the recording too, so the same keys now reach the search slot again.
    display.type({test::keyCtrl, test::keyAlt, test::keyK});
    EXPECT_TRUE(test::waitUntil([&] { return presses.size() == 1; }, 5s));
}

TEST_F(ShortcutRecorderTest, TheRowRecordsTheKeysTypedIntoTheProgram)
{
    ShortcutRecorderModel recorder(GlobalShortcutSlot::search, *store);
    ShortcutRecorderRow row(recorder);
    row.resize(480, 60);
    row.show();
    // The click on the capsule starts the recording; the test does not call the recorder itself.
    QTest::mouseClick(row.capsule(), Qt::LeftButton);
    EXPECT_TRUE(recorder.isRecording());
    const QString hint = QStringLiteral("Click, then press the shortcut you want.");
    EXPECT_EQ(accessibleText(row.capsule(), QAccessible::Name), QStringLiteral("Search from anywhere"));
    EXPECT_EQ(accessibleText(row.capsule(), QAccessible::Value), QStringLiteral("Recording. Type a shortcut."));
    // The bridge carries no text value: the description says it before the hint.
    EXPECT_EQ(accessibleText(row.capsule(), QAccessible::Description), "Recording. Type a shortcut. " + hint);
    // Sent to the row and not to the capsule, and recorded all the same.
    QTest::keyClick(&row, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(row.capsule()->text(), QStringLiteral("Ctrl+Alt+J"));
    EXPECT_EQ(accessibleText(row.capsule(), QAccessible::Value), QStringLiteral("Ctrl+Alt+J"));
    EXPECT_EQ(accessibleText(row.capsule(), QAccessible::Description), "Ctrl+Alt+J. " + hint);
    auto* clear = row.findChild<QPushButton*>(QStringLiteral("shortcut-recorder-clear"));
    // The button is used without further checks below.
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->accessibleName(), QStringLiteral("Clear Search from anywhere shortcut"));
    EXPECT_TRUE(clear->text().isEmpty()) << "the clear button shows its symbol, no character";
    EXPECT_FALSE(clear->icon().isNull());

    // Left and right presses away from the capsule, grown by 2 points, end the recording.
    struct Press {
        const char* name;
        Qt::MouseButton button;
        QPoint fromCapsuleCorner;
        bool ends;
    };
    // Offsets count from the capsule's top left corner. At -1 the press is still inside the 2
    // point margin and recording goes on; at -3 it is outside and ends it. The middle button does
    // not end it even at -30. The name hides the fixture's member within this test.
    const std::vector<Press> presses{
        {"a middle press elsewhere", Qt::MiddleButton, QPoint(-30, 4), false},
        {"a press 1 point outside", Qt::LeftButton, QPoint(-1, 4), false},
        {"a press 3 points outside", Qt::LeftButton, QPoint(-3, 4), true},
        {"a right press elsewhere", Qt::RightButton, QPoint(-30, 4), true},
    };
    for (const Press& press : presses) {
        recorder.startRecording();
        // The event goes to the row, so the point is carried from the capsule's coordinates into
        // the row's.
        const QPoint at = row.mapFromGlobal(row.capsule()->mapToGlobal(press.fromCapsuleCorner));
        QTest::mousePress(&row, press.button, {}, at);
        QTest::mouseRelease(&row, press.button, {}, at);
        EXPECT_EQ(recorder.isRecording(), !press.ends) << press.name;
        // Ends what a harmless press left running, so the next case starts afresh.
        recorder.stopRecording();
    }
    clear->click();
    EXPECT_EQ(row.capsule()->text(), QStringLiteral("Record shortcut"));
    EXPECT_EQ(accessibleText(row.capsule(), QAccessible::Value), QStringLiteral("Not set"));
    EXPECT_EQ(accessibleText(row.capsule(), QAccessible::Description), "Not set. " + hint);
}

// The capsule's ink, fill and outline, and the clear symbol's ink, in each state and appearance.
TEST_F(ShortcutRecorderTest, TheCapsuleIsDrawnInTheInkOfItsState)
{
    ShortcutRecorderModel recorder(GlobalShortcutSlot::search, *store);
    ShortcutRecorderRow row(recorder);
    row.resize(480, 60);
    row.show();
    struct Look {
        const char* name;
        // Brings the recorder and the store into the state; it must work from whatever state the
        // look before it left.
        std::function<void()> enter;
        bool dark;
        const char* text;
        const char* fill;
        const char* outline;
    };
    const auto none = [&] { recorder.stopRecording(); store->clear(GlobalShortcutSlot::search); };
    // An ASSERT leaves just the function it stands in, here the lambda, which must therefore
    // return nothing.
    const auto set = [&] { recorder.stopRecording(); ASSERT_EQ(store->set({40, cmd | opt}, GlobalShortcutSlot::search), std::nullopt); };
    const auto recording = [&] { recorder.startRecording(); };
    // Builds a saved shortcut that cannot be registered. The order matters: the slot is cleared
    // first, then the other connection takes the keys, the shortcut is written straight into the
    // defaults, and start reads it and fails to grab it.
    const auto unavailable = [&] {
        recorder.stopRecording();
        store->clear(GlobalShortcutSlot::search);
        // On the second run, for the dark look, this replaces the earlier holder before the keys
        // are grabbed again.
        other = X11HotKeys::connect(display.name());
        ASSERT_EQ(other->grab(9, 38, cmd | opt), HotKeyBackend::Grab{});
        defaults.setData(QStringLiteral("keldra.globalShortcut.search"), GlobalShortcut{38, cmd | opt}.toData());
        store->start();
        ASSERT_EQ(store->status(GlobalShortcutSlot::search).kind, GlobalShortcutStatus::Kind::unavailable);
    };
    // Colors with eight digits start with the alpha in Qt: "#1ab85520" is the outline's "#b85520"
    // at 26 of 255, about a tenth.
    const std::vector<Look> looks{
        {"no shortcut, light", none, false, "#737373", "#ffffff", "#e0d0c7"},
        {"no shortcut, dark", none, true, "#a39b95", "#1c1917", "#3b3430"},
        {"a shortcut, light", set, false, "#1c1c1c", "#ffffff", "#e0d0c7"},
        {"a shortcut, dark", set, true, "#f0ebe6", "#1c1917", "#3b3430"},
        {"recording, light", recording, false, "#b85520", "#1ab85520", "#b85520"},
        {"recording, dark", recording, true, "#d0652a", "#1ad0652a", "#d0652a"},
        {"unavailable, light", unavailable, false, "#a3a3a3", "#ffffff", "#e0d0c7"},
        {"unavailable, dark", unavailable, true, "#8c847e", "#1c1917", "#3b3430"},
    };
    for (const Look& look : looks) {
        look.enter();
        // Switched after the state is entered, so the capsule has to restyle itself when the
        // appearance changes.
        Appearance::shared().setOverride(look.dark);
        const QString sheet = row.capsule()->styleSheet();
        // The style sheet's text is compared rather than pixels, so the spacing within each
        // declaration matters.
        EXPECT_TRUE(sheet.contains(QStringLiteral("color: %1;").arg(QLatin1String(look.text)))) << look.name << ": " << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("background: %1;").arg(QLatin1String(look.fill)))) << look.name << ": " << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("solid %1;").arg(QLatin1String(look.outline)))) << look.name << ": " << sheet.toStdString();
    }
    for (const auto& [dark, faint] : {std::pair{false, 0xD4D4D4u}, std::pair{true, 0x48413Cu}}) {
        Appearance::shared().setOverride(dark);
        set();
        auto* clear = row.findChild<QPushButton*>(QStringLiteral("shortcut-recorder-clear"));
        const QImage glyph = clear->icon().pixmap(QSize(14, 14)).toImage();
        // Edge pixels of the glyph are partly transparent, so the most opaque pixel is taken as
        // the true ink. Starting from alpha 0, any drawn pixel replaces it.
        QColor strongest(Qt::transparent);
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (glyph.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = glyph.pixelColor(x, y);
        // The mask removes the alpha byte, leaving red, green and blue to compare.
        EXPECT_EQ(strongest.rgb() & 0xFFFFFF, faint) << "dark " << dark;
    }
    // The override belongs to the whole process and would carry over into later tests.
    Appearance::shared().setOverride(std::nullopt);
}

// The refusal line holds the symbol and the message at the trailing edge: the message wraps only
// where the row is too narrow for it, and the symbol stands right before its words.
TEST_F(ShortcutRecorderTest, TheRefusalReadsAtTheTrailingEdgeAfterItsSymbol)
{
    ShortcutRecorderModel recorder(GlobalShortcutSlot::search, *store);
    ShortcutRecorderRow row(recorder);
    row.show();
    recorder.startRecording();
    // A key without modifiers is refused, which brings up the message.
    recorder.handleKey(0, 0, false);
    auto* message = row.findChild<QLabel*>(QStringLiteral("shortcut-recorder-message"));
    auto* line = row.findChild<QWidget*>(QStringLiteral("shortcut-recorder-refusal"));
    ASSERT_TRUE(message && line);
    QLabel* warning = nullptr;
    // The symbol is found by elimination, as the label in the line that is not the message.
    for (QLabel* label : line->findChildren<QLabel*>())
        if (label != message)
            warning = label;
    ASSERT_TRUE(warning);
    const QFontMetrics metrics(message->font());
    // The width the sentence needs unwrapped; both row widths derive from it, so the test holds
    // for any font.
    const int oneLine = metrics.horizontalAdvance(message->text());
    struct Look {
        const char* name;
        int rowWidth;
        bool wraps;
    };
    const std::vector<Look> looks{{"a row wider than the sentence", oneLine + 200, false},
                                  {"a row narrower than the sentence", oneLine / 2, true}};
    for (const Look& look : looks) {
        row.resize(look.rowWidth, 200);
        // Lays the row out at once, without waiting for the event loop.
        row.layout()->activate();
        const QRect text = message->geometry();
        const int textHeight = message->heightForWidth(text.width());
        EXPECT_EQ(text.right(), line->width() - 1) << look.name << ": at the trailing edge";
        // One past the symbol's last column, plus a gap of 4, is where the words begin.
        EXPECT_EQ(warning->geometry().right() + 1 + 4, text.left()) << look.name << ": the symbol before the words";
        if (look.wraps) {
            EXPECT_EQ(warning->geometry().left(), 0) << look.name << ": the message takes the row's width";
            EXPECT_GT(textHeight, metrics.lineSpacing()) << look.name;
        } else {
            // Less than two line spacings leaves room for one line, whatever small extra height
            // the label adds.
            EXPECT_LT(textHeight, 2 * metrics.lineSpacing()) << look.name << ": one line";
            EXPECT_GE(text.width(), oneLine) << look.name;
        }
    }
}

// A refusal swings the capsule three times over 0.3 s and brings it to rest; where the desktop asks
// for less motion it keeps still and the sentence alone tells.
TEST_F(ShortcutRecorderTest, ARefusalShakesTheCapsuleUnlessMotionIsReduced)
{
    ShortcutRecorderModel recorder(GlobalShortcutSlot::search, *store);
    ShortcutRecorderRow row(recorder);
    row.resize(480, 60);
    row.show();
    // Each call is a full attempt with a letter alone, which raises the shake count by one.
    const auto refuse = [&] {
        recorder.startRecording();
        recorder.handleKey(40, 0, false);
    };
    // Sets the motion setting outright, so the desktop's own does not decide the outcome.
    test::MotionOverride motionSetting(false);
    refuse();
    ASSERT_TRUE(motion::running(&row, "shake"));
    auto* run = row.findChild<QVariantAnimation*>(QStringLiteral("motion:shake"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->duration(), 300);
    // Three swings in 300 ms take 100 ms each, so 25 ms is a quarter of the first and 75 ms three
    // quarters, the farthest point on the other side. Setting the time by hand avoids real
    // waiting.
    run->setCurrentTime(25);
    EXPECT_EQ(row.shakeOffset(), 6) << "a quarter of the first swing is its farthest point";
    run->setCurrentTime(75);
    EXPECT_EQ(row.shakeOffset(), -6);
    // Jumping to the full duration finishes the animation, and the capsule must be back at 0.
    run->setCurrentTime(300);
    EXPECT_FALSE(motion::running(&row, "shake"));
    EXPECT_EQ(row.shakeOffset(), 0);

    motionSetting.set(true);
    refuse();
    // The refusal is still counted, although nothing moves.
    EXPECT_EQ(recorder.shakeCount(), 2);
    EXPECT_FALSE(motion::running(&row, "shake"));
    EXPECT_EQ(row.shakeOffset(), 0);
    EXPECT_TRUE(row.findChild<QLabel*>(QStringLiteral("shortcut-recorder-message"))->isVisibleTo(&row));
}

TEST_F(ShortcutRecorderTest, TheShortcutsPageInLightAndDark)
{
    MenuBarVisibility menuBar(defaults);
    ASSERT_EQ(store->set({40, cmd | opt}, GlobalShortcutSlot::search), std::nullopt);
    // A saved create shortcut another program holds: shown struck through with why.
    std::unique_ptr<X11HotKeys> other = X11HotKeys::connect(display.name());
    ASSERT_EQ(other->grab(9, 45, cmd | opt), HotKeyBackend::Grab{});
    // Written past the store, as if saved in an earlier session. The keys must be taken before
    // start, which is when the store tries to register them.
    defaults.setData(QStringLiteral("keldra.globalShortcut.create"), GlobalShortcut{45, cmd | opt}.toData());
    store->start();
    // The login item waits for approval throughout, which is why the switch shows on and the
    // approval button is visible.
    MacShortcutsSettingsView page(*store, std::make_unique<LaunchAtLoginModel>(std::make_unique<AwaitingApproval>()),
                                  menuBar);
    page.resize(620, 640);
    page.show();
    EXPECT_EQ(page.searchRow()->capsule()->text(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(page.createRow()->capsule()->text(), QStringLiteral("Ctrl+Alt+N"));
    const auto* message = page.createRow()->findChild<QLabel*>(QStringLiteral("shortcut-recorder-message"));
    // The message gives the reason in words, with the shortcut's own name in it.
    EXPECT_EQ(message->accessibleName(),
              QStringLiteral("The desktop wouldn't register Ctrl+Alt+N, so it may already be in use. Try another."));
    EXPECT_TRUE(page.launchSwitch()->isOn()) << "awaiting approval shows on";
    EXPECT_EQ(page.launchSwitch()->toggle().accessibleName(), QStringLiteral("Launch Keldra at login"));
    // Both settings are switches, as on every settings page, at the trailing edge beside their two
    // lines; the approval button is of the small control size.
    EXPECT_TRUE(page.findChildren<QCheckBox*>().isEmpty());
    for (MacToggleRow* row : {page.launchSwitch(), page.menuBarSwitch()}) {
        const QRect knob = row->toggle().geometry();
        EXPECT_EQ(knob.right(), row->width() - 1);
        // Halving whole numbers can be off by one, hence the tolerance.
        EXPECT_NEAR(knob.center().y(), row->height() / 2, 1);
        EXPECT_GT(row->height(), knob.height()) << "the switch beside a title and a subtitle";
    }
    EXPECT_EQ(page.allowButton()->font().pointSizeF(), Fonts::system(11).pointSizeF());
    EXPECT_TRUE(page.allowButton()->isVisibleTo(&page));
    page.menuBarSwitch()->toggle().click();
    // One click turns it off, so the switch must have started in the on state, and the change
    // reaches the shared model.
    EXPECT_FALSE(menuBar.isVisible());
    const auto* command = page.findChild<QLabel*>(QStringLiteral("shortcuts-command"));
    // The command names the running program's own path, which here is the test's executable.
    EXPECT_TRUE(command->text().contains(QCoreApplication::applicationFilePath() + QStringLiteral(" --shortcut search")));
    // Notes and subtitles in the secondary ink of each appearance.
    for (const auto& [dark, ink] : {std::pair{false, "#737373"}, std::pair{true, "#a39b95"}}) {
        Appearance::shared().setOverride(dark);
        EXPECT_TRUE(command->styleSheet().contains(QLatin1String(ink))) << command->styleSheet().toStdString();
    }
    // Back to no override before the screenshots, and so that later tests are not affected.
    Appearance::shared().setOverride(std::nullopt);
    test::screenshotsLightAndDark(page, QStringLiteral("shortcuts-settings"));
}

} // namespace
} // namespace keldra
