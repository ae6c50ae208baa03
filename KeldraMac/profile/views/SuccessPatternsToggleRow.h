#pragma once

#include <QWidget>

class QLabel;

namespace keldra {

class MacSwitch;
class SuccessPatternsSettingModel;

// The success patterns switch with its explanation, the note on the saved choice and the failure;
// disabled until the setting has loaded and while a save runs. A flip asks the model, which
// settles what the switch shows.
class SuccessPatternsToggleRow : public QWidget {
    Q_OBJECT

public:
    explicit SuccessPatternsToggleRow(SuccessPatternsSettingModel& model, QWidget* parent = nullptr);

    MacSwitch& toggle() const { return *switch_; }

private:
    void render();

    SuccessPatternsSettingModel& model_;
    MacSwitch* switch_;
    QLabel* title_;
    QLabel* explanation_;
    QLabel* note_;
    QLabel* failure_;
};

} // namespace keldra
