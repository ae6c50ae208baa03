/*
 * Checks the window's own title bar: which action a double click runs, how far down the drag area
 * reacts, and where the three buttons sit and what two of them do. The window tests use real
 * widgets and let the event loop run before they read positions or state.
 */
#include "support/MouseEvents.h"
#include "ui/WindowConfigurator.h"
#include "ui/WindowDragArea.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(WindowChromeTest, TheDoubleClickActionFollowsTheStoredSetting)
{
    using Action = WindowDragArea::DoubleClickAction;
    // No stored value and an unlisted one such as "Maximize" both give zoom.
    const std::pair<std::optional<QString>, Action> cases[] = {
        {std::nullopt, Action::zoom}, {QStringLiteral("Minimize"), Action::minimize},
        {QStringLiteral("None"), Action::none}, {QStringLiteral("Fill"), Action::fill},
        {QStringLiteral("Maximize"), Action::zoom},
    };
    for (const auto& [stored, action] : cases)
        EXPECT_EQ(WindowDragArea::actionFor(stored), action) << stored.value_or("none").toStdString();
}

TEST(WindowChromeTest, ADoubleClickNearTheTopRunsTheActionAndLowerDown)
{
    // With no stored setting the action is zoom, which is what the maximised state below relies
    // on.
    WindowDragArea::setStoredDoubleClickSetting(std::nullopt);
    QWidget window;
    window.resize(400, 300);
    auto* area = new WindowDragArea(&window);
    area->setGeometry(0, 0, 400, 300);
    window.show();
    // The two heights lie on either side of the limit: 51 still reacts, 52 does not. showNormal
    // undoes the first round, or the window would still be maximised in the second.
    for (const auto& [y, maximised] : {std::pair{51, true}, std::pair{52, false}}) {
        window.showNormal();
        QCoreApplication::processEvents();
        test::sendMouse(*area, QEvent::MouseButtonDblClick, QPointF(100, y));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.isMaximized(), maximised) << y;
    }
}

TEST(WindowChromeTest, TheTitleBarButtonsStayInPlaceAcrossResizes)
{
    QWidget window;
    window.resize(500, 400);
    auto* configurator = new WindowConfigurator(&window);
    window.show();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(WindowConfigurator::applyChrome(&window)) << "a second application changes nothing";
    for (const QSize size : {QSize(800, 600), QSize(320, 240)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        const QList<QWidget*> buttons = configurator->buttons();
        ASSERT_EQ(buttons.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->pos(), QPoint(WindowConfigurator::buttonXs[i], WindowConfigurator::buttonTop));
    }
    QList<QWidget*> buttons = configurator->buttons();
    static_cast<QAbstractButton*>(buttons[2])->click();
    EXPECT_TRUE(window.isMaximized());
    // The first button hides the window, so it is clicked last.
    static_cast<QAbstractButton*>(buttons[0])->click();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace keldra
