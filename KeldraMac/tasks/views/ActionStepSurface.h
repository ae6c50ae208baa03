#pragma once

#include "tasks/PlanStepSurface.h"

#include <memory>

namespace keldra {

class ActionSurfaceViewModel;
class ShapeSyncManager;
class APIClient;

// An action surface model as a plan step reads it: owned, for a step of a plan, or borrowed from
// the action surface the step is embedded in.
class ActionStepSurface : public PlanStepSurface {
    Q_OBJECT

public:
    explicit ActionStepSurface(std::unique_ptr<ActionSurfaceViewModel> owned, QObject* parent = nullptr);
    explicit ActionStepSurface(ActionSurfaceViewModel& borrowed, QObject* parent = nullptr);
    ~ActionStepSurface() override;

    // The surface of a plan's step over the account's services: a draft waiter of 0.75 s and 90 s
    // and a debounce of 0.4 s.
    static std::unique_ptr<PlanStepSurface> forPlanStep(const std::shared_ptr<APIClient>& client,
                                                        const std::shared_ptr<ShapeSyncManager>& sync,
                                                        const QString& taskId, const QString& actionId,
                                                        const QString& title);

    ActionSurfaceViewModel& model() const { return *model_; }

    Status status() const override;
    bool isEmailDraftSurface() const override;
    bool handsOffToPlan() const override;
    std::optional<QString> openedDraftAssetId() const override;
    std::optional<QString> errorMessage() const override;
    QCoro::Task<void> load() override;
    QCoro::Task<void> writeEmailDraft(QString note) override;

private:
    std::unique_ptr<ActionSurfaceViewModel> owned_;
    ActionSurfaceViewModel* model_;
};

} // namespace keldra
