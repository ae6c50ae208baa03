#pragma once

#include "auth/Account.h"
#include "auth/AuthState.h"

#include <QAbstractButton>

#include <vector>

class QLabel;

namespace keldra {

class AccountAvatar;
class MacAvatarView;

// The sidebar's account area: the current avatar in front of up to two other accounts, over the
// caption "Profile". It is the profile button with fewer than two stored accounts and the
// account switcher with two or more; the sidebar decides what a click does.
class MacSidebarAccountButton : public QAbstractButton {
    Q_OBJECT
    // The profile button is selected while the settings show; assistive tools read it so.
    Q_PROPERTY(bool selected READ isSelected)

public:
    enum class Variant { profile, switcher };

    static constexpr int currentSize = 40;
    static constexpr int otherSize = 34;
    static constexpr int maximumOthers = 2;

    explicit MacSidebarAccountButton(QWidget* parent = nullptr);

    // Everything the area draws; `others` beyond the first two are not drawn.
    void setState(Variant variant, const std::optional<AuthState::UserProfile>& current, const std::vector<Account>& others,
              bool settingsOpen, const QString& activeDisplayName);

    Variant variant() const { return variant_; }
    bool isSelected() const { return variant_ == Variant::profile && settingsOpen_; }
    const std::vector<AccountAvatar*>& otherAvatars() const { return others_; }
    MacAvatarView* currentAvatar() const { return current_; }
    QLabel* caption() const { return caption_; }
    int stackWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStack();
    void restyle();

    Variant variant_ = Variant::profile;
    bool settingsOpen_ = false;
    QWidget* disc_;
    MacAvatarView* current_;
    std::vector<AccountAvatar*> others_;
    QLabel* caption_;
};

} // namespace keldra
