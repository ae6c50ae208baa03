#pragma once

#include "auth/Account.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace keldra {

class AccountAvatar;
class ProgressSpinner;
class LinkButton;
class ServerBadge;

// One account on the accounts settings page. The page works out what the row shows; the row
// reports clicks.
class ProfileAccountRow : public QWidget {
    Q_OBJECT

public:
    // What the row offers for signing the command line tool in to its account.
    enum class ToolSignIn { none, running, offered };

    struct State {
        Account account;
        bool isActive = false;
        bool isEditing = false;
        // Switching accounts must wait.
        bool isBlocked = false;
        // The signed-in user's picture, shown on the active row when the account has none.
        std::optional<QString> userPicture;
        ToolSignIn toolSignIn = ToolSignIn::none;
    };

    explicit ProfileAccountRow(QWidget* parent = nullptr);

    // A change of edit mode brings the sign-out button in or out, and the dimming with it, over the
    // duration.
    void setState(const State& state, int milliseconds = 0);
    const State& state() const { return state_; }
    // Half while switching must wait, except for the active row and in edit mode.
    qreal opacity() const;

signals:
    void selected();
    void signOutRequested();
    void toolSignInRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Veil;

    void render();
    void restyle();
    void dim(int milliseconds);

    State state_;
    bool pressed_ = false;
    // What the dimming moves to.
    qreal dimTarget_ = 1;
    QPushButton* signOut_;
    AccountAvatar* avatar_;
    QLabel* name_;
    QLabel* email_;
    ServerBadge* badge_;
    QLabel* signInAgain_;
    ProgressSpinner* toolProgress_;
    LinkButton* toolSignIn_;
    QLabel* active_;
    Veil* veil_;
};

} // namespace keldra
