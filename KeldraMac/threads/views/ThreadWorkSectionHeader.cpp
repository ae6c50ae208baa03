/*
 * Lays out the heading of the work section: a painted badge, then a small spaced title, held to
 * the left by a stretch. It has no state to update after construction.
 */
#include "threads/views/ThreadWorkSectionHeader.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int badgeSide = 24;
constexpr int badgeRadius = 6;
constexpr int glyphSize = 11;

// Paints a rounded tile with a hammer glyph in its middle. The glyph is rendered anew at each
// paint, so it takes the current accent colour and the pixel ratio of the screen the badge is on.
class HammerBadge : public QWidget {
public:
    explicit HammerBadge(QWidget* parent) : QWidget(parent) { setFixedSize(badgeSide, badgeSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), badgeRadius, badgeRadius);
        painter.fillPath(shape, Palette::orangeTint());
        const QPixmap glyph = Symbols::pixmap(QStringLiteral("hammer"), glyphSize, Palette::accent(), devicePixelRatioF());
        // Size in points rather than pixels: at a ratio of 2, a glyph 22 pixels wide counts as 11
        // and starts at (24 - 11) / 2 = 6.5. Using the raw pixel size would put it off centre.
        const QSizeF size = glyph.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), glyph);
    }
};

} // namespace

ThreadWorkSectionHeader::ThreadWorkSectionHeader(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new HammerBadge(this), 0, Qt::AlignVCenter);
    QFont font = Fonts::system(11, QFont::Bold);
    // Absolute spacing adds one pixel after each letter, whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    auto* title = Labels::plainText(QStringLiteral("thread-work-title"), font, this);
    title->setText(QStringLiteral("WORK"));
    PaletteWidgets::followTextColour(*title, Palette::mutedInk);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

} // namespace keldra
