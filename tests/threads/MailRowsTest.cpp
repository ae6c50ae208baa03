/*
 * Checks MailRows through the buttons it exposes and the labels inside them, which are found by
 * object name. Rows go in through the constructor or setRows, and a click comes back out through
 * the callback with its row. No window is shown, since click() and the font and effect getters
 * work without one.
 */
#include "threads/views/MailRows.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// The button must hold a label of this name; findChild returns null otherwise.
QLabel* titleOf(QAbstractButton* button)
{
    return button->findChild<QLabel*>("mail-row-title");
}

// Only the middle row is disabled, and only it has a detail text.
const std::vector<MailRow> threeRows{
    {QStringLiteral("move:resolved"), QStringLiteral("Mark resolved"), true, std::nullopt},
    {QStringLiteral("capability:email"), QStringLiteral("Draft a reply"), false, QStringLiteral("Needs Gmail")},
    {QStringLiteral("other"), QStringLiteral("Something else"), true, std::nullopt},
};

TEST(MailRowsTest, OnlyEnabledRowsCallOnTapAndDisabledOnesAreDimmed)
{
    // Declared before rows because the callback keeps a reference to it.
    std::vector<QString> tapped;
    MailRows rows(threeRows, [&tapped](const MailRow& row) { tapped.push_back(row.id); });
    ASSERT_EQ(rows.buttons().size(), 3u);
    for (QAbstractButton* button : rows.buttons())
        button->click();
    // click() does nothing on a disabled button, so the middle id is absent.
    EXPECT_EQ(tapped, (std::vector<QString>{QStringLiteral("move:resolved"), QStringLiteral("other")}));

    // Reads the effect without a null check, so enabled rows need one too, at full opacity.
    auto opacity = [](QAbstractButton* button) {
        return qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect())->opacity();
    };
    EXPECT_DOUBLE_EQ(opacity(rows.buttons()[0]), 1.0);
    EXPECT_DOUBLE_EQ(opacity(rows.buttons()[1]), MailRows::disabledOpacity);
    EXPECT_EQ(rows.buttons()[1]->findChild<QLabel*>("mail-row-detail")->text(), QStringLiteral("Needs Gmail"));
    EXPECT_EQ(rows.buttons()[0]->findChild<QLabel*>("mail-row-detail"), nullptr);
}

TEST(MailRowsTest, TheBoldTitleFollowsTheFirstPosition)
{
    MailRows rows(threeRows, [](const MailRow&) {});
    // Asks for the buttons on each call, so it sees the rows as they are after setRows.
    auto boldTitles = [&rows] {
        std::vector<QString> bold;
        for (QAbstractButton* button : rows.buttons()) {
            if (titleOf(button)->font().bold())
                bold.push_back(titleOf(button)->text());
        }
        return bold;
    };
    EXPECT_EQ(boldTitles(), std::vector{QStringLiteral("Mark resolved")});
    // The third row moves to the front and takes the bold; the former first row loses it.
    rows.setRows({threeRows[2], threeRows[0]});
    EXPECT_EQ(boldTitles(), std::vector{QStringLiteral("Something else")});
    rows.setRows({});
    EXPECT_TRUE(rows.buttons().empty());
    EXPECT_TRUE(rows.isHidden());
}

} // namespace
