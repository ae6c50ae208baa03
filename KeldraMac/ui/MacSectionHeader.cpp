/*
 * Draws a group's upper-case title and its count, both as a widget and straight into a list row.
 * The static paint() does the drawing for both, with sizes taken from the same two font helpers,
 * so measured and drawn text agree. The setters keep the accessible name in step with what is
 * shown.
 */
#include "ui/MacSectionHeader.h"

#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal headerInset = 4;
constexpr qreal headerSpacing = 4;

QFont headerTitleFont()
{
    QFont font = Fonts::system(11, QFont::DemiBold);
    // Widens the title's advance, so the title must be measured with this font and not with the
    // count's.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

QFont headerCountFont()
{
    return Fonts::system(11, QFont::DemiBold);
}

} // namespace

MacSectionHeader::MacSectionHeader(QString title, int count, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , count_(count)
{
    // The class is registered through its meta-object, so once per process is enough; the static's
    // initialiser runs with the first header built.
    [[maybe_unused]] static const bool readAsHeading = [] {
        accessibility::readAsHeading(staticMetaObject);
        return true;
    }();
    setObjectName(QStringLiteral("section-header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Holds because paint() fills the entire rectangle first; Qt no longer clears the background
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    updateAccessibility();
}

void MacSectionHeader::setTitle(QString title)
{
    if (title == title_)
        return;
    title_ = std::move(title);
    updateAccessibility();
    updateGeometry();
    update();
}

void MacSectionHeader::setCount(int count)
{
    if (count == count_)
        return;
    count_ = count;
    updateAccessibility();
    update();
}

QString MacSectionHeader::countText() const
{
    return QString::number(count_);
}

void MacSectionHeader::updateAccessibility()
{
    // One element with both texts, read as a heading.
    setAccessibleName(shownTitle() + u' ' + countText());
}

QSize MacSectionHeader::sizeHint() const
{
    // Rounded up so that no fraction is cut off: a title of 50.3 and a count of 12.4 give 74.7,
    // hence 75.
    const qreal width = headerInset + QFontMetricsF(headerTitleFont()).horizontalAdvance(shownTitle()) + headerSpacing
        + QFontMetricsF(headerCountFont()).horizontalAdvance(countText()) + headerInset;
    return {int(std::ceil(width)), rowHeight()};
}

QSize MacSectionHeader::minimumSizeHint() const
{
    // A width of 0 lets a narrow list shrink the header below its text.
    return {0, sizeHint().height()};
}

void MacSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), title_, count_);
}

// Leaves its last font and pen set on the painter it is given.
void MacSectionHeader::paint(QPainter& painter, const QRect& rect, const QString& title, int count)
{
    const QString shown = title.toUpper();
    const QString countText = QString::number(count);
    painter.fillRect(rect, Palette::panelBackground());
    const QRectF content = QRectF(rect).adjusted(headerInset, headerInset, -headerInset, -headerInset);

    painter.setFont(headerTitleFont());
    painter.setPen(Palette::mutedInk());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, shown);

    const qreal countX = content.left() + QFontMetricsF(headerTitleFont()).horizontalAdvance(shown) + headerSpacing;
    painter.setFont(headerCountFont());
    painter.setPen(Palette::faintInk());
    // When the title reaches past the content, the width stops at 0: a right edge of 96 and a
    // countX of 110 would otherwise give -14.
    painter.drawText(QRectF(countX, content.top(), std::max(0.0, content.right() - countX), content.height()),
        Qt::AlignLeft | Qt::AlignVCenter, countText);
}

int MacSectionHeader::rowHeight()
{
    // Depends on the fonts alone, so headers have one height whatever their title or count: a text
    // height of 13.2 gives 21.2, hence 22.
    return int(std::ceil(std::max(QFontMetricsF(headerTitleFont()).height(), QFontMetricsF(headerCountFont()).height())
                         + 2 * headerInset));
}

} // namespace keldra
