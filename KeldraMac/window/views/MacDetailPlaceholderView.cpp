/*
 * Centres an icon label over a text label and colours both from adaptive colours. The constructor
 * and each appearance change go through restyle, which is why the symbol's name is kept after
 * construction.
 */
#include "window/views/MacDetailPlaceholderView.h"

#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int placeholderSymbolSize = 48;

Color symbolColor() { return Color::adaptive(Color::fromHex(0xE5E5E5), 0x37312D); }
Color textColor() { return Color::adaptive(Color::fromHex(0xA3A3A3), 0x8C847E); }

} // namespace

MacDetailPlaceholderView::MacDetailPlaceholderView(QString symbol, QString text, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , icon_(new QLabel(this))
    , label_(new QLabel(std::move(text), this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(16);
    // Equal stretches above and below keep the pair in the vertical middle at any height.
    stack->addStretch();
    stack->addWidget(icon_, 0, Qt::AlignHCenter);
    stack->addWidget(label_, 0, Qt::AlignHCenter);
    stack->addStretch();
    label_->setFont(Fonts::named(QStringLiteral("Charter-Roman"), 17));
    connect(&Appearance::shared(), &Appearance::changed, this, &MacDetailPlaceholderView::restyle);
    restyle();
}

QString MacDetailPlaceholderView::text() const
{
    return label_->text();
}

void MacDetailPlaceholderView::restyle()
{
    // The symbol's colour is baked into its pixmap, so a new appearance needs a new pixmap; the
    // text only needs a new palette entry.
    icon_->setPixmap(Symbols::pixmap(symbol_, placeholderSymbolSize, symbolColor().current(), devicePixelRatioF()));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, textColor().current());
    label_->setPalette(palette);
}

} // namespace keldra
