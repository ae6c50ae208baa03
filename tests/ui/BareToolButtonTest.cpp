/*
 * Compares BareToolButton pixel by pixel with a QToolButton whose style sheet takes away border,
 * background, padding and menu arrow. Each case puts both buttons in turn on the same kind of
 * page, with the same icon, size and state, and grabs the whole page. The images must be equal, so
 * the style sheet button is the reference for any change in how the bare one paints.
 */
#include "ui/BareToolButton.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

// A two-colour glyph with a distinct disabled look, as the toolbars give their buttons.
QIcon glyphIcon(QSize size)
{
    QPixmap normal(size);
    normal.fill(Qt::transparent);
    QPainter painter(&normal);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(120, 110, 100));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1));
    // At 12 by 12 this strip is 6 by 2 pixels in the top left corner alone, so a shifted or
    // mirrored glyph wouldn't match.
    painter.fillRect(QRect(0, 0, size.width() / 2, 2), QColor(200, 60, 20));
    painter.end();
    QPixmap disabled = normal;
    // Filling detaches the copy, so normal keeps its drawing.
    disabled.fill(QColor(200, 200, 200, 120));
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

struct Look {
    QSize buttonSize;
    QSize iconSize;
    bool enabled;
    bool down;
};

// Shows the button on a tinted page with 4 pixels around it, so a 28 by 28 button gives a 36 by 36
// image. The tint shows wherever the button leaves its background unpainted.
QImage shot(QToolButton& button, const Look& look)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette colours = page.palette();
    colours.setColor(QPalette::Window, QColor(250, 246, 240));
    page.setPalette(colours);
    page.resize(look.buttonSize + QSize(8, 8));
    button.setParent(&page);
    button.setGeometry(QRect(QPoint(4, 4), look.buttonSize));
    button.setIconSize(look.iconSize);
    button.setIcon(glyphIcon(look.iconSize));
    button.setEnabled(look.enabled);
    button.setDown(look.down);
    page.show();
    const QImage image = page.grab().toImage();
    // The caller made the button on its stack; left as a child, it would be deleted along with the
    // page.
    button.setParent(nullptr);
    return image;
}

// The bare button paints as the plain style sheet the toolbars gave their tool buttons, at rest,
// disabled and held down, with an odd pixel of room or none.
TEST(BareToolButtonTest, LooksAsAToolButtonWithoutBorderBackgroundPaddingOrMenuArrow)
{
    // A 12 pixel icon in 27 by 21 leaves 15 and 9 pixels of room, which can't be halved evenly, so
    // both buttons must round the same way.
    const Look looks[] = {
        {QSize(28, 28), QSize(12, 12), true, false},
        {QSize(28, 28), QSize(12, 12), false, false},
        {QSize(28, 28), QSize(12, 12), true, true},
        {QSize(27, 21), QSize(12, 12), true, false},
        {QSize(27, 21), QSize(12, 12), false, true},
        {QSize(16, 16), QSize(16, 16), true, false},
    };
    for (const Look& look : looks) {
        QToolButton styled;
        styled.setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0px; }"
                                            "QToolButton::menu-indicator { image: none; width: 0px; }"));
        BareToolButton bare;
        EXPECT_EQ(shot(bare, look), shot(styled, look))
            << look.buttonSize.width() << "x" << look.buttonSize.height() << (look.enabled ? "" : " disabled")
            << (look.down ? " down" : "");
    }
}

} // namespace
} // namespace keldra
