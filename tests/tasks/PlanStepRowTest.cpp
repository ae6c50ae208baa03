// A plan step's toggle: what stays whole when the row is narrow, and the arrows that open and close it.

#include "tasks/views/PlanStepRow.h"

#include "support/ScreenshotLightAndDark.h"
#include "ui/LineLimitedLabel.h"
#include "ui/TintedChip.h"

#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace keldra {
namespace {

// Counts the key presses that the row let through to its parent.
class PassedKeys : public QWidget {
public:
    // Each test case makes its own parent, so the count starts at zero there and needs no reset.
    int passed = 0;

protected:
    // Qt offers a key event to the parent widget only when the child ignored it, so a count here
    // means that the row did not take the key. The handler leaves the event accepted, which ends
    // its way up.
    void keyPressEvent(QKeyEvent*) override { ++passed; }
};

// Leaves the open flag at its default, so a test that needs an open row sets it on the returned
// look.
PlanStepRow::Look recommendedLook(const QString& title)
{
    PlanStepRow::Look look;
    look.type = TaskActionType::analysis;
    look.title = title;
    look.recommended = true;
    return look;
}

TEST(PlanStepRowTest, ANarrowRowCutsTheTitleAndKeepsTheRecommendedPillWhole)
{
    // Long enough to overflow two lines at both widths; a title that fitted would carry no
    // ellipsis and fail the check below.
    const QString longTitle = QStringLiteral("Gather what is known about the offsite from every meeting, e-mail and "
                                             "document of the last quarter before the planning review starts");
    for (const int width : {240, 420}) {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* row = new PlanStepRow(recommendedLook(longTitle), [](bool) {}, &page);
        column->addWidget(row);
        column->addStretch();
        page.resize(width, 120);
        page.show();
        // Lets the pending layout run, since the widths and the cut title are read straight after.
        QCoreApplication::processEvents();
        auto* pill = row->findChild<TintedChip*>(QStringLiteral("plan-recommended"));
        ASSERT_TRUE(pill);
        EXPECT_EQ(pill->text(), "Recommended");
        // The size hint is the room that the pill asks for, so a smaller width would mean squeezed
        // text.
        EXPECT_GE(pill->width(), pill->sizeHint().width()) << "at width " << width;
        // The pill's right edge in the row's coordinates: a pill 90 wide that starts at x 140 ends
        // at 230, which passes only in a row at least that wide.
        EXPECT_LE(pill->mapTo(row, QPoint(pill->width(), 0)).x(), row->width()) << "at width " << width;
        auto* title = row->findChild<LineLimitedLabel*>(QStringLiteral("plan-step-title"));
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << "at width " << width;
        EXPECT_LE(title->text().count(u'\n'), 1) << "two lines at the most";
        if (width == 420)
            test::screenshotsLightAndDark(page, QStringLiteral("plan-step-row-narrow"));
    }
}

TEST(PlanStepRowTest, TheArrowsOpenAndCloseTheStepAndAreTakenEitherWay)
{
    struct Case {
        bool open;
        Qt::Key key;
        std::vector<bool> asked;
    };
    // An arrow asks for a change only against the present state: Right on a closed row asks for
    // true, Left on an open one for false. The two cases with an empty list press the arrow that
    // matches the state already reached.
    const std::vector<Case> cases{
        {false, Qt::Key_Right, {true}},
        {true, Qt::Key_Left, {false}},
        {true, Qt::Key_Right, {}},
        {false, Qt::Key_Left, {}},
    };
    for (const Case& testCase : cases) {
        PassedKeys parent;
        PlanStepRow::Look look = recommendedLook(QStringLiteral("Brief"));
        look.open = testCase.open;
        std::vector<bool> asked;
        auto* row = new PlanStepRow(look, [&asked](bool open) { asked.push_back(open); }, &parent);
        QTest::keyClick(row, testCase.key);
        EXPECT_EQ(asked, testCase.asked) << "open " << testCase.open << ", key " << testCase.key;
        EXPECT_EQ(parent.passed, 0) << "the key is the row's also when nothing changes";
    }
    PassedKeys parent;
    std::vector<bool> asked;
    auto* row = new PlanStepRow(recommendedLook(QStringLiteral("Brief")), [&asked](bool open) { asked.push_back(open); }, &parent);
    row->click();
    QTest::keyClick(row, Qt::Key_A);
    // The look starts closed, so the click asks for true. The single entry also shows that the A
    // key asked for nothing.
    EXPECT_EQ(asked, std::vector<bool>{true}) << "a click toggles";
    EXPECT_EQ(parent.passed, 1) << "other keys go on to the parent";
}

} // namespace
} // namespace keldra
