/*
 * Draws a tool button by hand as a capsule with a label and a chevron, and opens a menu that is
 * emptied and refilled just before it shows. The subclass supplies both through labelText() and
 * buildMenu(). Size and painting share the same paddings and font, so at its hinted size the label
 * fits uncut.
 */
#include "ui/MacPillMenu.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacScopeChoiceLabel.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr qreal pillMenuHorizontalPadding = 10;
constexpr qreal pillMenuVerticalPadding = 5;
constexpr qreal pillMenuChevronSpacing = 4;
constexpr int pillMenuChevronSize = 9;

// The menu of the pill. A choice that draws its own mark is checked for assistive tools only: the
// style draws no check box beside it and keeps no column for one.
class PillMenuPopup : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // The check column is a setting for the whole menu, so each row's option looks at all the
    // entries. With three choices that mark themselves no column is kept; one ordinary checkable
    // entry beside them brings it back for every row, but the three still draw no check.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        const QList<QAction*> entries = actions();
        option->menuHasCheckableItems = std::ranges::any_of(entries, [](const QAction* entry) {
            return entry->isCheckable() && !MacScopeChoiceLabel::marksItself(*entry);
        });
        if (action && MacScopeChoiceLabel::marksItself(*action)) {
            option->checkType = QStyleOptionMenuItem::NotCheckable;
            option->checked = false;
        }
    }
};

QFont pillMenuLabelFont()
{
    return Fonts::system(12, QFont::Medium);
}

} // namespace

MacPillMenu::MacPillMenu(QWidget* parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto* menu = new PillMenuPopup(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Without clearing first, each opening would add the entries once more.
        menu->clear();
        buildMenu(*menu);
    });
    setMenu(menu);
    // update() has several overloads, so the one without arguments is picked by name.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacPillMenu::refresh()
{
    const QString label = labelText();
    // The label is painted, not set as the button's text, so assistive tools get it from here.
    setAccessibleName(label);
    setToolTip(label);
    // The size policy is fixed to the hint, so a longer or shorter label needs the layout to ask
    // for the size again.
    updateGeometry();
    update();
}

QSize MacPillMenu::sizeHint() const
{
    const QFontMetricsF metrics(pillMenuLabelFont());
    // A label 60 wide gives 60 + 4 + 9 + 2 * 10 = 93. Both sizes are rounded up so that a fraction
    // of a point does not cut the text.
    const qreal width =
        metrics.horizontalAdvance(labelText()) + pillMenuChevronSpacing + pillMenuChevronSize + 2 * pillMenuHorizontalPadding;
    const qreal height = std::max<qreal>(metrics.height(), pillMenuChevronSize) + 2 * pillMenuVerticalPadding;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void MacPillMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, Palette::mutedSurface());

    const QRectF content =
        bounds.adjusted(pillMenuHorizontalPadding, pillMenuVerticalPadding, -pillMenuHorizontalPadding, -pillMenuVerticalPadding);
    // At a width of 93 the text runs from 10 to 70 and the chevron from 74 to 83. A narrower
    // button takes the loss from the text, which is then elided.
    const QRectF text = content.adjusted(0, 0, -(pillMenuChevronSpacing + pillMenuChevronSize), 0);
    painter.setFont(pillMenuLabelFont());
    painter.setPen(Palette::mutedInk());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(pillMenuLabelFont()).elidedText(labelText(), Qt::ElideRight, text.width()));
    const QPointF chevron(content.right() - pillMenuChevronSize, content.center().y() - pillMenuChevronSize / 2.0);
    painter.drawPixmap(chevron, Symbols::pixmap(QStringLiteral("chevron.down"), pillMenuChevronSize, Palette::mutedInk(),
                                                devicePixelRatioF()));
}

} // namespace keldra
