/*
 * Drives the rename dialog with clicks and key presses on a shown screen and checks what comes
 * back to that screen's own state. The fixture holds an open flag and a text; the modifier is
 * bound to both and calls back when the user renames. A test sets the state with open(), which
 * ends in refresh(), then acts on the card or the backdrop and reads the state again.
 */
#include "ui/MacRenameDialog.h"

#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// A screen that owns the flag and the text, as the document screens do, with a button of its own
// under the dialog.
class MacRenameDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MotionPreference::shared().setOverride(true);
        screen.resize(600, 400);
        underneath->setGeometry(10, 10, 100, 30);
        screen.show();
    }
    void TearDown() override
    {
        // Both overrides sit on shared objects that outlive the fixture, so they are lifted here
        // or the next test would inherit them.
        MotionPreference::shared().setOverride(std::nullopt);
        Appearance::shared().setOverride(std::nullopt);
    }

    void open(QString typed)
    {
        // The text and the flag are plain members that announce no change, so refresh() has to
        // come last, once both hold their new values.
        text = std::move(typed);
        presented = true;
        modifier.refresh();
    }

    // Declaration order matters: the modifier takes the screen, flag and text, so it is built
    // after them and destroyed before them. The button belongs to the screen, which deletes it.
    QWidget screen;
    QPushButton* underneath = new QPushButton(QStringLiteral("Under"), &screen);
    bool presented = false;
    QString text;
    // A list rather than a flag, so a callback that ran twice would show.
    QStringList renamedTo;
    MacRenameDialogModifier modifier{&screen, Binding<bool>::to(presented), QStringLiteral("Rename Document"),
                                     QStringLiteral("Title"), Binding<QString>::to(text),
                                     [this] { renamedTo.append(text); }};
};

TEST_F(MacRenameDialogTest, EachWayOutClosesAndOnlyRenameRenames)
{
    struct Case {
        const char* name;
        std::function<void(MacRenameDialog&, QWidget& backdrop)> act;
        bool renames;
    };
    // The code is captured by copy because the returned handler runs long after this call has
    // ended.
    const auto key = [](int code) {
        return [code](MacRenameDialog& card, QWidget&) { QTest::keyClick(card.field(), Qt::Key(code)); };
    };
    const Case cases[] = {
        {"Return in the field", key(Qt::Key_Return), true},
        {"Enter on the keypad", key(Qt::Key_Enter), true},
        {"Rename",
         [](MacRenameDialog& card, QWidget&) { card.findChild<QPushButton*>("rename-dialog-rename")->click(); }, true},
        {"Escape", key(Qt::Key_Escape), false},
        {"Cancel",
         [](MacRenameDialog& card, QWidget&) { card.findChild<QPushButton*>("rename-dialog-cancel")->click(); }, false},
        {"a click on the backdrop",
         [](MacRenameDialog&, QWidget& backdrop) { QTest::mouseClick(&backdrop, Qt::LeftButton, {}, QPoint(5, 5)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the record is emptied and open() puts the text back to
        // "Plan" each time.
        renamedTo.clear();
        open(QStringLiteral("Plan"));
        MacRenameDialog* card = modifier.dialog();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->field()->text(), "Plan");
        // Typing " B" gives "Plan B" only if the cursor stands at the end with nothing selected.
        QTest::keyClicks(card->field(), QStringLiteral(" B"));
        EXPECT_EQ(text, "Plan B") << "the caller's text follows the field";

        c.act(*card, *modifier.backdrop());
        // No refresh() here: the dialog itself must clear the caller's flag.
        EXPECT_FALSE(presented);
        EXPECT_EQ(modifier.dialog(), nullptr);
        EXPECT_EQ(renamedTo, c.renames ? QStringList{QStringLiteral("Plan B")} : QStringList{});
        EXPECT_EQ(text, "Plan B") << "the text stays as typed";
    }
}

// The card neither trims nor refuses: an empty name goes to the caller; a click inside the card
// leaves it open.
TEST_F(MacRenameDialogTest, AnEmptyNameIsHandedOverAndTheCardKeepsItsClicks)
{
    open(QStringLiteral("Old"));
    MacRenameDialog* card = modifier.dialog();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(presented);
    EXPECT_NE(modifier.dialog(), nullptr);
    card->field()->selectAll();
    QTest::keyClick(card->field(), Qt::Key_Backspace);
    card->findChild<QPushButton*>("rename-dialog-rename")->click();
    // One empty entry, not an empty list: the callback did run.
    EXPECT_EQ(renamedTo, QStringList{QString()});
}

// Closed, nothing lies over the screen: its own controls are what a click reaches.
TEST_F(MacRenameDialogTest, ClosedItLeavesTheScreenAlone)
{
    const QPoint onButton = underneath->geometry().center();
    EXPECT_EQ(modifier.backdrop(), nullptr);
    EXPECT_EQ(screen.childAt(onButton), underneath);
    open(QStringLiteral("Doc"));
    EXPECT_NE(screen.childAt(onButton), underneath) << "the backdrop takes it while open";
    presented = false;
    modifier.refresh();
    // The widget may outlast the close for a moment, so the test waits until it has left the
    // screen's children before asking what lies at the point.
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<QWidget*>("rename-dialog-backdrop") == nullptr; }));
    EXPECT_EQ(screen.childAt(onButton), underneath);
}

TEST_F(MacRenameDialogTest, LightAndDarkScreenshots)
{
    open(QStringLiteral("Quarterly planning notes"));
    for (const bool dark : {false, true}) {
        // The card stays open while the appearance changes, so the second picture also covers
        // switching in place.
        Appearance::shared().setOverride(dark);
        EXPECT_FALSE(isBlank(takeScreenshot(screen, dark ? "rename-dialog-dark" : "rename-dialog-light")));
    }
}

} // namespace
} // namespace keldra::test
