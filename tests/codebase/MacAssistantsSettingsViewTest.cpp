/*
 * Checks the assistants pane and the guide inside it: which chip is chosen and stored, which parts
 * a guide shows, how its steps read and line up, and how the chips are drawn. Widgets are found by
 * object name, so those names are part of what the tests rely on. The choice lives in the shared
 * defaults under hostKey, which the fixture clears around each test. Layout is checked both by
 * geometry and by counting drawn pixels.
 */
#include "codebase/views/AssistantGuideView.h"
#include "codebase/views/MacAssistantsSettingsView.h"
#include "core/Defaults.h"
#include "support/EqualDigitsChecks.h"
#include "support/Screenshot.h"
#include "support/ScreenshotLightAndDark.h"
#include "ui/AccessibilityHiding.h"
#include "ui/AssistantCopyButton.h"
#include "ui/MacSettingsCard.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

const QString hostKey = QLatin1String(MacAssistantsSettingsView::hostKey);

// The pane as the settings show it, with user defaults holding whatever the case stores.
class MacAssistantsSettingsViewTest : public ::testing::Test {
protected:
    // Cleared before as well as after, since the shared defaults may already hold a choice when
    // the test starts.
    void SetUp() override { Defaults::shared().remove(hostKey); }
    void TearDown() override { Defaults::shared().remove(hostKey); }

    // Returns null when no chip has that name; most callers use the result directly, so pass the
    // raw name of an existing assistant.
    static QPushButton* chip(QWidget& pane, const QString& raw)
    {
        return pane.findChild<QPushButton*>(QStringLiteral("assistant-host-") + raw);
    }
    // A missing card gives an empty string, so the comparison fails with a message instead of
    // crashing.
    static QString cardHeader(QWidget& pane, const char* name)
    {
        auto* card = pane.findChild<MacSettingsCard*>(QLatin1String(name));
        return card ? card->header() : QString();
    }
    static QString label(QWidget& pane, const char* name)
    {
        auto* found = pane.findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QString();
    }
    // Returns a list so that two chips checked at once show up: claude and codex together would
    // give both names, in the order of the array. All five chips must exist, because each is
    // dereferenced.
    static QStringList checkedChips(QWidget& pane)
    {
        QStringList names;
        for (const char* raw : {"claude", "claude-code", "chatgpt", "codex", "other"}) {
            if (chip(pane, QLatin1String(raw))->isChecked())
                names << QLatin1String(raw);
        }
        return names;
    }
};

// With nothing stored, or a value that names no assistant, the pane is Claude's and stores nothing;
// a chip stores its assistant and shows its guide at once.
TEST_F(MacAssistantsSettingsViewTest, ChipsChooseTheGuideAndTheQuestionToTry)
{
    // The unset case has to come first: nothing clears the key between the passes, so "gemini"
    // stays stored from the second one on.
    for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional<QString>(QStringLiteral("gemini"))}) {
        if (stored)
            Defaults::shared().setString(hostKey, *stored);
        MacAssistantsSettingsView pane(std::nullopt);
        EXPECT_EQ(checkedChips(pane), QStringList{QStringLiteral("claude")});
        EXPECT_EQ(cardHeader(pane, "assistant-guide-card"), QStringLiteral("USE KELDRA IN CLAUDE"));
        EXPECT_EQ(label(pane, "assistant-try-line"), QStringLiteral("Start a new chat in Claude and try:"));
        // Comparing with the optional covers both cases: still unset in the first pass, still
        // "gemini" in the second.
        EXPECT_EQ(Defaults::shared().string(hostKey), stored) << "nothing stored until a chip is clicked";
    }

    // "gemini" is still stored here, so this pane too starts on Claude before a chip is clicked.
    MacAssistantsSettingsView pane(std::nullopt);
    pane.resize(640, 900);
    EXPECT_EQ(chip(pane, QStringLiteral("chatgpt"))->accessibleDescription(), QStringLiteral("Shows how to use Keldra in ChatGPT"));
    EXPECT_EQ(chip(pane, QStringLiteral("other"))->accessibleDescription(), QStringLiteral("Shows help for other agents"));
    chip(pane, QStringLiteral("other"))->click();
    EXPECT_EQ(Defaults::shared().string(hostKey), QStringLiteral("other"));
    EXPECT_EQ(checkedChips(pane), QStringList{QStringLiteral("other")});
    // A widget released with deleteLater remains a child, and can be found by name, until its
    // DeferredDelete event runs. Flushing these events makes sure the lookups below find the new
    // guide and not the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cardHeader(pane, "assistant-guide-card"), QStringLiteral("USE KELDRA IN OTHER AGENTS"));
    EXPECT_EQ(label(pane, "assistant-try-line"), QStringLiteral("Start a new chat in Other agents and try:"));
    // A plain checkable button would switch off on a second click, leaving the pane with no
    // assistant chosen.
    chip(pane, QStringLiteral("other"))->click();
    EXPECT_TRUE(chip(pane, QStringLiteral("other"))->isChecked()) << "the chosen chip stays chosen";

    // toggle() changes the checked state without emitting clicked, so a pane that listened for
    // clicks alone would miss this change.
    chip(pane, QStringLiteral("claude-code"))->toggle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(checkedChips(pane), QStringList{QStringLiteral("claude-code")}) << "as an assistive tool toggles it";
    EXPECT_EQ(cardHeader(pane, "assistant-guide-card"), QStringLiteral("USE KELDRA IN CLAUDE CODE"));
    test::screenshotsLightAndDark(pane, QStringLiteral("settings-assistants-claude-code"));

    // The question is shown in curly quotation marks and copied without them.
    AssistantCopyButton* copyPrompt = nullptr;
    // Keeps the last button found, which is enough as long as the card has one; the assertion
    // after it catches a card with none.
    for (auto* copy : pane.findChild<MacSettingsCard*>(QStringLiteral("assistant-try-card"))->findChildren<AssistantCopyButton*>())
        copyPrompt = copy;
    ASSERT_NE(copyPrompt, nullptr);
    EXPECT_EQ(copyPrompt->copiedText(), QStringLiteral("What did we decide about pricing in my recent meetings?"));
}

// The guide shows each part it has: numbered steps read whole, commands to copy exactly, the
// terminal setup only for a command-line assistant with commands, the fallback closed.
TEST_F(MacAssistantsSettingsViewTest, AGuideShowsThePartsItHas)
{
    const QString production = AssistantGuide::productionServer();
    struct Case {
        AssistantHost host;
        bool terminalSetup;
        bool fallback;
    };
    // Claude Code and Codex expect the terminal setup, and Codex alone the fallback as well, so
    // the two flags are told apart.
    for (const Case& each : {Case{AssistantHost::claude, false, false}, Case{AssistantHost::chatgpt, false, false},
                             Case{AssistantHost::other, false, false}, Case{AssistantHost::claudeCode, true, false},
                             Case{AssistantHost::codex, true, true}}) {
        const AssistantGuide guide = AssistantGuide::make(each.host, production);
        AssistantGuideView view(guide, std::nullopt);
        const std::string name = assistant_host::toRaw(each.host).toStdString();
        const QList<QWidget*> steps = view.findChildren<QWidget*>(QStringLiteral("assistant-guide-step"));
        // The counts must agree before any step is indexed; a mismatch ends the test here.
        ASSERT_EQ(steps.size(), guide.steps.size()) << name;
        if (!steps.isEmpty()) {
            EXPECT_EQ(steps[0]->accessibleName(), QStringLiteral("Step 1: ") + guide.steps[0]) << name;
            auto* number = steps[0]->findChild<QLabel*>(QStringLiteral("assistant-guide-step-number"));
            ASSERT_NE(number, nullptr) << name;
            EXPECT_EQ(number->text(), QStringLiteral("1.")) << name;
            test::expectEqualDigitsLabel(*number);
        }
        EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("assistant-setup")) != nullptr, each.terminalSetup) << name;
        auto* fallback = view.findChild<QToolButton*>(QStringLiteral("assistant-guide-fallback"));
        EXPECT_EQ(fallback != nullptr, each.fallback) << name;
        if (fallback) {
            EXPECT_FALSE(fallback->isChecked());
        }
        // The texts of all copy buttons are gathered first, so a command may sit in any part of
        // the guide and extra buttons do no harm.
        QStringList copied;
        for (const AssistantCopyButton* copy : view.findChildren<AssistantCopyButton*>())
            copied << copy->copiedText();
        for (const QString& command : guide.commands)
            EXPECT_TRUE(copied.contains(command)) << name << ": " << command.toStdString();
        if (guide.connectorURL) {
            EXPECT_TRUE(copied.contains(*guide.connectorURL)) << name;
        }
    }
}


// Every element of the tree under the interface that assistive tools read: shown, with its name.
void collectReadNames(QAccessibleInterface* node, QStringList& names)
{
    // An invisible node ends the walk for its whole subtree, so children below a hidden parent are
    // not collected.
    if (!node || node->state().invisible)
        return;
    // A node without a name is left out, but its children are still visited.
    if (const QString name = node->text(QAccessible::Name); !name.isEmpty())
        names << name;
    for (int index = 0; index < node->childCount(); ++index)
        collectReadNames(node->child(index), names);
}

// A step reads once, as "Step n: …", and its number stands on the text's first baseline.
TEST_F(MacAssistantsSettingsViewTest, EachStepIsOneElementOnOneBaseline)
{
    accessibility::install();
    const AssistantGuide guide = AssistantGuide::make(AssistantHost::claude, AssistantGuide::productionServer());
    ASSERT_FALSE(guide.steps.isEmpty());
    AssistantGuideView view(guide, std::nullopt);
    view.resize(480, 900);
    // Shown before the walk, because collectReadNames skips whatever is invisible.
    view.show();
    QStringList names;
    collectReadNames(QAccessible::queryAccessibleInterface(&view), names);
    const QList<QWidget*> steps = view.findChildren<QWidget*>(QStringLiteral("assistant-guide-step"));
    ASSERT_EQ(steps.size(), guide.steps.size());
    for (int i = 0; i < guide.steps.size(); ++i) {
        SCOPED_TRACE(i);
        // filter keeps every name that contains the step's text. If the label were also read by
        // itself, the join would give "Step 1: X | X" and fail; a step that is not read at all
        // gives an empty string.
        EXPECT_EQ(names.filter(guide.steps[i]).join(QStringLiteral(" | ")).toStdString(),
                  QStringLiteral("Step %1: %2").arg(i + 1).arg(guide.steps[i]).toStdString());
        auto* number = steps[i]->findChild<QLabel*>(QStringLiteral("assistant-guide-step-number"));
        QLabel* text = nullptr;
        // The text label is recognised as the one that is not the number.
        for (QLabel* label : steps[i]->findChildren<QLabel*>())
            if (label != number)
                text = label;
        ASSERT_TRUE(number && text);
        // Adds the label's top, the inset of its contents and the font's ascent: 4, 0 and 12 give
        // 16. This holds for text laid out from the top of its label, and the two results compare
        // because y() is relative to the parent widget.
        const auto baseline = [](const QLabel& label) {
            return label.y() + label.contentsRect().top() + label.fontMetrics().ascent();
        };
        EXPECT_EQ(baseline(*number), baseline(*text));
        // Drawn: the lowest ink of "1." and of the text's first letters ("In", no descender) meet.
        const QImage face = test::takeScreenshot(*steps[i], QStringLiteral("assistant-guide-step-") + QString::number(i + 1));
        // The top right pixel stands for the background, so the ink test works whether the text is
        // darker or lighter than it.
        const QColor fill = face.pixelColor(face.width() - 1, 0);
        // Rows are scanned downwards and the last one with ink wins, so the result is the lowest
        // inked row, or -1 if there is none. A lightness difference above 60 leaves out faint
        // smoothed edges, and stopping at one font height keeps a wrapped second line out.
        const auto lowestInk = [&](int left, int right) {
            int lowest = -1;
            for (int y = 0; y < text->fontMetrics().height(); ++y)
                for (int x = left; x < right; ++x)
                    if (std::abs(face.pixelColor(x, y).lightness() - fill.lightness()) > 60)
                        lowest = y;
            return lowest;
        };
        // The 8 columns from the text's left edge cover its first letters. Other openings may have
        // letters that reach below the baseline, so those steps rely on the geometry check alone.
        if (guide.steps[i].startsWith(u'I')) {
            EXPECT_EQ(lowestInk(number->x(), number->geometry().right()), lowestInk(text->x(), text->x() + 8));
        }
    }
}

// The chips' looks: each as high as its title line with 8 above and below, bordered or not, the
// chevron of the other chip in its own 9-point box.
TEST_F(MacAssistantsSettingsViewTest, ChipsAreAsHighAsTheirTitles)
{
    MacAssistantsSettingsView pane(std::nullopt);
    pane.resize(640, 900);
    pane.show();
    struct Look {
        const char* raw;
        int iconSide;
    };
    // A side of 0 means the icon size is not checked for that chip.
    for (const Look& look : {Look{"claude", 0}, Look{"codex", 0}, Look{"other", 9}}) {
        SCOPED_TRACE(look.raw);
        QPushButton* button = chip(pane, QLatin1String(look.raw));
        ASSERT_TRUE(button);
        // Measured with the mnemonic flag so that an ampersand in the title is treated as a
        // shortcut mark and not as a drawn character. A title 16 high, for example, needs a chip
        // of 32.
        const QSize title = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text());
        EXPECT_EQ(button->height(), 8 + title.height() + 8);
        if (look.iconSide) {
            EXPECT_EQ(button->iconSize(), QSize(look.iconSide, look.iconSide));
        }
    }
    EXPECT_LE(chip(pane, QStringLiteral("other"))->height(), chip(pane, QStringLiteral("claude"))->height())
        << "the 12-point chip is no taller than a 13-point one";

    // The chevron follows the title: its place, marked in a colour of its own, is right of every
    // other drawn pixel.
    QPushButton* other = chip(pane, QStringLiteral("other"));
    // The marker has the size of the real icon, so swapping it in does not move the title.
    QPixmap marker(other->iconSize());
    marker.fill(QColor(255, 0, 0));
    other->setIcon(QIcon(marker));
    // Starting from a transparent image and leaving out the window background means that opaque
    // pixels come from what the button itself paints.
    QImage image(other->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    other->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Both start at values no pixel can give, the width and -1, so a marker that was never drawn
    // leaves markLeft at the width and trips the assertion below.
    int markLeft = image.width();
    int titleRight = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Two columns at each side are skipped, so that a dark border there is not taken for the
        // title's right end.
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Nearly pure red is the marker; anything else that is mostly opaque and dark counts
            // as title. The bounds leave room for blended edge pixels, which may match neither.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                markLeft = std::min(markLeft, x);
            else if (c.alpha() > 128 && c.lightness() < 100)
                titleRight = std::max(titleRight, x);
        }
    }
    ASSERT_LT(markLeft, image.width());
    // The marker's leftmost column must lie past the title's rightmost: 66 against 60 passes, 60
    // against 60 does not.
    EXPECT_GT(markLeft, titleRight);
}

} // namespace
} // namespace keldra
