#pragma once

#include "api/models/NotebookAgentBudget.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;

// What the AI may spend, and how long it may work, on one notebook task: the budget being edited
// beside the one last read from or stored on the backend. Without a client it neither reads nor
// saves. Main thread only; every change emits changed().
class NotebookAgentBudgetSetting : public QObject {
    Q_OBJECT

public:
    // One stepper's range and step.
    struct Steps {
        double lowest;
        double highest;
        double step;

        bool canStep(double value, int direction) const;
        // One step in the direction, kept within the range.
        double stepped(double value, int direction) const;
    };
    static constexpr Steps usdSteps{0.5, 50, 0.5};
    static constexpr Steps minuteSteps{5, 240, 5};

    explicit NotebookAgentBudgetSetting(std::shared_ptr<APIClient> client, QObject* parent = nullptr);

    const NotebookAgentBudget& budget() const { return budget_; }
    const NotebookAgentBudget& saved() const { return saved_; }
    bool loaded() const { return loaded_; }
    const std::optional<QString>& problem() const { return problem_; }

    void stepUsd(int direction);
    void stepMinutes(int direction);
    // Once read, when the edit differs from what is stored and both amounts lie in their ranges.
    bool canSave() const;

    // Reads the settings; a failure changes nothing and shows nothing. Never throws while the
    // setting lives.
    QCoro::Task<void> load();
    // Sends the budget as it is now; the stored reply replaces the edit, a failure keeps it and
    // says so. Never throws while the setting lives.
    QCoro::Task<void> save();

    // "Up to $2.00".
    static QString usdLabel(double usd);
    // "and 15 minutes": the whole minutes, fraction dropped.
    static QString minutesLabel(double minutes);

signals:
    void changed();

private:
    void setBudget(NotebookAgentBudget budget);
    void applyRead(const NotebookAgentBudget& budget);
    void applySaved(const NotebookAgentBudget& budget);
    void setProblem(std::optional<QString> problem);

    std::shared_ptr<APIClient> client_;
    NotebookAgentBudget budget_;
    NotebookAgentBudget saved_;
    bool loaded_ = false;
    std::optional<QString> problem_;
};

} // namespace keldra
