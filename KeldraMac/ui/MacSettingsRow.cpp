/*
 * Shows a label and a selectable value side by side. The two QLabels hold the texts, and the row's
 * accessible name and description repeat them.
 */
#include "ui/MacSettingsRow.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

MacSettingsRow::MacSettingsRow(QString label, QString value, QWidget* parent)
    : QWidget(parent)
    , label_(PaletteWidgets::text(QStringLiteral("settings.row.label"), Fonts::named(QStringLiteral("Charter-Bold"), 14),
                                  &Palette::ink, this))
    , value_(PaletteWidgets::text(QStringLiteral("settings.row.value"), Fonts::system(12), &Palette::mutedInk, this))
{
    label_->setText(label);
    value_->setText(value);
    // A long value gives way before the label does, and stays at the trailing edge.
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setMinimumWidth(0);
    // Ignored drops the text's own width from the layout, so a long value is cut off instead of
    // widening the row; the stretch of 1 below then gives it what the label leaves.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->addWidget(label_, 0);
    row->addWidget(value_, 1);
    setAccessibleName(label);
    setAccessibleDescription(value);
}

QString MacSettingsRow::label() const
{
    return label_->text();
}

QString MacSettingsRow::value() const
{
    return value_->text();
}

void MacSettingsRow::setValue(const QString& value)
{
    value_->setText(value);
    // Kept in step by hand, or assistive tools would go on reading the former value.
    setAccessibleDescription(value);
}

} // namespace keldra
