/*
 * Checks the status mark table and the StatusDot widget that draws a mark, from its text and
 * colour to its ring, size and accessible name. The motion tests set a shared override first, then
 * build a dot, show it and read its ring state back. Because that override outlives a test, the
 * fixture clears it after each one. The last test renders the marks in light and dark and compares
 * the two pictures.
 */
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/StatusDot.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

class StatusDotTest : public ::testing::Test {
protected:
    void TearDown() override { MotionPreference::shared().setOverride(std::nullopt); }
};

TEST_F(StatusDotTest, MarksKeepTheirTextsColoursAndOrder)
{
    struct Row {
        StatusMark mark;
        QString text;
        std::size_t entry;
    };
    const Row rows[] = {
        {StatusMark::needsYou, "Needs you", 21},
        {StatusMark::failed, "Failed", 10},
        {StatusMark::ready, "Ready", 81},
        {StatusMark::working, "Working", 58},
    };
    // The index serves both lists, so a row's place in the table is also the place its mark must
    // have in allCases.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].text.toStdString());
        EXPECT_EQ(status_mark::allCases[i], rows[i].mark);
        EXPECT_EQ(status_mark::defaultText(rows[i].mark), rows[i].text);
        EXPECT_EQ(status_mark::color(rows[i].mark), Palette::shared()[rows[i].entry]);
    }
    EXPECT_EQ(status_mark::color(StatusMark::needsYou).dark(), Color::fromHex(0xD0652A));
}

TEST_F(StatusDotTest, OnlyTheWorkingMarkHasARingAndEveryMarkTakesTheSameRoom)
{
    MotionPreference::shared().setOverride(false);
    for (const StatusMark mark : status_mark::allCases) {
        StatusDot dot(mark, std::nullopt, 8);
        dot.show();
        // A size of 8 must give 18 by 18 with or without the ring, so a change of mark never
        // shifts the layout around the dot.
        EXPECT_EQ(dot.sizeHint(), QSize(18, 18));
        EXPECT_EQ(dot.hasRing(), mark == StatusMark::working);
        EXPECT_EQ(dot.isPulsing(), mark == StatusMark::working);
    }
}

TEST_F(StatusDotTest, ReduceMotionShowsAStillHaloAndTurningItOffPulsesAgain)
{
    MotionPreference::shared().setOverride(false);
    StatusDot dot(StatusMark::working, std::nullopt, 10);
    EXPECT_FALSE(dot.isPulsing()); // not on screen yet
    EXPECT_DOUBLE_EQ(dot.ringOpacity(), 0.6);
    EXPECT_DOUBLE_EQ(dot.ringScale(), 1.0);
    dot.show();
    EXPECT_TRUE(dot.isPulsing());

    MotionPreference::shared().setOverride(true);
    EXPECT_FALSE(dot.isPulsing());
    // The still halo has its own values: it is neither the pulse's start (0.6 at scale 1.0) nor
    // hidden.
    EXPECT_DOUBLE_EQ(dot.ringOpacity(), 0.45);
    EXPECT_DOUBLE_EQ(dot.ringScale(), 1.75);

    MotionPreference::shared().setOverride(false);
    EXPECT_TRUE(dot.isPulsing());
}

TEST_F(StatusDotTest, LeavingWorkingRemovesTheRingAndComingBackPulses)
{
    MotionPreference::shared().setOverride(false);
    StatusDot dot(StatusMark::working, std::nullopt, 10);
    dot.show();
    dot.setMark(StatusMark::ready);
    EXPECT_FALSE(dot.isPulsing());
    EXPECT_FALSE(dot.hasRing());
    dot.setMark(StatusMark::working);
    EXPECT_TRUE(dot.isPulsing());
}

TEST_F(StatusDotTest, AnnouncesTheLabelOrTheMarksText)
{
    StatusDot dot(StatusMark::needsYou, std::nullopt, 8);
    EXPECT_EQ(dot.accessibleName(), "Needs you");
    dot.setLabel(QString("Waiting on review"));
    EXPECT_EQ(dot.accessibleName(), "Waiting on review");
    dot.setMark(StatusMark::failed);
    EXPECT_EQ(dot.accessibleName(), "Waiting on review");
    // This sets a label that is an empty string, not an absent one, so the name becomes empty
    // instead of falling back to "Failed".
    dot.setLabel(QString());
    EXPECT_EQ(dot.accessibleName(), "");
}

TEST_F(StatusDotTest, Screenshots)
{
    // With motion reduced the halo stands still, so the picture does not depend on when it is
    // taken.
    MotionPreference::shared().setOverride(true);
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget row;
        row.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&row);
        for (const StatusMark mark : status_mark::allCases)
            layout->addWidget(new StatusDot(mark, std::nullopt, 12));
        row.resize(row.sizeHint());
        shots.of(dark) = test::takeScreenshot(row, dark ? "status-dots-dark" : "status-dots-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
