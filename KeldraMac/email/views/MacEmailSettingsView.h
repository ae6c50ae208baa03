#pragma once

#include "app/MacViewEnvironment.h"

#include <QWidget>

class QLabel;

namespace keldra {

class GmailDraftSyncSetting;
class MacSettingsCard;
class MacToggleRow;

// The "Email" settings pane: the connected apps, the Gmail draft sync switch while the account can
// use it, and the inbox depth. Both settings load when the pane is shown.
class MacEmailSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit MacEmailSettingsView(MacViewEnvironment env, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renderGmail();

    MacViewEnvironment env_;
    GmailDraftSyncSetting& gmail_;
    MacSettingsCard* gmailCard_;
    MacToggleRow* gmailSwitch_;
    QLabel* gmailError_;
};

} // namespace keldra
