/*
 * Paints one clickable row with its symbol, title and highlight, and tells assistive tools when
 * the selection changes. The state comes from outside through setSelected; a click changes nothing
 * in the row itself. sizeHint and paintEvent share titleFont and the padding constants, so the
 * measured and the painted row agree.
 */
#include "settings/views/MacSettingsSectionRow.h"

#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int rowHorizontalPadding = 12;
constexpr int rowVerticalPadding = 8;
constexpr int symbolSize = 14;
constexpr int symbolFrame = 20;
constexpr int rowSpacing = 8;
constexpr qreal rowCornerRadius = 12;

} // namespace

MacSettingsSectionRow::MacSettingsSectionRow(MacSettingsSection section, bool isSelected, QWidget* parent)
    : QAbstractButton(parent)
    , section_(section)
    , isSelected_(isSelected)
{
    // The static makes this run once for the class, with the first row built.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setProperty("selected", isSelected);
    setObjectName(QStringLiteral("settings.section.") + MacSettingsSectionInfo::rawValue(section));
    setText(MacSettingsSectionInfo::title(section));
    setAccessibleName(text());
    setFocusPolicy(Qt::NoFocus); // the rail keeps the keyboard focus
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacSettingsSectionRow::setSelected(bool selected)
{
    if (selected == isSelected_)
        return;
    isSelected_ = selected;
    setProperty("selected", selected);
    // The flags in this event name what changed, not the new value, so selected is true here for
    // deselecting too.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    // The selected title is set in a heavier weight and may need more width, so the layout has to
    // ask for the size again.
    updateGeometry();
    update();
}

QFont MacSettingsSectionRow::titleFont() const
{
    return Fonts::system(13, isSelected_ ? QFont::DemiBold : QFont::Normal);
}

QSize MacSettingsSectionRow::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // The width is 52 plus the title: 12 on either side, 20 for the symbol's frame and 8 between.
    // The height follows the taller of text and symbol.
    return {rowHorizontalPadding * 2 + symbolFrame + rowSpacing + metrics.horizontalAdvance(text()),
            rowVerticalPadding * 2 + qMax(metrics.height(), symbolSize)};
}

void MacSettingsSectionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSelected_) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), rowCornerRadius, rowCornerRadius);
        painter.fillPath(plate, Palette::selectedSurface());
    }
    const QColor ink
        = isSelected_ ? Palette::accent() : Palette::mutedInk();
    const QPixmap symbol
        = Symbols::pixmap(MacSettingsSectionInfo::systemImage(section_), symbolSize, ink, devicePixelRatioF());
    // Centres the symbol of 14 in its frame of 20, so it starts at x = 15, while the text starts
    // at 40. The fixed frame lines up the titles of all rows.
    const int symbolLeft = rowHorizontalPadding + (symbolFrame - symbolSize) / 2;
    painter.drawPixmap(symbolLeft, (height() - symbolSize) / 2, symbol);

    painter.setFont(titleFont());
    painter.setPen(ink);
    const int textLeft = rowHorizontalPadding + symbolFrame + rowSpacing;
    // Ends 12 before the right edge; a title that does not fit is shortened with an ellipsis
    // instead of running out of the highlight.
    const QRect textArea(textLeft, 0, width() - textLeft - rowHorizontalPadding, height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}

} // namespace keldra
