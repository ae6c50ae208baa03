#include "ui/FieldRow.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

FieldRow::FieldRow(const QString& label, QWidget* value, QWidget* parent)
    : QWidget(parent)
    , label_(PaletteWidgets::text(QStringLiteral("field-row-label"), Fonts::system(13), &Palette::secondaryLabel, this))
    , value_(value)
{
    label_->setText(label);
    label_->setFixedWidth(labelWidth);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(label_, 0, Qt::AlignTop);
    value_->setParent(this);
    layout->addWidget(value_, 1, Qt::AlignTop);
}

} // namespace keldra
