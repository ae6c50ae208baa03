#include "ui/Labels.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace keldra;

// The colour set is the one the widget draws its text in: a label's own, a label's inside a
// button (whose foreground follows the button's background role), a button's title.
TEST(LabelsTest, TheTextColourIsTheInkTheWidgetDraws)
{
    const QColor ink(0x1C, 0x1C, 0x1C);
    QWidget window;
    auto* alone = new QLabel(QStringLiteral("Alone"), &window);
    auto* button = new QPushButton(&window);
    auto* inside = new QLabel(QStringLiteral("Inside"), button);
    auto* tool = new QToolButton(&window);
    tool->setText(QStringLiteral("Choice"));
    for (QWidget* widget : std::initializer_list<QWidget*>{alone, inside, tool}) {
        Labels::setTextColor(*widget, ink);
        EXPECT_EQ(widget->palette().color(widget->foregroundRole()), ink) << widget->metaObject()->className();
    }
    EXPECT_EQ(inside->foregroundRole(), QPalette::ButtonText) << "the label inside a button draws in ButtonText";
    EXPECT_NE(tool->palette().color(QPalette::Disabled, QPalette::ButtonText), ink)
        << "a disabled button keeps the style's dimmed ink";
}
