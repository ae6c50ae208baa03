/*
 * Sends made-up mouse events to a resize handle and records what its two callbacks report. Each
 * test builds its own fixture, so the drag list and the end count start empty.
 */
#include "support/MouseEvents.h"
#include "window/views/ColumnResizeHandle.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

struct HandleFixture {
    QWidget window;
    // The window is the handle's Qt parent and deletes it.
    ColumnResizeHandle* handle = new ColumnResizeHandle(&window);
    QList<qreal> drags;
    int ended = 0;

    HandleFixture()
    {
        handle->setGeometry(100, 0, 8, 200);
        handle->onDrag = [this](qreal distance) { drags << distance; };
        handle->onDragEnded = [this] { ++ended; };
    }
};

TEST(ColumnResizeHandleTest, AColumnHandleMeasuresEveryDragFromThePress)
{
    HandleFixture f;
    test::sendMouse(*f.handle, QEvent::MouseButtonPress, {4, 50}, Qt::LeftButton);
    test::sendMouse(*f.handle, QEvent::MouseMove, {34, 50}, Qt::LeftButton);
    test::sendMouse(*f.handle, QEvent::MouseMove, {24, 50}, Qt::LeftButton);
    test::sendMouse(*f.handle, QEvent::MouseButtonRelease, {24, 50}, Qt::NoButton);
    // Distances count from the press at x 4: 34 - 4 = 30, then 24 - 4 = 20, not the -10 since the
    // previous move.
    EXPECT_EQ(f.drags, (QList<qreal>{30, 20}));
    EXPECT_EQ(f.ended, 1);
    EXPECT_EQ(f.handle->cursor().shape(), Qt::SplitHCursor);
}

TEST(ColumnResizeHandleTest, AColumnHandleReleaseWithoutItsOwnPressReportsNothing)
{
    HandleFixture f;
    test::sendMouse(*f.handle, QEvent::MouseButtonPress, {4, 50}, Qt::LeftButton);
    test::sendMouse(*f.handle, QEvent::MouseButtonRelease, {4, 50}, Qt::NoButton);
    EXPECT_TRUE(f.drags.isEmpty());
    EXPECT_EQ(f.ended, 1);
    // The release above ended the drag, so a move and release without a new press must change
    // neither record.
    test::sendMouse(*f.handle, QEvent::MouseMove, {30, 50}, Qt::LeftButton);
    test::sendMouse(*f.handle, QEvent::MouseButtonRelease, {30, 50}, Qt::NoButton);
    EXPECT_TRUE(f.drags.isEmpty());
    EXPECT_EQ(f.ended, 1);
}

} // namespace
} // namespace keldra
