#pragma once

#include "actions/views/EmailDraftingStep.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace keldra {

class ActionSurfaceViewModel;
class EmailIntentPanel;

// The e-mail intent panel of a Thread's suggestion, as a sheet over the screen. It keeps the model
// while it shows; Escape and the window's close act as the panel's "Cancel", and as it, not while
// the e-mail is being written.
class ThreadEmailIntentSheet : public QDialog {
    Q_OBJECT

public:
    ThreadEmailIntentSheet(std::shared_ptr<ActionSurfaceViewModel> model, const EmailDraftingStep& draftingStep,
                           std::function<void()> onDismiss, QWidget* parent = nullptr);
    ~ThreadEmailIntentSheet() override;

    EmailIntentPanel* panel() const { return panel_; }

public slots:
    void reject() override;

private:
    std::shared_ptr<ActionSurfaceViewModel> model_;
    std::function<void()> onDismiss_;
    EmailIntentPanel* panel_;
};

} // namespace keldra
