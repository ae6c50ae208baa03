/*
 * Drives template rows, their folding groups and the page header as real widgets, and reads back
 * colours, sizes, animations and accessible texts. Rows are clicked with mouse events sent
 * straight to the widget, so no test needs a real pointer. In the fold tests the test plays the
 * owner: the group's toggle callback flips a local flag and hands it back through setOpen, after
 * which the test waits for the fold to settle or steps its animation by hand. The appearance is
 * shared by the whole process, so the screenshot test lifts its override at the end.
 */
#include "support/MotionOverride.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Easing.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacNewItemHeader.h"
#include "ui/MacTemplateGroup.h"
#include "ui/MacTemplateRow.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/RowHighlightStyle.h"
#include "ui/SectionCaret.h"
#include "ui/Unfold.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// The caller gets a bare pointer and must give it an owner: the tests wrap it in a unique_ptr or
// pass it to a group. Symbol, colour and subtitle are fixed, so a test names what it varies.
MacTemplateRow* row(const QString& title, std::optional<QString> accessory = std::nullopt, std::function<void()> action = {})
{
    return new MacTemplateRow("note.text", Palette::shared()[58], title, "Start from a blank page", std::move(accessory),
        std::move(action));
}

void send(QWidget& widget, QEvent::Type type)
{
    // The centre lies inside the widget whatever its size, so a release there counts as a click on
    // it.
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    // Qt's buttons() holds what is still down after the event, so a release carries NoButton there
    // while button() stays LeftButton.
    QMouseEvent event(type, centre, widget.mapToGlobal(centre), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST(MacNewItemPageTest, RowHighlightPrefersPressedOverHovered)
{
    const QColor full = Palette::selectedSurface();
    // The braces hold the hovered state and the argument the pressed one, so all four combinations
    // are covered; pressed gives the same colour with or without hover.
    EXPECT_EQ(RowHighlightStyle{true}.background(true), full);
    EXPECT_EQ(RowHighlightStyle{false}.background(true), full);
    EXPECT_EQ(RowHighlightStyle{true}.background(false), Palette::shared()[28].withOpacity(0.6).current());
    EXPECT_EQ(RowHighlightStyle{false}.background(false), std::nullopt);
}

TEST(MacNewItemPageTest, RowsClickHoverAndTintTheirAccessory)
{
    int clicks = 0;
    // The trailing underscore is needed because template is a C++ keyword. The action captures
    // clicks by reference, so the counter is declared before the row.
    std::unique_ptr<MacTemplateRow> template_(row("Meeting notes", QString("chevron.right"), [&] { ++clicks; }));
    // The row is never shown, so no layout sizes it; it needs a real size before send() can aim at
    // its centre.
    template_->resize(320, template_->heightForWidth(320));
    EXPECT_EQ(template_->accessoryColor(), Palette::faintInk());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(template_.get(), &enter);
    EXPECT_TRUE(template_->isHovered());
    EXPECT_EQ(template_->accessoryColor(), Palette::accent());
    send(*template_, QEvent::MouseButtonPress);
    // The row is hovered and pressed here, so this also checks that the pressed colour wins in the
    // widget itself.
    EXPECT_EQ(template_->currentBackground(), Palette::selectedSurface());
    send(*template_, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(template_.get(), &leave);
    // After the release the row would still be hovered; the leave event takes it back to no
    // background.
    EXPECT_EQ(template_->currentBackground(), std::nullopt);
    EXPECT_EQ(template_->accessibleName(), "Meeting notes");
    EXPECT_EQ(template_->accessibleDescription(), "Start from a blank page");
}

TEST(MacNewItemPageTest, LongSubtitlesAreCutAndLongTitlesWrap)
{
    // The title comes to 112 characters and the subtitle to 144, far more than one line of a 240
    // point row can hold.
    MacTemplateRow long_("note.text", Palette::shared()[58], QString("A title that goes on and on ").repeated(4),
        QString("A subtitle that goes on ").repeated(6), std::nullopt, {});
    long_.resize(240, long_.heightForWidth(240));
    // U+2026 is the ellipsis. The cut depends on the row's width, so the resize has to come first.
    EXPECT_TRUE(long_.shownSubtitle().endsWith(QChar(0x2026)));
    std::unique_ptr<MacTemplateRow> short_(row("Short"));
    EXPECT_GT(long_.heightForWidth(240), short_->heightForWidth(240));
}

TEST(MacNewItemPageTest, GroupsDrawDividersBetweenRowsAndFoldThroughTheirToggle)
{
    test::MotionOverride motion(false);
    bool open = false;
    // The callback needs the group that is still being constructed, so it captures this pointer by
    // reference; it is filled in before the first click can run the callback.
    MacTemplateGroup* group = nullptr;
    MacTemplateGroup folding("Capture", open, [&] {
        open = !open;
        group->setOpen(open);
    }, {row("One"), row("Two"), row("Three")});
    group = &folding;
    // isVisible() is false for any child of a window that is not shown, so without this the later
    // check that the card appears could not pass.
    folding.show();
    // Three rows have two gaps between them, and the dividers count even while the card is folded
    // away.
    EXPECT_EQ(folding.dividerCount(), 2);
    EXPECT_FALSE(folding.card()->isVisible());
    ASSERT_NE(folding.headerButton(), nullptr);
    EXPECT_EQ(folding.headerButton()->accessibleDescription(), "Shows this section");
    folding.headerButton()->click();
    EXPECT_TRUE(open);
    // With motion on, click() returns while the card is still unfolding, so the end state is read
    // after the run is over.
    ASSERT_TRUE(test::waitUntil([&] { return !unfold::moving(folding.card()); }));
    EXPECT_TRUE(folding.card()->isVisible());
    EXPECT_EQ(folding.findChild<SectionCaret*>()->rotation(), 90);
    EXPECT_EQ(folding.headerButton()->accessibleDescription(), "Hides this section");

    // An empty toggle makes a group that cannot fold: it has no header button, and its title label
    // becomes the heading for screen readers.
    MacTemplateGroup single("Documents", true, {}, {row("Only")});
    EXPECT_EQ(single.dividerCount(), 0);
    EXPECT_EQ(single.headerButton(), nullptr);
    EXPECT_EQ(single.findChild<QLabel*>("template-group-title")->text(), "Documents");
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(single.findChild<QLabel*>("template-group-title"));
    EXPECT_EQ(title->role(), QAccessible::Heading) << "a group that does not fold is headed by its title";
    EXPECT_EQ(title->text(QAccessible::Name), "Documents");
}

// A fold the header's click asks for moves the card and turns the caret together, eased in and out
// over 0.2 s; one the owner makes on its own, or any with less motion asked for, comes at once.
TEST(MacNewItemPageTest, AClickedFoldEasesTheCardAndTheCaretTogether)
{
    test::MotionOverride motion(false);
    bool open = true;
    MacTemplateGroup* group = nullptr;
    MacTemplateGroup folding("Meetings", open, [&] {
        open = !open;
        group->setOpen(open);
    }, {row("One"), row("Two")});
    group = &folding;
    folding.resize(320, 200);
    folding.show();
    auto* caret = folding.findChild<SectionCaret*>();
    ASSERT_NE(caret, nullptr);
    // Looks a run up by its object name, "motion:" plus the key, among the owner's direct
    // children, so a run of the same name on a nested widget is not taken for it.
    const auto runOf = [](QObject* owner, const char* key) {
        return owner->findChild<QVariantAnimation*>(QStringLiteral("motion:") + QLatin1String(key), Qt::FindDirectChildrenOnly);
    };

    // Measured before the click, because the card's height is about to change and half of it is
    // expected below.
    const int full = folding.card()->height();
    folding.headerButton()->click();
    EXPECT_FALSE(open);
    ASSERT_TRUE(unfold::moving(folding.card())) << "the card shrinks away";
    for (QVariantAnimation* run : {runOf(folding.card(), "unfold"), runOf(caret, "turn")}) {
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->duration(), 200);
        EXPECT_EQ(run->easingCurve(), Easing::easeInOut());
        // 100 of 200 ms is the midpoint, where a symmetric ease-in-out stands at one half: the
        // caret is at 45 of 90 degrees, and a card 120 high would show 60.
        run->setCurrentTime(100);
    }
    EXPECT_NEAR(caret->rotation(), 45, 1) << "halfway the caret is half turned";
    EXPECT_NEAR(unfold::shownExtent(folding.card()), full / 2.0, 1) << "and half the card shows";
    // Card and caret have separate runs, so both must end before the final values are read.
    ASSERT_TRUE(test::waitUntil([&] { return !unfold::moving(folding.card()) && !motion::running(caret, "turn"); }));
    EXPECT_FALSE(folding.card()->isVisible());
    EXPECT_EQ(caret->rotation(), 0);

    folding.setOpen(true);
    // Keeps the flag in step with the group. Were it still false, the next click would flip it to
    // true and ask for an open group again instead of folding it.
    open = true;
    EXPECT_FALSE(unfold::moving(folding.card())) << "the owner's own change";
    EXPECT_TRUE(folding.card()->isVisible());
    EXPECT_EQ(caret->rotation(), 90);

    // With less motion the fold is complete when click() returns, so the checks follow without a
    // wait.
    motion.set(true);
    folding.headerButton()->click();
    EXPECT_FALSE(unfold::moving(folding.card()));
    EXPECT_FALSE(folding.card()->isVisible());
    EXPECT_EQ(caret->rotation(), 0);
}

TEST(MacNewItemPageTest, HeaderShowsItsTextsAsGivenAndWrapsTheMessage)
{
    MacNewItemHeader header("note.text", "New <b>memory</b>", "Record a meeting, capture a quick thought or start from a template. "
        "Everything you save here can be searched later.", {new QPushButton("Record")});
    // Plain text format keeps the tags in the title as characters instead of turning them into
    // bold type.
    EXPECT_EQ(header.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(header.titleLabel()->text(), "New <b>memory</b>");
    EXPECT_TRUE(header.messageLabel()->wordWrap());
    EXPECT_EQ(header.titleLabel()->font().family(), Fonts::named("Charter-Bold", 22).family());
    // heightForWidth gives -1 for a widget whose height does not depend on its width; 300 stands
    // in then.
    header.resize(200, header.heightForWidth(200) > 0 ? header.heightForWidth(200) : 300);
    // More than two line heights at 200 wide means that the message really broke into at least
    // three lines.
    EXPECT_GT(header.messageLabel()->heightForWidth(200), header.messageLabel()->fontMetrics().height() * 2);
}

TEST(MacNewItemPageTest, Screenshots)
{
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        // Set before the page is built, so its widgets are created under the appearance being
        // pictured.
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(new MacNewItemHeader("note.text", "New memory", "Record a meeting or capture a note.",
            {new QPushButton("Record"), new QPushButton("Import")}));
        layout->addWidget(new MacTemplateGroup("Capture", true, [] {},
            {new MacTemplateRow("person.2", Palette::shared()[21], "Meeting", "Record and transcribe a meeting", QString("chevron.right"), {}),
                new MacTemplateRow("bolt", Palette::shared()[61], "Quick capture", "A thought in a few words", std::nullopt, {}),
                new MacTemplateRow("lightbulb", Palette::shared()[84], "Brainstorm", "Ideas to sort later", std::nullopt, {})}));
        // A closed group beside the open one puts both caret positions in one picture. The toggle
        // does nothing but is not empty, which gives the group its header button.
        layout->addWidget(new MacTemplateGroup("More", false, [] {}, {new MacTemplateRow("checklist", Palette::shared()[58], "Plan", "Steps", std::nullopt, {})}));
        // Takes up the spare height, so the groups stay at the top instead of being spread over
        // the page.
        layout->addStretch();
        page.resize(420, 460);
        shots.of(dark) = test::takeScreenshot(page, dark ? "new-item-page-dark" : "new-item-page-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
