#include "profile/views/SuccessPatternsSection.h"

#include "profile/SuccessPatternsViewModel.h"

namespace keldra {

SuccessPatternsSection::SuccessPatternsSection(SuccessPatternsViewModel& model, OpenThread onOpenThread,
                                               QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , onOpenThread_(std::move(onOpenThread))
{
    setObjectName(QStringLiteral("settings-success-patterns"));
    connect(&model, &SuccessPatternsViewModel::phaseChanged, this, &SuccessPatternsSection::render);
    render();
}

void SuccessPatternsSection::render()
{
    const bool hidden = !model_ || model_->phase() == SuccessPatternsViewModel::Phase::hidden;
    // Showing a widget without a parent would open a window of its own.
    if (hidden || parentWidget())
        setHidden(hidden);
}

} // namespace keldra
