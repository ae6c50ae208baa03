#pragma once

#include "core/ServerEnvironment.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace keldra {

class AuthState;
class DirectUpdater;
class MacSettingsPage;
class MacSettingsRow;
class SwitchToggle;

// The Updates page of the settings: the running version and the last check, the updater's status
// with the same button as the menu, the framework's two automatic switches, and alpha builds,
// which also unlock the choice of server for signing in. Reads the updater live; keeps only its
// switches' and picker's state, read afresh each time the panel builds it.
class MacUpdatesSettingsView : public QWidget {
    Q_OBJECT

public:
    MacUpdatesSettingsView(AuthState& authState, DirectUpdater& updater, QWidget* parent = nullptr);

    // The status line and whether it tells a problem (drawn in red).
    QString statusText() const;
    bool statusIsProblem() const;
    // The last check in the locale's abbreviated date and short time, or "Never".
    static QString lastCheckedText(const std::optional<QDateTime>& date);

    void setReceivesAlpha(bool receives);
    void selectServer(ServerEnvironment environment);

    bool receivesAlpha() const { return receivesAlpha_; }
    ServerEnvironment server() const { return server_; }
    MacSettingsPage* page() const { return page_; }
    QPushButton* updateButton() const { return updateButton_; }
    SwitchToggle* checksSwitch() const { return checks_; }
    SwitchToggle* downloadsSwitch() const { return downloads_; }
    SwitchToggle* alphaSwitch() const { return alpha_; }
    QComboBox* serverPicker() const { return picker_; }
    QWidget* serverRow() const { return serverRow_; }
    QLabel* accountNote() const { return accountNote_; }

private:
    QWidget* softwareUpdateCard();
    QWidget* automaticUpdatesCard();
    QWidget* alphaCard();
    void refresh();
    void refreshAlpha();

    AuthState& authState_;
    DirectUpdater& updater_;
    bool automaticallyChecks_ = false;
    bool automaticallyDownloads_ = false;
    bool receivesAlpha_ = false;
    ServerEnvironment server_;

    MacSettingsPage* page_ = nullptr;
    MacSettingsRow* lastChecked_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QWidget* automaticCard_ = nullptr;
    SwitchToggle* checks_ = nullptr;
    SwitchToggle* downloads_ = nullptr;
    SwitchToggle* alpha_ = nullptr;
    QWidget* alphaDivider_ = nullptr;
    QLabel* accountNote_ = nullptr;
    QWidget* serverRow_ = nullptr;
    QComboBox* picker_ = nullptr;
    QLabel* serverNote_ = nullptr;
};

} // namespace keldra
