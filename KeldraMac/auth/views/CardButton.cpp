/*
 * Paints a rounded card and leaves the spinner, symbol and title to child widgets in a centred
 * row. The constructor builds that row once; restyle() then resolves the colour again on each
 * appearance change, while setBusy() just shows or hides the spinner. Size hints come from the
 * layout, so the row and its margins decide the height.
 */
#include "auth/views/CardButton.h"

#include "ui/ProgressSpinner.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

CardButton::CardButton(const QString& symbol, const QString& title, Color color, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , color_(std::move(color))
    , progress_(new ProgressSpinner(color_.current(), this, 16))
    , icon_(new QLabel(this))
    , title_(new QLabel(title, this))
{
    // paintEvent() does not draw this text; the label shows the title, and the button's own text
    // serves accessibility.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title_->setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button text role.
    title_->setForegroundRole(QPalette::WindowText);
    title_->setFont(Fonts::system(14, QFont::Medium));
    progress_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(progress_);
    layout->addWidget(icon_);
    layout->addWidget(title_);
    layout->addStretch();
    for (QWidget* child : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(title_)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Appearance::shared(), &Appearance::changed, this, &CardButton::restyle);
    restyle();
}

void CardButton::setBusy(bool busy)
{
    progress_->setVisible(busy);
}

QSize CardButton::sizeHint() const
{
    return layout()->sizeHint();
}

void CardButton::restyle()
{
    const QColor color = color_.current();
    // A pixmap has its colour baked in, so it is rendered again for each new one.
    icon_->setPixmap(Symbols::pixmap(symbol_, 13, color, devicePixelRatioF()));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, color);
    title_->setPalette(palette);
    progress_->setTint(color);
    update();
}

void CardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A pen 1 wide straddles its path, so the inset keeps the border inside the widget: at width
    // 200 the path runs from 0.5 to 199.5 and the stroke from 0 to 200.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, Palette::cardBackground());
    painter.setPen(QPen(Palette::cardBorder(), 1));
    painter.drawPath(card);
}

} // namespace keldra
