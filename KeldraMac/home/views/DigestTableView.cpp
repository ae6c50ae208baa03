/*
 * Builds a section once, in its constructor: a heading line, then a card holding one DigestRowView
 * per row. The rows are taken by value and moved into their views, so the table keeps no list of
 * its own. With no rows the heading and an empty card remain.
 */
#include "home/views/DigestTableView.h"

#include "home/views/DigestCardSurface.h"
#include "home/views/DigestRowView.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The section's symbol in white on a disc of its colour.
QPixmap disc(const QString& icon, const QColor& color, qreal ratio)
{
    // The pixmap is sized in device pixels, 48 by 48 at a ratio of 2. Setting the ratio before
    // painting lets the drawing below use the 24-point coordinates.
    QPixmap pixmap(QSize(24, 24) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared to keep the corners around the disc
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 24, 24));
    // (24 - 11) / 2 = 6.5 centres the symbol on the disc.
    painter.drawPixmap(QPointF(6.5, 6.5), Symbols::pixmap(icon, 11, Qt::white, ratio));
    return pixmap;
}

QWidget* separator(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget child does not fill its background by itself; this makes it use the Window
    // colour set below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::border());
    line->setPalette(palette);
    return line;
}

} // namespace

DigestTableView::DigestTableView(const QString& title, const QString& icon, const QColor& color, std::vector<DigestRow> rows,
                                 Timestamp now, const UserCalendar& calendar, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("digest-table"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(8);
    auto* mark = new QLabel(this);
    mark->setPixmap(disc(icon, color, devicePixelRatioF()));
    header->addWidget(mark);
    QFont font = Fonts::system(12, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QLabel* heading = Labels::plainText(QStringLiteral("digest-table-title"), font, this);
    heading->setText(title.toUpper());
    // The accessible name keeps the title's own case, as the shown text is in capitals.
    heading->setAccessibleName(title);
    Labels::setTextColor(*heading, Palette::mutedInk());
    header->addWidget(heading);
    header->addStretch();
    layout->addLayout(header);

    auto* card = new DigestCardSurface(this);
    card->setLook(Palette::cardBackground(), Palette::border(), 20, true);
    auto* column = new QVBoxLayout(card);
    // With the shadow on, the card's outline lies 3 above the bottom edge, so 4 ends the last row
    // 1 above it.
    column->setContentsMargins(1, 1, 1, 4);
    column->setSpacing(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A separator goes before each row but the first, so three rows get two. Its indent of 16
        // matches the row's left margin and lines it up with the text.
        if (i > 0) {
            auto* inset = new QHBoxLayout;
            inset->setContentsMargins(16, 0, 0, 0);
            inset->addWidget(separator(card));
            column->addLayout(inset);
        }
        column->addWidget(new DigestRowView(std::move(rows[i]), now, calendar, card));
    }
    layout->addWidget(card);
}

} // namespace keldra
