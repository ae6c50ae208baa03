/*
 * Paints a rounded card and the tappable rows that stand in it. The card draws its fill and
 * outline, while its layout places the widgets that callers add through rows(), without margins or
 * gaps, so a row reaches the card's edges. A row draws its symbol, texts and arrow from the Label
 * it was built with. The same constants feed a row's size hints and its painting, so a change to
 * one of them has to suit both.
 */
#include "threads/views/ThreadActionCard.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal actionCardRadius = 16;
constexpr int actionRowHorizontalPadding = 12;
constexpr int actionRowVerticalPadding = 10;
constexpr int actionRowSpacing = 8;
constexpr int actionSymbolColumn = 18;
constexpr int actionSymbolPoints = 13;
constexpr int actionArrowPoints = 10;
constexpr int actionLineSpacing = 2;

// Built on first use and then shared: a QFont needs the application object, which doesn't exist
// yet while globals are set up.
const QFont& actionRowTitleFont()
{
    static const QFont font = Fonts::system(14);
    return font;
}

const QFont& actionRowSubtitleFont()
{
    static const QFont font = Fonts::system(12);
    return font;
}

} // namespace

ThreadActionCard::ThreadActionCard(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
}

void ThreadActionCard::addDivider()
{
    rows_->addWidget(divider(this));
}

QWidget* ThreadActionCard::divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // A child widget doesn't fill its own background by default, so without this the palette
    // colour below would never show. The colour is read once, when the line is made.
    line->setAutoFillBackground(true);
    QPalette colors = line->palette();
    colors.setColor(QPalette::Window, Palette::border());
    line->setPalette(colors);
    return line;
}

void ThreadActionCard::cardOutline(QPainter& painter, const QRectF& area, qreal cornerRadius)
{
    QPen pen(Palette::border(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 1-wide pen straddles its path, so the path moves in by half: on an area 100 wide it runs
    // from 0.5 to 99.5 and the stroke covers 0 to 100 without being clipped.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void ThreadActionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), actionCardRadius, actionCardRadius);
    painter.fillPath(shape, Palette::cardBackground());
    cardOutline(painter, QRectF(rect()), actionCardRadius);
}

ThreadActionRow::ThreadActionRow(Label label, const QString& objectName, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label))
{
    setObjectName(objectName);
    // The button's own text stays empty because the title is painted, so the name has to be given
    // here.
    setAccessibleName(label_.title);
    // The second line is painted: read it as the row's description.
    if (label_.subtitle)
        setAccessibleDescription(*label_.subtitle);
    setCursor(Qt::PointingHandCursor);
    // The height must stay at the hint: the texts are placed from the top and the symbols from the
    // middle, and the two agree only at that height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ThreadActionRow::sizeHint() const
{
    int textHeight = QFontMetrics(actionRowTitleFont()).height();
    if (label_.subtitle)
        textHeight += actionLineSpacing + QFontMetrics(actionRowSubtitleFont()).height();
    // Only the title counts towards the width: 24 + 18 + 16 + 10 = 68 plus its advance. A longer
    // subtitle is elided.
    const int width = 2 * actionRowHorizontalPadding + actionSymbolColumn + 2 * actionRowSpacing + actionArrowPoints
        + QFontMetrics(actionRowTitleFont()).horizontalAdvance(label_.title);
    return {width, std::max(textHeight, actionSymbolPoints) + 2 * actionRowVerticalPadding};
}

// The title may shrink to nothing, since it is elided, which leaves the fixed 68.
QSize ThreadActionRow::minimumSizeHint() const
{
    return {2 * actionRowHorizontalPadding + actionSymbolColumn + 2 * actionRowSpacing + actionArrowPoints, sizeHint().height()};
}

void ThreadActionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const int middle = height() / 2;
    int x = actionRowHorizontalPadding;
    painter.drawPixmap(QPointF(x + (actionSymbolColumn - actionSymbolPoints) / 2.0, middle - actionSymbolPoints / 2.0),
                       Symbols::pixmap(label_.symbol, actionSymbolPoints, Palette::accent(), ratio));
    x += actionSymbolColumn + actionRowSpacing;
    const int arrowX = width() - actionRowHorizontalPadding - actionArrowPoints;
    painter.drawPixmap(QPointF(arrowX, middle - actionArrowPoints / 2.0),
                       Symbols::pixmap(QStringLiteral("arrow.right"), actionArrowPoints, Palette::faintInk(), ratio));
    // In a row 300 wide, x is now 38 and arrowX 278, which leaves 278 - 8 - 38 = 232 for text.
    // Below 68 the difference turns negative and is held at 0.
    const int textWidth = std::max(0, arrowX - actionRowSpacing - x);

    const QFontMetrics titleMetrics(actionRowTitleFont());
    const QFontMetrics subtitleMetrics(actionRowSubtitleFont());
    int y = actionRowVerticalPadding;
    painter.setFont(actionRowTitleFont());
    painter.setPen(Palette::ink());
    painter.drawText(QRect(x, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(label_.title, Qt::ElideRight, textWidth));
    if (!label_.subtitle)
        return;
    y += titleMetrics.height() + actionLineSpacing;
    painter.setFont(actionRowSubtitleFont());
    painter.setPen(label_.isWarning ? Palette::orange() : Palette::mutedInk());
    painter.drawText(QRect(x, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(*label_.subtitle, Qt::ElideRight, textWidth));
}

} // namespace keldra
