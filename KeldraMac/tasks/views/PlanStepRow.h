#pragma once

#include "api/models/TaskActionType.h"
#include "ui/PlainButton.h"
#include "work/WorkStatusResult.h"

#include <QString>

#include <functional>
#include <optional>

namespace keldra {

// The toggle of one plan step: a chevron turned while the step is open, the type's tile, the
// title in at most two lines, the Recommended pill and the status of the step's newest document.
// The pill and the status keep their whole text; the title gives way. While it has the focus,
// Right opens the step and Left closes it.
class PlanStepRow : public PlainButton {
    Q_OBJECT
    // Read by assistive tools as the row's expanded state.
    Q_PROPERTY(bool open READ isOpen CONSTANT)

public:
    struct Look {
        TaskActionType type = TaskActionType::brief;
        QString title;
        bool recommended = false;
        bool open = false;
        // The newest document's status; none shows no status.
        std::optional<WorkStatusResult> status;
    };

    PlanStepRow(const Look& look, std::function<void(bool open)> setOpen, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool open_;
    std::function<void(bool)> setOpen_;
};

// The tile of a plan action's type: its symbol in its tint on its background.
QWidget* planTypeIcon(TaskActionType type, QWidget* parent);

} // namespace keldra
