#pragma once

#include "app/MacViewEnvironment.h"

#include <QWidget>

namespace keldra {

class SuccessPatternsSettingModel;

// The "Experimental" settings pane: features that stay off until the user turns them on, today the
// success patterns switch, loaded each time the pane is shown.
class MacExperimentalSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit MacExperimentalSettingsView(MacViewEnvironment env, QWidget* parent = nullptr);

    SuccessPatternsSettingModel& successPatterns() const { return *successPatterns_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MacViewEnvironment env_;
    SuccessPatternsSettingModel* successPatterns_;
};

} // namespace keldra
