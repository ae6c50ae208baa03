#include "window/views/ColumnResizeHandle.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace keldra {
namespace {

void sendHandleMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

struct HandleFixture {
    QWidget window;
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
    sendHandleMouse(f.handle, QEvent::MouseButtonPress, {4, 50}, Qt::LeftButton);
    sendHandleMouse(f.handle, QEvent::MouseMove, {34, 50}, Qt::LeftButton);
    sendHandleMouse(f.handle, QEvent::MouseMove, {24, 50}, Qt::LeftButton);
    sendHandleMouse(f.handle, QEvent::MouseButtonRelease, {24, 50}, Qt::NoButton);
    EXPECT_EQ(f.drags, (QList<qreal>{30, 20}));
    EXPECT_EQ(f.ended, 1);
    EXPECT_EQ(f.handle->cursor().shape(), Qt::SplitHCursor);
}

TEST(ColumnResizeHandleTest, AColumnHandleReleaseWithoutItsOwnPressReportsNothing)
{
    HandleFixture f;
    sendHandleMouse(f.handle, QEvent::MouseButtonPress, {4, 50}, Qt::LeftButton);
    sendHandleMouse(f.handle, QEvent::MouseButtonRelease, {4, 50}, Qt::NoButton);
    EXPECT_TRUE(f.drags.isEmpty());
    EXPECT_EQ(f.ended, 1);
    sendHandleMouse(f.handle, QEvent::MouseMove, {30, 50}, Qt::LeftButton);
    sendHandleMouse(f.handle, QEvent::MouseButtonRelease, {30, 50}, Qt::NoButton);
    EXPECT_TRUE(f.drags.isEmpty());
    EXPECT_EQ(f.ended, 1);
}

} // namespace
} // namespace keldra
