#pragma once

#include "ui/MacSettingsCard.h"

#include <memory>

class QLabel;
class QPushButton;

namespace keldra {

class APIClient;
class NotebookAgentBudgetSetting;
class ValueStepper;

// The "NOTEBOOK AGENT" card of the Setup page: the budget of one notebook task with its two
// steppers and "Save". It reads the budget each time it is shown; without a client it neither
// reads nor saves.
class NotebookAgentBudgetCard : public MacSettingsCard {
    Q_OBJECT

public:
    explicit NotebookAgentBudgetCard(std::shared_ptr<APIClient> client, QWidget* parent = nullptr);

    NotebookAgentBudgetSetting& setting() const { return *setting_; }
    ValueStepper* usdStepper() const { return usd_; }
    ValueStepper* minutesStepper() const { return minutes_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* problemLabel() const { return problem_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    NotebookAgentBudgetSetting* setting_;
    ValueStepper* usd_;
    ValueStepper* minutes_;
    QPushButton* save_;
    QLabel* problem_;
};

} // namespace keldra
