#include "profile/views/SuccessPatternLinksView.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

SuccessPatternLinksView::SuccessPatternLinksView(std::vector<APIAppliedPattern> applied, QWidget* parent)
    : QWidget(parent), applied_(std::move(applied))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    setVisible(!applied_.empty());
    for (const APIAppliedPattern& pattern : applied_) {
        // The explanation comes from the backend: escaped, so it can only ever read as text.
        auto* line = new QLabel(this);
        line->setObjectName(QStringLiteral("success-pattern-link"));
        line->setTextFormat(Qt::RichText);
        line->setWordWrap(true);
        line->setFont(Fonts::system(12));
        line->setText(QStringLiteral("<span style=\"color:%1;font-weight:500\">Based on your Success Pattern</span>"
                                     "<span style=\"color:%2\"> · %3</span>")
                          .arg(Palette::accent().name(), Palette::secondaryText().name(),
                               pattern.explanation.toHtmlEscaped()));
        column->addWidget(line);
    }
}

} // namespace keldra
