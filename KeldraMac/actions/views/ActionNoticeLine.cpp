/*
 * Lays out an information symbol beside a wrapping, selectable text, and keeps the text's
 * accessible name equal to what is displayed.
 */
#include "actions/views/ActionNoticeLine.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>

namespace keldra {

ActionNoticeLine::ActionNoticeLine(const QString& text, QWidget* parent)
    : QWidget(parent)
    , symbol_(PaletteWidgets::symbol(QStringLiteral("info.circle"), 12, &Palette::secondaryLabel, this))
    , text_(PaletteWidgets::text(QString(), Fonts::system(12), &Palette::secondaryLabel, this))
{
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    text_->setText(text);
    text_->setAccessibleName(text);

    // The symbol's box is one text line high, so it sits level with the first line.
    auto* symbolBox = new QWidget(this);
    // The height is measured once from the text's font, whatever number of lines the text takes. A
    // notice wrapped onto three lines keeps a symbol box of one.
    symbolBox->setFixedSize(symbol_->width(), QFontMetrics(text_->font()).height());
    auto* symbolLayout = new QVBoxLayout(symbolBox);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    // Adding the symbol to this layout also makes the box its parent in place of the view.
    symbolLayout->addWidget(symbol_, 0, Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Without top alignment the box would be centred against a text of several lines.
    layout->addWidget(symbolBox, 0, Qt::AlignTop);
    layout->addWidget(text_, 1, Qt::AlignTop);
}

QString ActionNoticeLine::text() const
{
    return text_->text();
}

// Both setters belong together: changing the label alone would leave assistive technology reading
// the old sentence.
void ActionNoticeLine::setText(const QString& text)
{
    text_->setText(text);
    text_->setAccessibleName(text);
}

} // namespace keldra
