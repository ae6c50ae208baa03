/*
 * Stacks a header label over a column that callers fill through content(), and paints the card's
 * background behind them. Colours are looked up on each paint, so a change of appearance needs
 * only a repaint here.
 */
#include "ui/MacSettingsCard.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int cardPadding = 16;
constexpr int cardSpacing = 12;
constexpr qreal cardRadius = 12;

QFont cardHeaderFont()
{
    QFont font = Fonts::system(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

} // namespace

MacSettingsCard::MacSettingsCard(QString header, QWidget* parent)
    : QWidget(parent)
    , header_(std::move(header))
    , headerLabel_(PaletteWidgets::text(QStringLiteral("settings.card.header"), cardHeaderFont(), &Palette::faintInk, this))
    , content_(new QVBoxLayout)
{
    headerLabel_->setText(header_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(cardSpacing);
    column->addWidget(headerLabel_);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(cardSpacing);
    // The content layout was created without a parent; adding it here hands it to the card.
    column->addLayout(content_);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacSettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline is centred on the path, so half a unit of inset makes it cover whole units: on a
    // card 200 wide it spans 0 to 1 and 199 to 200.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    painter.fillPath(shape, Palette::windowBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
