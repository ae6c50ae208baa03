/*
 * Builds a small floating panel with a selection count, a line of key hints and two buttons. The
 * owner supplies what copying and clearing do, and the buttons run those callbacks. A click on the
 * copy button also switches its text to a confirmation, which the next change of count takes back.
 */
#include "notebooks/views/BlockSelectionBar.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ShortcutText.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace keldra {

BlockSelectionBar::BlockSelectionBar(std::function<void()> copy, std::function<void()> clear, QWidget* parent)
    : RoundedFill(8, Palette::warmPanelBackground, parent)
{
    setObjectName(QStringLiteral("blockSelectionBar"));
    setStroke(Palette::tableBorder);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 20));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    countLabel_ = PaletteWidgets::text(QStringLiteral("blockSelectionCount"), Fonts::system(12, QFont::Medium),
                                       Palette::label, this);
    // The count starts at 0 and setCount ignores an equal count, so the first text has to be set
    // here.
    countLabel_->setText(countText(count_));
    row->addWidget(countLabel_);
    QLabel* hint = PaletteWidgets::text(QStringLiteral("blockSelectionHint"), Fonts::system(11), Palette::secondaryLabel, this);
    hint->setText(tr("%1 to copy · Shift-click to extend · %2 for all · %3 to clear")
                      .arg(ShortcutText::of(Qt::CTRL | Qt::Key_C), ShortcutText::of(Qt::CTRL | Qt::Key_A),
                           ShortcutText::of(QKeyCombination(Qt::Key_Escape))));
    row->addWidget(hint);
    row->addStretch(1);
    copyButton_ = Labels::plainButton(QStringLiteral("blockSelectionCopy"), tr("Copy"), Fonts::system(11), this);
    // The label changes once the callback has returned. The callback must be set, since calling an
    // empty std::function throws.
    connect(copyButton_, &QPushButton::clicked, this, [this, copy = std::move(copy)] {
        copy();
        setCopied(true);
    });
    row->addWidget(copyButton_);
    clearButton_ = Labels::plainButton(QStringLiteral("blockSelectionClear"), tr("Clear"), Fonts::system(11), this);
    connect(clearButton_, &QPushButton::clicked, this, std::move(clear));
    row->addWidget(clearButton_);
}

void BlockSelectionBar::setCount(int count)
{
    // Going from 2 blocks to 2 others keeps "Copied"; going from 2 to 3 passes this check and
    // brings "Copy" back.
    if (count == count_)
        return;
    count_ = count;
    countLabel_->setText(countText(count_));
    setCopied(false);
}

void BlockSelectionBar::setCopied(bool copied)
{
    copied_ = copied;
    copyButton_->setText(copied_ ? tr("Copied") : tr("Copy"));
}

QString BlockSelectionBar::countText(int count)
{
    // Only 1 takes the singular, so 0 gives "0 blocks selected".
    return count == 1 ? tr("1 block selected") : QString::number(count) + tr(" blocks selected");
}

} // namespace keldra
