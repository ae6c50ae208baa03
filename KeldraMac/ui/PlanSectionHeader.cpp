/*
 * Paints a section header by hand, without child widgets: an optional icon tile, the title, and an
 * optional count badge. The horizontal positions all start from titleX, and badgeRect and sizeHint
 * measure the same fonts and text, so a change of spacing in one has to be made in the other.
 * Styles hold colours that are resolved for light or dark while painting, so a change of
 * appearance needs a repaint and nothing more.
 */
#include "ui/PlanSectionHeader.h"

#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/IconFillStyle.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal sectionTileSide = 24;
constexpr qreal sectionSpacing = 8;

QFont sectionCountFont()
{
    return Fonts::system(10, QFont::Medium);
}

// The tint and background are indexes into the shared palette. The entries are stored unresolved,
// and paintEvent picks their light or dark form.
PlanSectionStyle sectionStyle(const char* icon, std::size_t tint, std::size_t background)
{
    return {QString::fromLatin1(icon), Palette::shared()[tint], Palette::shared()[background]};
}

} // namespace

const PlanSectionStyle& PlanSectionStyle::context()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid. The three functions below work the same way.
    static const PlanSectionStyle style = sectionStyle("text.alignleft", Palette::Entry::accent, Palette::Entry::orangeWash);
    return style;
}

const PlanSectionStyle& PlanSectionStyle::why()
{
    static const PlanSectionStyle style = sectionStyle("flag", Palette::Entry::amberInk, Palette::Entry::amberWash);
    return style;
}

const PlanSectionStyle& PlanSectionStyle::actions()
{
    static const PlanSectionStyle style =
        sectionStyle("arrow.triangle.branch", Palette::Entry::strongBlue, Palette::Entry::blueWash);
    return style;
}

const PlanSectionStyle& PlanSectionStyle::documents()
{
    static const PlanSectionStyle style =
        sectionStyle("doc.on.doc", Palette::Entry::deepViolet, Palette::Entry::violetWash);
    return style;
}

PlanSectionHeader::PlanSectionHeader(QString title, std::optional<PlanSectionStyle> style, std::optional<int> count,
                                     QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , style_(std::move(style))
    , count_(count)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Painted text is not visible to assistive tools, so the name carries it: the title "Why" with
    // a count of 3 reads "WHY 3".
    setAccessibleName(count_ ? shownTitle() + QLatin1Char(' ') + QString::number(*count_) : shownTitle());
    accessibility::markHeading(this);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

qreal PlanSectionHeader::titleX() const
{
    // With a tile the title starts at 24 + 8 = 32, without one at the leading edge.
    return style_ ? sectionTileSide + sectionSpacing : 0;
}

// The badge follows the measured title after a gap of 8. It is 12 wider than its digits and 4
// taller than their line, half of that on each side. The fallback to 0 keeps the function defined
// without a count, though paintEvent returns before asking for it then.
QRectF PlanSectionHeader::badgeRect() const
{
    const QFontMetricsF metrics(sectionCountFont());
    const QSizeF size(metrics.horizontalAdvance(QString::number(count_.value_or(0))) + 12, metrics.height() + 4);
    const qreal x = titleX() + QFontMetricsF(Fonts::sectionTitle()).horizontalAdvance(shownTitle()) + sectionSpacing;
    return {x, (height() - size.height()) / 2, size.width(), size.height()};
}

QSize PlanSectionHeader::sizeHint() const
{
    // The tile's height is the floor even without a style, so headers with and without a tile line
    // up.
    const qreal height = std::max(sectionTileSide, QFontMetricsF(Fonts::sectionTitle()).height());
    qreal width = titleX() + QFontMetricsF(Fonts::sectionTitle()).horizontalAdvance(shownTitle());
    if (count_)
        width += sectionSpacing + QFontMetricsF(sectionCountFont()).horizontalAdvance(QString::number(*count_)) + 12;
    // Rounded up, as a fraction cut off could clip the last glyph or the badge.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Just the tile and its gap are required, so a long title does not stop the surrounding layout
// from shrinking.
QSize PlanSectionHeader::minimumSizeHint() const
{
    return {int(std::ceil(titleX())), sizeHint().height()};
}

void PlanSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::shared().isDark();
    if (style_) {
        const QRectF tile(0, (height() - sectionTileSide) / 2, sectionTileSide, sectionTileSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(IconFillStyle{style_->background}.gradient(tile, dark));
        painter.drawRoundedRect(tile, 6, 6);
        const QPixmap symbol = Symbols::pixmap(style_->icon, 11, style_->tint.resolve(dark), devicePixelRatioF());
        // The pixmap holds device pixels, so centring needs its size in logical units: 22 pixels
        // at a ratio of 2 count as 11.
        const QSizeF size = symbol.deviceIndependentSize();
        painter.drawPixmap(tile.center() - QPointF(size.width() / 2, size.height() / 2), symbol);
    }
    painter.setFont(Fonts::sectionTitle());
    painter.setPen(Palette::mutedInk());
    // The lower bound of 0 keeps the text's rectangle from a negative width when the header is
    // narrower than titleX.
    painter.drawText(QRectF(titleX(), 0, std::max(0.0, width() - titleX()), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle());
    if (!count_)
        return;
    const QRectF badge = badgeRect();
    painter.setPen(Qt::NoPen);
    // Without a style the badge falls back to neutral palette colours.
    painter.setBrush(style_ ? style_->background.resolve(dark) : Palette::mutedSurface());
    painter.drawRoundedRect(badge, 5, 5);
    painter.setFont(sectionCountFont());
    painter.setPen(style_ ? style_->tint.resolve(dark) : Palette::secondaryLabel());
    painter.drawText(badge, Qt::AlignCenter, QString::number(*count_));
}

} // namespace keldra
