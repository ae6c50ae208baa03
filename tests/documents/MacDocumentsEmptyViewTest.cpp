// The documents start page: its categories, their rows and folding, in light and dark.

#include "app/AppState.h"
#include "documents/views/MacDocumentsEmptyView.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MacTemplateGroup.h"
#include "ui/MacTemplateRow.h"
#include "ui/Unfold.h"

#include <QAbstractButton>
#include <QPushButton>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Names come in the order findChildren walks the object tree, so comparing the list checks the
// order of the rows as well as which ones are there.
QStringList rowNames(const MacTemplateGroup& group)
{
    QStringList names;
    for (const auto* row : group.findChildren<MacTemplateRow*>())
        names << row->objectName();
    return names;
}

TEST(MacDocumentsEmptyViewTest, CategoriesListTheirKindsAndFold)
{
    AppState appState;
    MacDocumentsEmptyView page(appState);
    page.resize(1400, 1500);
    page.show();
    ASSERT_NE(page.findChild<QPushButton*>(QStringLiteral("new-blank-document")), nullptr);
    const std::vector<std::pair<QString, QStringList>> expected{
        {QStringLiteral("Communication"), {"email", "brief", "campaign"}},
        {QStringLiteral("Writing"), {"article", "report", "summary", "minutes"}},
        {QStringLiteral("Data"), {"analysis", "scientific-notebook"}},
        {QStringLiteral("Strategy"), {"proposal", "strategy", "outline", "launch"}},
        {QStringLiteral("Creative"), {"creative", "design", "review", "slides"}},
    };
    for (const auto& [title, rows] : expected) {
        // Each group carries its title as object name. The assert below ends the test on a missing
        // group, before the pointer is used.
        auto* group = page.findChild<MacTemplateGroup*>(title);
        ASSERT_NE(group, nullptr) << title.toStdString();
        EXPECT_TRUE(group->isOpen());
        EXPECT_EQ(rowNames(*group), rows) << title.toStdString();
    }
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        test::saveScreenshot(page, dark ? QStringLiteral("documents-start-dark") : QStringLiteral("documents-start-light"));
    }
    // The appearance is shared by the whole process, so an override left in place would colour
    // tests that run later.
    Appearance::shared().setOverride(std::nullopt);
    // The page is 1400 wide, so a group no wider than 620 has not stretched to fill it.
    EXPECT_LE(page.findChild<QWidget*>(QStringLiteral("Communication"))->width(), 620);

    auto* writing = page.findChild<MacTemplateGroup*>(QStringLiteral("Writing"));
    writing->headerButton()->click();
    EXPECT_FALSE(writing->isOpen());
    // isVisible() is also false when a parent is hidden, so this holds whether the fold hides the
    // row or something around it. The check follows the click with no wait: closing must take the
    // row away at once, while reopening is waited for.
    EXPECT_FALSE(writing->findChild<MacTemplateRow*>(QStringLiteral("report"))->isVisible());
    EXPECT_TRUE(page.findChild<MacTemplateGroup*>(QStringLiteral("Data"))->isOpen());
    writing->headerButton()->click();
    // The card grows back over the fold's time.
    ASSERT_TRUE(test::waitUntil([&] { return !unfold::moving(writing->card()); }));
    EXPECT_TRUE(writing->findChild<MacTemplateRow*>(QStringLiteral("report"))->isVisible());
}

} // namespace
} // namespace keldra
