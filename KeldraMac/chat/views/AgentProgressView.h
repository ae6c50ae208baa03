#pragma once

#include "api/models/AgentProgress.h"

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace keldra {

// The progress of an agent run inside an answer: a line while the run waits for this computer, the
// plan with a mark per step, and a bar of the budget used with its money and minutes. Read-only:
// it shows the record it was last given.
class AgentProgressView : public QWidget {
    Q_OBJECT

public:
    // How much of its budget a run has used: the larger of the money and time ratios, clamped to
    // 0...1 for the bar; nearLimit once that larger ratio reaches 0.8. A budget of 0 or less counts
    // as nothing used.
    struct BudgetUse {
        double fraction = 0;
        bool nearLimit = false;
        bool operator==(const BudgetUse&) const = default;
    };
    static BudgetUse budgetUse(const AgentProgress& progress);

    explicit AgentProgressView(AgentProgress progress = {}, QWidget* parent = nullptr);

    const AgentProgress& progress() const { return progress_; }
    // Rebuilds the rows when the record differs from the one shown.
    void setProgress(AgentProgress progress);

private:
    void rebuild();

    AgentProgress progress_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

} // namespace keldra
