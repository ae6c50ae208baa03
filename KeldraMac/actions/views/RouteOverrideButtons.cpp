#include "actions/views/RouteOverrideButtons.h"

#include "actions/ActionSurfaceViewModel.h"
#include "core/Detached.h"
#include "ui/PlanButtons.h"

#include <QHBoxLayout>
#include <QPointer>

namespace keldra {

RouteOverrideButtons::RouteOverrideButtons(ActionSurfaceViewModel& viewModel, ActionRouteOverrides overrides,
                                           QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (overrides.makeAPlan) {
        makeAPlan_ = new PlanSecondaryButton(QStringLiteral("Make a plan"),
                                             [this] { choose(QString::fromLatin1(planOverride)); }, this);
        makeAPlan_->setObjectName(QStringLiteral("make-a-plan"));
        layout->addWidget(makeAPlan_);
    }
    if (overrides.doDirectly) {
        doDirectly_ = new PlanSecondaryButton(QStringLiteral("Do this directly"),
                                              [this] { choose(QString::fromLatin1(directOverride)); }, this);
        doDirectly_->setObjectName(QStringLiteral("do-directly"));
        layout->addWidget(doDirectly_);
    }
    if (!makeAPlan_ && !doDirectly_)
        setVisible(false);
}

void RouteOverrideButtons::choose(const QString& route)
{
    // The request outlives the buttons: the new view replaces the preview that carries them.
    const QPointer<ActionSurfaceViewModel> model(&viewModel_);
    detach(
        [model, route]() -> QCoro::Task<void> {
            if (!model)
                co_return;
            auto choosing = model->chooseRoute(route);
            co_await std::move(choosing);
        },
        QStringLiteral("RouteOverrideButtons"));
}

} // namespace keldra
