/*
 * Paints a sidebar entry by hand and keeps a child label for its count badge. symbolFrame is the
 * shared measure: paintEvent places the symbol and title by it, and placeBadge hangs the badge on
 * it. Selection and hover are set through setters; the enter and leave events just emit
 * hoverChanged and do not touch the item's own hover state. setCount updates the badge and the
 * accessible name together.
 */
#include "window/views/MacSidebarItem.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacShellColors.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int sidebarSymbolFrame = 24;
constexpr int sidebarSymbolPointSize = 18;
constexpr int sidebarContentSpacing = 3;
constexpr int titlePointSize = 9;
constexpr int badgeSide = 14;

QFont sidebarTitleFont()
{
    return Fonts::system(titlePointSize, QFont::Medium);
}

} // namespace

MacSidebarItem::MacSidebarItem(MacSection section, QString symbol, QString title, QWidget* parent)
    : QAbstractButton(parent)
    , section_(section)
    , symbol_(std::move(symbol))
    , badge_(new QLabel(this))
{
    setText(title);
    setObjectName(QStringLiteral("sidebar-") + mac_section::toRaw(section));
    setFixedHeight(itemHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    badge_->setObjectName(QStringLiteral("sidebar-") + mac_section::toRaw(section) + QStringLiteral("-count"));
    badge_->setTextFormat(Qt::PlainText);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFont(Fonts::system(9, QFont::DemiBold));
    badge_->setMinimumSize(badgeSide, badgeSide);
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_->hide();
    restyleBadge();
    // Reads text(), so it must follow setText.
    updateAccessibleName();
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        restyleBadge();
        update();
    });
}

QString MacSidebarItem::badgeText(int count)
{
    if (count < 1)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void MacSidebarItem::setSelected(bool selected)
{
    if (selected == isSelected_)
        return;
    isSelected_ = selected;
    update();
}

void MacSidebarItem::setHovered(bool hovered)
{
    if (hovered == isHovered_)
        return;
    isHovered_ = hovered;
    update();
}

void MacSidebarItem::setCount(int count)
{
    if (count == count_)
        return;
    count_ = count;
    // The text goes in first because placeBadge sizes the badge from its size hint.
    badge_->setText(badgeText(count));
    badge_->setVisible(count >= 1);
    badge_->adjustSize();
    placeBadge();
    updateAccessibleName();
}

// Speaks the exact count where the badge is capped: 250 shows as "99+" but reads as "250 need
// you". Sections other than work read as their title alone, even with a badge.
void MacSidebarItem::updateAccessibleName()
{
    if (section_ == MacSection::work && count_ >= 1)
        setAccessibleName(text() + QStringLiteral(", ") + QString::number(count_) + QStringLiteral(" need you"));
    else
        setAccessibleName(text());
}

// The accent colour is written into the sheet as text, so the sheet must be built again when the
// appearance changes. The radius of 7 makes a badge 14 square a circle and a wider one a capsule.
void MacSidebarItem::restyleBadge()
{
    const QColor fill = MacShellColors::accent().current();
    badge_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px; padding: 0 4px; }")
                              .arg(fill.name(), QString::number(badgeSide / 2)));
}

QRect MacSidebarItem::symbolFrame() const
{
    const int titleHeight = QFontMetrics(sidebarTitleFont()).height();
    // With a title 11 high the stack is 24 + 3 + 11 = 38, which leaves 9 above it.
    const int contentTop = (itemHeight - (sidebarSymbolFrame + sidebarContentSpacing + titleHeight)) / 2;
    return QRect((width() - sidebarSymbolFrame) / 2, contentTop, sidebarSymbolFrame, sidebarSymbolFrame);
}

// The badge's own top-trailing corner on the frame's, then shifted 8 right and 4 up. That keeps it
// within the item, which clips its children.
void MacSidebarItem::placeBadge()
{
    const QRect frame = symbolFrame();
    const QSize size = badge_->sizeHint().expandedTo(QSize(badgeSide, badgeSide));
    badge_->resize(size);
    // In an item 80 wide the frame spans 28 to 52, so the badge ends at 60: one 14 wide starts at
    // 46, and longer text grows to the left.
    badge_->move(frame.x() + frame.width() + 8 - size.width(), frame.y() - 4);
}

void MacSidebarItem::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The frame is centred in the width, so the badge has to follow it.
    placeBadge();
}

void MacSidebarItem::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void MacSidebarItem::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

void MacSidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = MacShellColors::itemFill().current();
    if (isSelected_) {
        painter.fillRect(rect(), fill);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(-1.5, 12, 4.5, itemHeight - 24), 1.5, 1.5);
        // The bar starts left of the edge and is clipped to 3 points, which cuts off its left
        // corners and leaves only the right ones rounded.
        painter.setClipRect(QRectF(0, 0, 3, itemHeight));
        painter.fillPath(bar, MacShellColors::accent().current());
        // Without this the symbol and title would be clipped to the same strip.
        painter.setClipping(false);
    } else if (isHovered_) {
        painter.fillRect(rect(), MacShellColors::itemFill().withOpacity(0.6).current());
    }
    const QColor foreground = isSelected_ ? MacShellColors::accent().current() : MacShellColors::quietForeground().current();
    const QFont font = sidebarTitleFont();
    const int titleHeight = QFontMetrics(font).height();
    const QRect frame = symbolFrame();
    const QPixmap symbol = Symbols::pixmap(symbol_, sidebarSymbolPointSize, foreground, devicePixelRatioF());
    const QSizeF drawn = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF(frame.center().x() + 0.5 - drawn.width() / 2, frame.center().y() + 0.5 - drawn.height() / 2), symbol);
    painter.setFont(font);
    painter.setPen(foreground);
    // QRect::bottom is the last row inside the frame, hence the 1: a frame at 9 has its bottom at
    // 32, and the title starts at 36.
    painter.drawText(QRect(0, frame.bottom() + 1 + sidebarContentSpacing, width(), titleHeight),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace keldra
