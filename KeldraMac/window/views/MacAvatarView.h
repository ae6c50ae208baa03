#pragma once

#include "auth/AuthState.h"
#include "auth/views/AccountAvatar.h"

#include <QUrl>

#include <optional>

namespace keldra {

// The signed-in user's avatar: the profile's picture once it has loaded, else the initials in the
// accent colour on a pale accent disc; active adds a two-point accent ring. Hidden from
// accessibility: the account button beside it names the user.
class MacAvatarView : public AccountAvatar {
    Q_OBJECT

public:
    explicit MacAvatarView(int size, QWidget* parent = nullptr);

    void setUser(const std::optional<AuthState::UserProfile>& user);
    void setActive(bool active);
    bool isActive() const { return isActive_; }

    // The first character of the trimmed first and last names, upper-cased; "?" when both are empty.
    static QString initials(const std::optional<AuthState::UserProfile>& user);
    // The trimmed picture text when it parses as an http or https address.
    static std::optional<QUrl> pictureURL(const std::optional<AuthState::UserProfile>& user);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isActive_ = false;
};

} // namespace keldra
