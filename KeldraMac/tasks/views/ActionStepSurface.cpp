/*
 * Lets a plan step read an action surface model through the step interface: the queries and both
 * coroutines forward to the model, and its status, view and error signals all come out as the
 * single changed signal. The model is either owned or borrowed, but both cases are reached through
 * the same raw pointer, so a borrowed model must outlive this object. forPlanStep builds the owned
 * case from the account's services.
 */
#include "tasks/views/ActionStepSurface.h"

#include "actions/ActionOperationalizing.h"
#include "actions/ActionSurfaceViewModel.h"
#include "actions/EmailDraftWait.h"
#include "storage/AppDatabase.h"
#include "sync/ShapeSyncManager.h"

namespace keldra {

ActionStepSurface::ActionStepSurface(std::unique_ptr<ActionSurfaceViewModel> owned, QObject* parent)
    : ActionStepSurface(*owned, parent)
{
    // The delegated constructor has already taken the address of *owned, so owned must not be
    // null; moving the pointer afterwards leaves model_ aimed at the same object.
    owned_ = std::move(owned);
}

ActionStepSurface::ActionStepSurface(ActionSurfaceViewModel& borrowed, QObject* parent)
    : PlanStepSurface(parent)
    , model_(&borrowed)
{
    for (auto signal : {&ActionSurfaceViewModel::statusChanged, &ActionSurfaceViewModel::viewChanged,
                        &ActionSurfaceViewModel::errorMessageChanged})
        connect(model_, signal, this, &PlanStepSurface::changed);
}

ActionStepSurface::~ActionStepSurface() = default;

std::unique_ptr<PlanStepSurface> ActionStepSurface::forPlanStep(const std::shared_ptr<APIClient>& client,
                                                                const std::shared_ptr<ShapeSyncManager>& sync,
                                                                const QString& taskId, const QString& actionId,
                                                                const QString& title)
{
    // Each service is optional: without a sync manager the waiter stays empty, and without a
    // database no journal is set, but the model is made either way.
    ActionSurfaceViewModel::DraftWaiter waiter;
    if (sync)
        waiter = EmailDraftWait(*sync).waiter();
    auto model = std::make_unique<ActionSurfaceViewModel>(taskId, actionId, title,
                                                          std::make_shared<APIActionOperationalizing>(client), nullptr,
                                                          nullptr, std::move(waiter));
    if (sync && sync->database())
        model->setJournal(sync->database()->drafts());
    return std::make_unique<ActionStepSurface>(std::move(model));
}

PlanStepSurface::Status ActionStepSurface::status() const
{
    using Model = ActionSurfaceViewModel::Status;
    switch (model_->status()) {
    case Model::idle:
        return Status::idle;
    case Model::loading:
        return Status::loading;
    case Model::legacy:
        return Status::legacy;
    // Any other model status counts as decided, including one added to the enum later.
    default:
        return Status::decided;
    }
}

bool ActionStepSurface::isEmailDraftSurface() const
{
    return model_->isEmailDraftSurface();
}

bool ActionStepSurface::handsOffToPlan() const
{
    return model_->handsOffToPlan();
}

std::optional<QString> ActionStepSurface::openedDraftAssetId() const
{
    return model_->openedDraftAssetId();
}

std::optional<QString> ActionStepSurface::errorMessage() const
{
    return model_->errorMessage();
}

QCoro::Task<void> ActionStepSurface::load()
{
    return model_->load();
}

QCoro::Task<void> ActionStepSurface::writeEmailDraft(QString note)
{
    // The note is stored first because writeEmailDraft takes no argument and finds it on the
    // model.
    model_->setEmailIntent(std::move(note));
    return model_->writeEmailDraft();
}

} // namespace keldra
