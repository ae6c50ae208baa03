#pragma once

#include "auth/Account.h"
#include "core/ServerEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QLabel;
class QMessageBox;
class QVBoxLayout;

namespace keldra {

class APIClient;
class AddAccountControl;
class AuthState;
class CardButton;
class LinkButton;
class Navigation;
class ProfileAccountList;
class ProfileAccountRow;
class SuccessPatternsViewModel;

// The "Profile" settings page: the accounts signed in on this computer, switching between them,
// adding, signing out and deleting, signing the command line tool in, and the success patterns.
// All account work is the sign-in state's; the page keeps presentation state and the order of
// calls. Operations it starts run on when the page goes away.
class MacProfileSettingsView : public QWidget {
    Q_OBJECT

public:
    // Without a client the success patterns stay unloaded and deleting the account does nothing.
    MacProfileSettingsView(Navigation& navigation, AuthState& authState, std::shared_ptr<APIClient> client = nullptr,
                           QWidget* parent = nullptr);
    ~MacProfileSettingsView() override;

    bool isEditing() const { return isEditing_; }
    bool isAdding() const { return isAdding_; }
    bool isDeletingAccount() const { return isDeletingAccount_; }
    SuccessPatternsViewModel& patterns() const { return *patterns_; }

    // Enters or leaves edit mode; the rows and the control under the list move into it over the
    // duration.
    void setEditing(bool editing, int milliseconds = 0);
    void selectAccount(const Account& account);
    void addAccount(std::optional<ServerEnvironment> environment);
    void signOutConfirmed();
    void signOutAllConfirmed();
    void deleteAccountConfirmed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    // What changes with edit mode moves over the duration.
    void renderOver(int milliseconds);
    void renderRows(const std::optional<QString>& blockReason, int milliseconds);
    void restyle();
    bool isActive(const Account& account) const;
    void reloadPatternsIfFrontChanged();
    void cancelToolSignIn();
    void presentSignOut(const Account& account);
    void presentSignOutAll();
    void presentDeleteConfirmation();
    void presentDeleteFinalConfirmation();
    void presentDeleteError();

    QPointer<Navigation> navigation_;
    QPointer<AuthState> authState_;
    std::shared_ptr<APIClient> client_;
    bool isEditing_ = false;
    bool isAdding_ = false;
    std::optional<Account> signingOut_;
    bool isDeletingAccount_ = false;
    std::optional<QString> deleteError_;
    SuccessPatternsViewModel* patterns_;

    bool appeared_ = false;
    std::optional<QString> patternsKey_;
    std::map<QString, ProfileAccountRow*> rows_;
    QPointer<QMessageBox> dialog_;

    QLabel* accountsHeader_;
    LinkButton* edit_;
    ProfileAccountList* list_;
    QLabel* blockReason_;
    QWidget* toolStatus_;
    QLabel* toolMessage_;
    LinkButton* toolCancel_;
    QLabel* error_;
    CardButton* signOutAll_;
    AddAccountControl* add_;
    CardButton* delete_;
};

} // namespace keldra
