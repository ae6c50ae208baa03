#include "notebooks/views/LabelledSource.h"

#include "notebooks/views/RoundedPanel.h"
#include "ui/Fonts.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

LabelledSource::LabelledSource(const QString& label, const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labelledSource"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_ = PaletteWidgets::text(QStringLiteral("labelledSourceLabel"), Fonts::system(11, QFont::Medium),
                                  Palette::tertiaryLabel, this);
    label_->setText(label);
    layout->addWidget(label_);
    auto* box = new RoundedPanel(Palette::sourceBackground, 1.0, this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    text_ = PaletteWidgets::paragraph(QStringLiteral("labelledSourceText"), text, monospacedFont(13), Palette::label, box);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxLayout->addWidget(text_);
    layout->addWidget(box);
}

} // namespace keldra
