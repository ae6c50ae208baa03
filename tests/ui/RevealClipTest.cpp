/*
 * Drives a clip around a fixed-size part in a shown window and checks what it shows while opening,
 * closing and at rest. The fixture's helper builds window, part and clip; the tests start a run
 * with setOpen, then wait in waitUntil until the extent or the count of settled signals reaches
 * the awaited value. The motion preference is one shared object, so the fixture clears it after
 * each test.
 */
#include "support/RunTask.h"
#include "ui/MotionPreference.h"
#include "ui/RevealClip.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace keldra {
namespace {

class RevealClipTest : public ::testing::Test {
protected:
    void TearDown() override { MotionPreference::shared().setOverride(std::nullopt); }

    // A part of a fixed size in a shown column, under the clip.
    RevealClip& clipOf(QSize partSize, Qt::Orientation orientation = Qt::Vertical)
    {
        // The vector owns the windows and a window owns its clip. A second call in one test keeps
        // the earlier window alive but points part at the newest one.
        QWidget& window = *windows.emplace_back(std::make_unique<QWidget>());
        part = new QWidget;
        part->setFixedSize(partSize);
        auto* layout = new QVBoxLayout(&window);
        auto* clip = new RevealClip(part, &window, orientation);
        // The alignment stops the column from stretching the clip to its own width, so a
        // horizontal clip can show exactly the part's 80.
        layout->addWidget(clip, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addStretch(1);
        window.resize(300, 300);
        window.show();
        return *clip;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    QWidget* part = nullptr;
};

// Closing and opening run from the extent shown, the part keeping its own size; a run turned
// midway goes back from where it stood and ends with nothing held.
TEST_F(RevealClipTest, OpensAndClosesFromWhereItStandsInEitherDirection)
{
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation == Qt::Vertical ? "vertical" : "horizontal");
        RevealClip& clip = clipOf({80, 60}, orientation);
        const int full = orientation == Qt::Vertical ? 60 : 80;
        int settled = 0;
        QObject::connect(&clip, &RevealClip::settled, [&] { ++settled; });
        EXPECT_EQ(clip.shownExtent(), full);

        // A minute is far longer than the wait below, so the run is still under way when it is
        // turned.
        clip.setOpen(false, 60'000, QEasingCurve(QEasingCurve::Linear));
        EXPECT_TRUE(clip.isMoving());
        EXPECT_EQ(clip.shownExtent(), full) << "the run starts from the extent shown";
        ASSERT_TRUE(test::waitUntil([&] { return clip.shownExtent() < full; }));
        EXPECT_EQ(part->size(), QSize(80, 60)) << "the part keeps its size while clipped";
        clip.setOpen(true, 150, QEasingCurve(QEasingCurve::Linear));
        EXPECT_LT(clip.shownExtent(), full) << "opening goes on from where closing stood";
        // Two runs were started but one signal is expected. If the interrupted closing also
        // signalled, this wait would end early and the clip would still be moving below.
        ASSERT_TRUE(test::waitUntil([&] { return settled == 1; }));
        EXPECT_FALSE(clip.isMoving());
        EXPECT_TRUE(clip.isVisible());
        EXPECT_EQ(clip.shownExtent(), full);

        clip.setOpen(false, 150, QEasingCurve(QEasingCurve::Linear));
        ASSERT_TRUE(test::waitUntil([&] { return settled == 2; }));
        EXPECT_FALSE(clip.isVisible());
        EXPECT_EQ(clip.shownExtent(), 0);
    }
}

TEST_F(RevealClipTest, AtRestItFollowsThePartAndWithLessMotionItMovesAtOnce)
{
    RevealClip& clip = clipOf({80, 60});
    part->setFixedHeight(90);
    ASSERT_TRUE(test::waitUntil([&] { return clip.height() == 90; }));

    MotionPreference::shared().setOverride(true);
    int settled = 0;
    QObject::connect(&clip, &RevealClip::settled, [&] { ++settled; });
    // With less motion the whole change happens inside this call, signal included, so the checks
    // below need no wait.
    clip.setOpen(false, 150);
    EXPECT_FALSE(clip.isMoving());
    EXPECT_FALSE(clip.isVisible());
    EXPECT_EQ(settled, 1);
    clip.settleFrom(10, 150, {});
    EXPECT_EQ(clip.shownExtent(), 0) << "closed, it settles on nothing";
}

} // namespace
} // namespace keldra
