/*
 * Checks that a list's header gives its title the full width it asks for when there is too little
 * room, at the cost of the controls after it. The header is squeezed to 120 points, then the
 * title, its margins and the trailing widget are read back.
 */
#include "ui/MacListNavHeader.h"

#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(MacListNavHeaderTest, TitleStaysWholeWhileTheTrailingControlsGiveWay)
{
    auto* trailing = new QLabel(QStringLiteral("controls"));
    MacListNavHeader header(QStringLiteral("A very long list title & more"), trailing);
    header.resize(120, header.sizeHint().height());
    header.show();
    const auto* title = header.findChild<QLabel*>(QStringLiteral("list-nav-title"));
    ASSERT_NE(title, nullptr);
    // The ampersand has to stay as typed, in a label that does not read its text as markup.
    EXPECT_EQ(title->text(), "A very long list title & more");
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_GE(title->width(), title->sizeHint().width());
    EXPECT_EQ(header.trailing(), trailing);
    EXPECT_EQ(header.layout()->contentsMargins(), QMargins(16, 16, 16, 12));
}

} // namespace
} // namespace keldra
