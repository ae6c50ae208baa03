/*
 * Draws a section header entirely by hand and passes clicks to the toggle callback without
 * changing its own open state. The owner answers through setOpen(), which updates the caret, the
 * hint and what assistive tools are told. Layout runs from the left as tile, title and badge, with
 * the caret pinned to the right edge; sizeHint(), badgeRect() and paintEvent() share the same
 * constants and must stay in step.
 */
#include "ui/CollapsibleSectionHeader.h"

#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/SectionCaret.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal tileSide = 24;
constexpr qreal spacing = 8;
constexpr qreal verticalInset = 4;
constexpr qreal caretSize = 11;

QFont countFont()
{
    return Fonts::system(10, QFont::Medium);
}

} // namespace

CollapsibleSectionHeader::CollapsibleSectionHeader(QString title, QString icon, Color tint, Color background,
                                                   std::optional<int> count, bool isOpen, std::function<void()> toggle,
                                                   std::optional<QString> accessibilityId, QWidget* parent)
    : QAbstractButton(parent)
    , title_(std::move(title))
    , icon_(std::move(icon))
    , tint_(std::move(tint))
    , background_(std::move(background))
    , count_(count)
    , isOpen_(isOpen)
{
    // The static makes the registration run once for the class, however many headers are made; the
    // comma expression only supplies a value to initialise it with.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject, QAccessible::Heading), true);
    // Without a given id the name comes from the title: "Recent" becomes "section-recent".
    setObjectName(accessibilityId.value_or(QStringLiteral("section-") + title_.toLower()));
    setAccessibleName(shownTitle());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [toggle = std::move(toggle)] {
        if (toggle)
            toggle();
    });
    // Colours are resolved while painting, so a repaint is enough to follow a change of
    // appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    updateHint();
}

void CollapsibleSectionHeader::setOpen(bool isOpen)
{
    if (isOpen != isOpen_) {
        QAccessible::State changed;
        // These flags say which states changed, not their new values; both are set because
        // expanded and collapsed flip together.
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        // Changed before the event goes out, so a tool that queries the header in response reads
        // the new state.
        isOpen_ = isOpen;
        QAccessible::updateAccessibility(&event);
    }
    updateHint();
    update();
}

void CollapsibleSectionHeader::setCount(std::optional<int> count)
{
    if (count_ == count)
        return;
    count_ = count;
    // The badge is part of sizeHint(), so a count that appears, goes or gains a digit can change
    // the width the layout should give.
    updateGeometry();
    update();
}

void CollapsibleSectionHeader::updateHint()
{
    setAccessibleDescription(isOpen_ ? tr("Hides this section") : tr("Shows this section"));
}

QRectF CollapsibleSectionHeader::badgeRect() const
{
    const qreal titleWidth = QFontMetricsF(Fonts::sectionTitle()).horizontalAdvance(shownTitle());
    const QFontMetricsF metrics(countFont());
    // The padding is 6 on each side and 2 above and below; sizeHint() adds the same 12 to the
    // width.
    const QSizeF size(metrics.horizontalAdvance(countText()) + 12, metrics.height() + 4);
    const qreal x = tileSide + spacing + titleWidth + spacing;
    return {x, (height() - size.height()) / 2, size.width(), size.height()};
}

QSize CollapsibleSectionHeader::sizeHint() const
{
    qreal width = tileSide + spacing + QFontMetricsF(Fonts::sectionTitle()).horizontalAdvance(shownTitle()) + spacing + caretSize;
    if (count_)
        width += spacing + QFontMetricsF(countFont()).horizontalAdvance(countText()) + 12;
    // The height is fixed at 24 + 2 * 4 = 32, whatever the title or count.
    return {int(std::ceil(width)), int(tileSide + 2 * verticalInset)};
}

QSize CollapsibleSectionHeader::minimumSizeHint() const
{
    // Leaves out title and badge, so a layout may shrink the header to 24 + 8 + 11 = 43 wide.
    return {int(tileSide + spacing + caretSize), int(tileSide + 2 * verticalInset)};
}

void CollapsibleSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal midY = height() / 2.0;

    const QRectF tile(0, midY - tileSide / 2, tileSide, tileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_.current());
    painter.drawRoundedRect(tile, 6, 6);
    const QPixmap glyph = Symbols::pixmap(icon_, 11, tint_.current(), devicePixelRatioF());
    // The source is the pixmap's full pixel rectangle, which on a high-density screen is larger
    // than the 11 by 11 target it is drawn into.
    painter.drawPixmap(QRectF(tile.center() - QPointF(5.5, 5.5), QSizeF(11, 11)), glyph, glyph.rect());

    const qreal titleX = tileSide + spacing;
    const qreal caretX = width() - caretSize;
    painter.setFont(Fonts::sectionTitle());
    painter.setPen(Palette::mutedInk());
    // Stops at the caret; the floor of 0 avoids a negative width when the header is narrower than
    // its fixed parts.
    const QRectF titleRect(titleX, 0, std::max(0.0, caretX - titleX), height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shownTitle());

    if (count_) {
        const QRectF badge = badgeRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(background_.current());
        painter.drawRoundedRect(badge, 5, 5);
        painter.setFont(countFont());
        painter.setPen(tint_.current());
        painter.drawText(badge, Qt::AlignCenter, countText());
    }

    SectionCaret::paint(painter, QRectF(caretX, midY - caretSize / 2, caretSize, caretSize),
        isOpen_ ? SectionCaret::openAngle : 0, caretSize);
}

} // namespace keldra
