#pragma once

#include "auth/AuthState.h"
#include "auth/views/AccountAvatar.h"

#include <optional>

namespace keldra {

// A user's avatar: the profile's picture, else its initials on a disc; active adds an accent ring.
class MacAvatarView : public AccountAvatar {
    Q_OBJECT

public:
    explicit MacAvatarView(int size, QWidget* parent = nullptr);

    void setUser(const std::optional<AuthState::UserProfile>& user);
    void setActive(bool active);
    bool isActive() const { return isActive_; }

    // Up to two initials of the profile's name, else of its e-mail.
    static QString initials(const std::optional<AuthState::UserProfile>& user);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isActive_ = false;
};

} // namespace keldra
