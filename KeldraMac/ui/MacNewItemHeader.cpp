/*
 * Builds a symbol, a title, a message and a centred row of buttons into one column, all in the
 * constructor. restyle() fills in the colours, at the end of construction and again whenever
 * Appearance reports a change, while texts and layout stay as first set.
 */
#include "ui/MacNewItemHeader.h"

#include "ui/AccessibilityHiding.h"
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int newItemSymbolSize = 36;
// Taller than the 36-point symbol, so centring leaves 4 points free above and below it.
constexpr int iconFrameHeight = 44;

} // namespace

MacNewItemHeader::MacNewItemHeader(QString symbol, QString title, QString message, std::vector<QWidget*> actions,
                                   QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("new-item-symbol"));
    icon_->setFixedHeight(iconFrameHeight);
    icon_->setAlignment(Qt::AlignCenter);
    accessibility::setHidden(icon_, true);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);

    QFont titleFont = Fonts::named(QStringLiteral("Charter-Bold"), 22);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title_ = Labels::plainText(QStringLiteral("new-item-title"), titleFont, this);
    title_->setText(title);
    title_->setAlignment(Qt::AlignCenter);
    accessibility::markHeading(title_);
    layout->addWidget(title_);

    message_ = Labels::plainText(QStringLiteral("new-item-message"), Fonts::system(13), this);
    message_->setText(message);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(message_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    // This stretch and the one after the buttons share the spare width equally, which keeps the
    // group centred.
    row->addStretch();
    for (QWidget* action : actions)
        row->addWidget(action);
    row->addStretch();
    // Joining the layout makes the buttons children of this header, which then deletes them with
    // itself.
    layout->addLayout(row);

    connect(&Appearance::shared(), &Appearance::changed, this, &MacNewItemHeader::restyle);
    // Must come after the three labels exist, as it dereferences them; it also gives the icon its
    // first pixmap.
    restyle();
}

void MacNewItemHeader::restyle()
{
    // The tint is part of the pixmap, so a new accent needs a new picture.
    icon_->setPixmap(
        Symbols::pixmap(symbol_, newItemSymbolSize, Palette::accent(), devicePixelRatioF()));
    Labels::setTextColor(*title_, Palette::headingInk());
    Labels::setTextColor(*message_, Palette::mutedInk());
}

} // namespace keldra
