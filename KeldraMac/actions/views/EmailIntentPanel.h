#pragma once

#include "actions/views/EmailDraftingStep.h"
#include "api/models/TaskPlan.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QScrollArea;

namespace keldra {

class ActionSurfaceViewModel;

// Where the user settles what an email action should say and has it written: the drafting step
// of the action, bound to its model, over a "Cancel" row. It keeps nothing it shows; closing and
// reopening it shows the model as it is.
class EmailIntentPanel : public QWidget {
    Q_OBJECT

public:
    // onDismiss closes the panel; the presenter decides how. Without a drafting step the panel
    // offers only "Cancel".
    EmailIntentPanel(ActionSurfaceViewModel& model, const EmailDraftingStep& draftingStep,
                     std::function<void()> onDismiss, QWidget* parent = nullptr);

    // The plan action the drafting step stands for: an email named after the model's task.
    static TaskPlanAction planAction(const ActionSurfaceViewModel& model);
    // The drafting step's header: nothing to say beyond the action.
    static TaskPlanHeader planHeader();

    QScrollArea* scrollArea() const { return scroll_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dismiss();

    ActionSurfaceViewModel& model_;
    std::function<void()> onDismiss_;
    QScrollArea* scroll_;
    QPushButton* cancel_;
};

} // namespace keldra
