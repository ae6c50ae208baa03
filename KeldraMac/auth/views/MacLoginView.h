#pragma once

#include "core/ServerEnvironment.h"
#include "settings/views/MacSettingsView.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;

namespace keldra {

class AccountButtonLabel;
class AuthState;
class PlainButton;
class MacSettingsOverlay;
class Navigation;

// The sign-in screen of the main window. All sign-in logic lives in AuthState; the screen keeps
// its own actions from overlapping, shows their progress and the last error, opens the settings
// and, with alpha builds on, lets the user pick the environment of the next sign-in. The root view
// builds a new one each time it shows it, so its state starts afresh.
class MacLoginView : public QWidget {
    Q_OBJECT

public:
    static constexpr char alphaUpdatesKey[] = "keldra_update_alpha";

    // settingsPages builds the pages of the settings laid over the screen; without it each shows its frame.
    MacLoginView(AuthState& authState, Navigation& navigation, MacSettingsView::PageFactory settingsPages = {},
                 QWidget* parent = nullptr);

    // Guarded against overlapping actions: return at once while a sign-in or forget runs. Safe to
    // outlive the view: nothing is touched after it is gone.
    QCoro::Task<void> signIn(bool freshLogin);
    QCoro::Task<void> forgetAccount();

    // The face of the two upper account buttons; the caller owns it.
    static AccountButtonLabel* accountButtonLabel(const QString& title, bool isPrimary, bool isBusy);

    bool isSigningIn() const { return isSigningIn_; }
    bool isForgettingAccount() const { return isForgettingAccount_; }
    bool showDevSettings() const { return showDevSettings_; }
    ServerEnvironment selectedEnvironment() const { return selectedEnvironment_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildAccountButtons();
    QWidget* buildDeveloperOptions();
    PlainButton* textButton(const QString& objectName, const QString& text, const QFont& font, qreal opacity);
    void startSignIn(bool freshLogin);
    void setSigningIn(bool value);
    void setForgettingAccount(bool value);
    void chooseEnvironment(ServerEnvironment environment);
    void settingsSectionChanged();
    void refresh();
    void refreshDeveloperOptions();
    void fadeEnvironmentMenu();
    void markSelectedEnvironment();
    void restyle();

    AuthState& authState_;
    Navigation& navigation_;
    bool isSigningIn_ = false;
    bool isForgettingAccount_ = false;
    bool showDevSettings_ = false;
    ServerEnvironment selectedEnvironment_;

    PlainButton* mainButton_ = nullptr;
    PlainButton* anotherAccountButton_ = nullptr;
    PlainButton* forgetButton_ = nullptr;
    PlainButton* cancelButton_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* developerOptions_ = nullptr;
    QLabel* developerChevron_ = nullptr;
    PlainButton* environmentButton_ = nullptr;
    QLabel* environmentLabel_ = nullptr;
    QMenu* environmentMenu_ = nullptr;
    MacSettingsView::PageFactory settingsPages_;
    QPointer<MacSettingsOverlay> settingsOverlay_;
};

} // namespace keldra
