/*
 * Drives SuccessSignalPanel as a user would: it finds the picker, text box and buttons by object
 * name, sets or clicks them, and looks at what the callbacks received. The panel helper routes
 * both callbacks into a Saved record that each test inspects afterwards. The last two tests cover
 * keyboard handling, which needs a shown and active window, and drawing in both appearances.
 */
#include "support/Screenshot.h"
#include "threads/views/SuccessSignalPanel.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using Kind = SuccessSignalTargetKind;

// The two listed targets. The event's ref equals the event id that aimedAt puts in the state, so
// it is the signal's own event.
const SuccessSignalTarget action{Kind::action, QStringLiteral("task-1"), QStringLiteral("Action: Send figures")};
const SuccessSignalTarget event{Kind::timelineEvent, QStringLiteral("ev-2"), QStringLiteral("Kick-off")};

// Only the kind and ref of the target enter the state, not its label, so the panel has to find the
// matching option by those two.
SuccessSignalState aimedAt(const SuccessSignalTarget& target, std::optional<QString> detail = std::nullopt)
{
    return {QStringLiteral("ev-2"), SuccessSignalDirection::down, target.kind, target.ref, std::move(detail)};
}

// Must outlive the panel, whose callbacks write to it by reference. An empty target can mean that
// nothing was saved or that Save had no option to pass on.
struct Saved {
    std::optional<SuccessSignalTarget> target;
    QString text;
    int dismissed = 0;
};

std::unique_ptr<SuccessSignalPanel> panel(SuccessSignalState state, std::vector<SuccessSignalTarget> options,
                                          Saved& saved)
{
    return std::make_unique<SuccessSignalPanel>(
        std::move(state), std::move(options),
        [&saved](std::optional<SuccessSignalTarget> target, QString text) {
            saved.target = std::move(target);
            saved.text = std::move(text);
        },
        [&saved] { ++saved.dismissed; });
}

// The panel preselects what the state aims at (else the first option) and saves what is chosen;
// with fewer than two options it offers no choice.
TEST(SuccessSignalPanelTest, SavesTheChosenTargetAndTheTypedText)
{
    struct Case {
        const char* name;
        SuccessSignalState state;
        std::vector<SuccessSignalTarget> options;
        bool picker;
        std::optional<SuccessSignalTarget> saved;
    };
    // Appears in none of the option lists, so the panel can't preselect it.
    const SuccessSignalTarget draft{Kind::draft, QStringLiteral("d-9"), QStringLiteral("Sent draft: Gone")};
    // With action and event listed, a signal aimed at the draft falls back to action, the first.
    // With event alone there is no picker and event is saved; with no options Save still calls
    // back, with an empty target.
    const Case cases[] = {
        {"aimed at a listed item", aimedAt(event), {action, event}, true, event},
        {"aimed at an unlisted item", aimedAt(draft), {action, event}, true, action},
        {"one option", aimedAt(draft), {event}, false, event},
        {"no options", aimedAt(draft), {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saved saved;
        const auto shown = panel(c.state, c.options, saved);
        // The picker is absent from the widget tree, not just hidden, when there is no choice.
        EXPECT_EQ(shown->findChild<QComboBox*>("signal-panel-target") != nullptr, c.picker);
        shown->findChild<QPlainTextEdit*>("signal-panel-detail")->setPlainText(QStringLiteral(" as typed "));
        shown->findChild<QPushButton*>("signal-panel-save")->click();
        EXPECT_EQ(saved.target, c.saved);
        EXPECT_EQ(saved.text, " as typed ") << "the model trims, not the panel";
    }

    Saved saved;
    const auto shown = panel(aimedAt(event), {action, event}, saved);
    auto* picker = shown->findChild<QComboBox*>("signal-panel-target");
    EXPECT_EQ(picker->currentText(), "Kick-off");
    // The picker keeps the order of the options, so index 0 is action.
    picker->setCurrentIndex(0);
    shown->findChild<QPushButton*>("signal-panel-save")->click();
    EXPECT_EQ(saved.target, action);
}

TEST(SuccessSignalPanelTest, StartsFromTheDetailKeepsSixHundredCharactersAndClosesWithoutSaving)
{
    Saved saved;
    const auto shown = panel(aimedAt(event, QStringLiteral("earlier")), {event}, saved);
    EXPECT_EQ(shown->findChild<QLabel*>("signal-panel-title")->text(), "Didn't go well");
    auto* detail = shown->findChild<QPlainTextEdit*>("signal-panel-detail");
    EXPECT_EQ(detail->toPlainText(), "earlier");
    EXPECT_EQ(detail->placeholderText(), "What didn't go well?");
    // Text set by the program is cut as well: 650 characters leave 600.
    detail->setPlainText(QString(650, QLatin1Char('x')));
    EXPECT_EQ(detail->toPlainText().size(), 600);

    auto* close = shown->findChild<QToolButton*>("signal-panel-close");
    EXPECT_EQ(close->accessibleName(), "Close");
    EXPECT_EQ(close->accessibleDescription(), "Keeps the thumb as it is");
    close->click();
    EXPECT_EQ(saved.dismissed, 1);
    EXPECT_FALSE(saved.target.has_value()) << "closing saves nothing";
}

// The panel names no key for Save: a Return, wherever the focus stands, saves nothing, and the
// panel stays open for the user to press Save.
TEST(SuccessSignalPanelTest, ReturnSavesNothingWhereverTheFocusIs)
{
    // A new panel for each widget, so one round can't affect the next. Two options are passed so
    // that the picker exists.
    for (const char* focused : {"signal-panel-target", "signal-panel-close", "signal-panel-save"}) {
        SCOPED_TRACE(focused);
        bool saved = false;
        SuccessSignalPanel shown(aimedAt(event), {action, event},
                                 [&saved](std::optional<SuccessSignalTarget>, QString) { saved = true; }, {});
        shown.show();
        // A widget gets keyboard focus only in the active window, so the panel is shown and
        // activated before setFocus.
        QApplication::setActiveWindow(&shown);
        auto* target = shown.findChild<QWidget*>(focused);
        ASSERT_NE(target, nullptr);
        target->setFocus();
        // Return and the keypad's Enter are different keys in Qt, so both are tried.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_FALSE(saved);
        // With the focus on the close button, a Return must not dismiss the panel either.
        EXPECT_TRUE(shown.isVisible());
    }
}

TEST(SuccessSignalPanelTest, LightAndDarkScreenshots)
{
    for (const bool dark : {false, true}) {
        // Set before the panel is built, so that it is made and drawn in this appearance.
        Appearance::shared().setOverride(dark);
        Saved saved;
        const auto shown = panel(aimedAt(event, QStringLiteral("Figures went out on time")), {action, event}, saved);
        // The panel is not shown first, so it is given its preferred size by hand.
        shown->resize(shown->sizeHint());
        const QImage image = takeScreenshot(*shown, dark ? "signal-panel-dark" : "signal-panel-light");
        EXPECT_FALSE(isBlank(image));
    }
    // The appearance object is shared by the whole process; clearing the override keeps it from
    // reaching later tests.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
