#pragma once

#include "notebooks/ChartReferenceIssue.h"
#include "notebooks/NotebookActions.h"
#include "notebooks/views/RoundedPanel.h"

#include <optional>

class QLabel;

namespace keldra {

// Stands in place of a chart whose data comes from a cell that was deleted or has not run: why,
// and, inside an editable notebook, the control that restores or runs that cell.
class ChartReferenceIssueView : public RoundedPanel {
public:
    ChartReferenceIssueView(const ChartReferenceIssue& issue, const std::optional<NotebookActions>& actions,
                            QWidget* parent = nullptr);

    QLabel* message() const { return message_; }
    // The run button or the "Restore cell" button; none without actions or an action.
    QWidget* control() const { return control_; }

private:
    QWidget* makeControl(const ChartReferenceIssue::Action& action, const NotebookActions& actions);

    QLabel* message_ = nullptr;
    QWidget* control_ = nullptr;
};

} // namespace keldra
