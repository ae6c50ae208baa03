/*
 * Puts a user update's card beside a narrow painted rail. The rail has a fixed width and stretches
 * with the row, so its line reaches the bottom whatever height the card needs. Update and callback
 * pass straight on to the card.
 */
#include "threads/views/ThreadUserUpdateRow.h"

#include "threads/views/ThreadUserUpdateCard.h"
#include "threads/views/TimelineRowParts.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace keldra {

namespace {

constexpr int userRingSide = 8;
constexpr qreal userRingStroke = 1.5;

// The rail's column: a green ring near the top over a one-point line to the bottom.
class UserUpdateRail : public QWidget {
public:
    explicit UserUpdateRail(QWidget* parent) : QWidget(parent)
    {
        setFixedWidth(userRingSide);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override
    {
        // Ends just where the line begins, so the line takes up whatever height the row adds
        // beyond this hint.
        return {userRingSide, timeline_row_parts::railTop + userRingSide + timeline_row_parts::railSpacing};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal lineTop = timeline_row_parts::railTop + userRingSide + timeline_row_parts::railSpacing;
        // One point wide about the middle of the column: with a side of 8 it covers 3.5 to 4.5.
        painter.fillRect(QRectF(userRingSide / 2.0 - 0.5, lineTop, 1, height() - lineTop), Palette::border());
        const qreal inset = userRingStroke / 2;
        painter.setPen(QPen(Palette::headingInk(), userRingStroke));
        painter.setBrush(Qt::NoBrush);
        const qreal ring = userRingSide - userRingStroke;
        // Inset by half the stroke so that the ring is not clipped: the path is 6.5 wide from
        // 0.75, and the 1.5 stroke brings its outer edge to 0 and 8.
        painter.drawEllipse(QRectF(inset, timeline_row_parts::railTop + inset, ring, ring));
    }
};

} // namespace

ThreadUserUpdateRow::ThreadUserUpdateRow(APIThreadUserUpdate update, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new UserUpdateRail(this));
    card_ = new ThreadUserUpdateCard(std::move(update), std::move(onOpen), this);
    row->addWidget(card_, 1);
}

} // namespace keldra
