#include "actions/views/PastEventBanner.h"

#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

const QString PastEventBanner::text = QStringLiteral("This event is in the past. Check the date before you add it.");

PastEventBanner::PastEventBanner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("event-in-past-warning"));
    // One element for assistive technology: the sentence says it all.
    setAccessibleName(text);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* symbol = PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle.fill"), 12, &Palette::orange, this);
    QLabel* sentence = PaletteWidgets::text(QStringLiteral("event-in-past-text"), Fonts::system(12, QFont::Medium), &Palette::label, this);
    sentence->setText(text);
    sentence->setWordWrap(true);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(sentence, 1, Qt::AlignTop);
    accessibility::setHidden(symbol, true);
    accessibility::setHidden(sentence, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace keldra
