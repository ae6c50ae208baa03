/*
 * Reads a page of shared views through Qt's accessible interfaces, as assistive technology would.
 * All views are built and shown together, then a table pairs each widget with what should be read
 * of it, and one loop checks the table. A second pass takes the two folding headers and checks
 * that being read as headings has not cost them their press action or open state.
 */
#include "ui/CollapsibleSectionHeader.h"
#include "ui/MacNewItemHeader.h"
#include "ui/MacPlayerScrubber.h"
#include "ui/MacTemplateGroup.h"
#include "ui/MacTemplateRow.h"
#include "ui/Palette.h"
#include "ui/SectionCaret.h"
#include "ui/StatusDot.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

// What assistive technology reads of each part of the shared views: its role and name, whether it
// is passed by, and how many parts it shows inside it.
TEST(SharedViewAccessibilityTest, EachPartReadsWithItsRoleAndNameOrIsPassedBy)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* header = new MacNewItemHeader("mic.fill", "New Memory", "Record a meeting.", {new QPushButton("Record")});
    // This group gets a callback for folding and is reached through its header button. The next
    // gets an empty one and is reached through its title label.
    auto* folding = new MacTemplateGroup("Meetings", true, [] {},
        {new MacTemplateRow("person.2", Palette::shared()[21], "Meeting", "Record a meeting", std::nullopt, {})});
    auto* plain = new MacTemplateGroup("Documents", true, {},
        {new MacTemplateRow("doc", Palette::shared()[58], "Blank", "An empty page", std::nullopt, {})});
    auto* dot = new StatusDot(StatusMark::needsYou, std::nullopt, 8);
    auto* scrubber = new MacPlayerScrubber(4, 100, true, {});
    auto* section = new CollapsibleSectionHeader("Timeline", "clock", Palette::shared()[21], Palette::shared()[31], 4, true, {});
    // Adding a view to the page's layout makes the page its parent, so the views are freed with
    // it.
    for (QWidget* each : std::initializer_list<QWidget*>{header, folding, plain, dot, scrubber, section})
        layout->addWidget(each);
    page.show();

    struct Row {
        const char* part;
        QWidget* widget;
        QAccessible::Role role;
        QString name;
        bool passedBy;
        int children;
    };
    // Role and name are compared only for parts that are not passed by, so those columns have no
    // effect in the caret and page symbol rows. The section header was made with "Timeline" but is
    // read as "TIMELINE".
    const Row rows[] = {
        {"page symbol", header->iconLabel(), QAccessible::Client, {}, true, 0},
        {"page title", header->titleLabel(), QAccessible::Heading, "New Memory", false, 0},
        {"folding group header", folding->headerButton(), QAccessible::Heading, "Meetings", false, 0},
        {"group caret", folding->findChild<SectionCaret*>(), QAccessible::Client, {}, true, 0},
        {"plain group title", plain->findChild<QLabel*>("template-group-title"), QAccessible::Heading, "Documents", false, 0},
        {"status dot", dot, QAccessible::Graphic, "Needs you", false, 0},
        {"playback position", scrubber, QAccessible::Slider, "Playback position", false, 0},
        {"section header", section, QAccessible::Heading, "TIMELINE", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        // A failed findChild in the table gives null; stopping here names the missing part through
        // the trace instead of crashing.
        ASSERT_NE(row.widget, nullptr);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row.widget);
        ASSERT_NE(read, nullptr);
        // A part that is passed by still has an interface; it is its invisible state that makes
        // assistive technology skip it.
        EXPECT_EQ(read->state().invisible, row.passedBy);
        if (!row.passedBy) {
            EXPECT_EQ(read->role(), row.role);
            EXPECT_EQ(read->text(QAccessible::Name), row.name);
        }
        // Every row expects zero: labels and carets inside a header must not be read a second time
        // as parts of their own.
        EXPECT_EQ(read->childCount(), row.children);
    }

    // The headers that fold still fold on press and say whether their part is open.
    for (QWidget* folder : {static_cast<QWidget*>(folding->headerButton()), static_cast<QWidget*>(section)}) {
        QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(folder);
        SCOPED_TRACE(heading->text(QAccessible::Name).toStdString());
        // Both were built open, so the description tells what a press would do now, which is to
        // hide, and the state is expanded.
        EXPECT_EQ(heading->text(QAccessible::Description), "Hides this section");
        EXPECT_TRUE(heading->state().expanded);
        ASSERT_NE(heading->actionInterface(), nullptr);
        EXPECT_TRUE(heading->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

} // namespace
} // namespace keldra
