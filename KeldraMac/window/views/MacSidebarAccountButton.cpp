/*
 * Builds the account area from child avatars over a caption, while the button itself paints just
 * the rings. setState is the entry for new data: it sets the names for assistive tools, grows or
 * shrinks the pool of other avatars, fills them, then restyles and lays out. The layout depends on
 * the pool size and the button's width, so resizeEvent repeats it. An appearance change restyles
 * the caption and repaints.
 */
#include "window/views/MacSidebarAccountButton.h"

#include "auth/views/AccountAvatar.h"
#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/MacShellColors.h"
#include "ui/ShortcutText.h"
#include "window/views/MacAvatarView.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>

namespace keldra {

namespace {

constexpr int accountPadding = 4;
constexpr int accountSpacing = 2;
constexpr int discInset = 2;

// A disc of the sidebar's colour that separates the current avatar from the ones behind it.
class AvatarDisc : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MacShellColors::chromeBackground().current());
        painter.drawEllipse(rect());
    }
};

} // namespace

// disc_ must stay declared before current_ in the class, because members are initialised in that
// order and the disc is the avatar's parent.
MacSidebarAccountButton::MacSidebarAccountButton(QWidget* parent)
    : QAbstractButton(parent)
    , disc_(new AvatarDisc(this))
    , current_(new MacAvatarView(currentSize, disc_))
    , caption_(new QLabel(QStringLiteral("Profile"), this))
{
    // A button, not the check box Qt would read a checkable one as; its parts are its face.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    disc_->setFixedSize(currentSize + 2 * discInset, currentSize + 2 * discInset);
    // Covers the avatar inside the disc too, so a press on either reaches the button.
    disc_->setAttribute(Qt::WA_TransparentForMouseEvents);
    current_->move(discInset, discInset);
    caption_->setObjectName(QStringLiteral("sidebar-profile-caption"));
    caption_->setFont(Fonts::system(9, QFont::Medium));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    restyle();
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        restyle();
        update();
    });
}

// Gives 40 with no others, 58 with one and 70 with two. It counts the avatars held, so others_
// must be resized before layoutStack runs.
int MacSidebarAccountButton::stackWidth() const
{
    return others_.empty() ? currentSize : 12 * int(others_.size()) + 46;
}

QSize MacSidebarAccountButton::sizeHint() const
{
    return {currentSize + 2 * discInset,
            accountPadding + currentSize + accountSpacing + caption_->sizeHint().height() + accountPadding};
}

void MacSidebarAccountButton::setState(Variant variant, const std::optional<AuthState::UserProfile>& current,
                                   const std::vector<Account>& others, bool settingsOpen, const QString& activeDisplayName)
{
    // Taken before the fields change, since isSelected is computed from variant_ and
    // settingsOpen_.
    const bool wasSelected = isSelected();
    variant_ = variant;
    settingsOpen_ = settingsOpen;
    const bool isSwitcher = variant == Variant::switcher;
    setObjectName(isSwitcher ? QStringLiteral("sidebar-account-switcher") : QStringLiteral("sidebar-profile"));
    setToolTip(isSwitcher ? QStringLiteral("Switch accounts, or open Settings")
                          : ShortcutText::hint(QStringLiteral("Profile and settings"), Qt::CTRL | Qt::Key_Comma));
    setAccessibleName(isSwitcher ? QStringLiteral("Switch Accounts") : QStringLiteral("Profile"));
    // Qt has no accessible value for a button: the switcher's description names the active account.
    setAccessibleDescription(isSwitcher ? activeDisplayName : QStringLiteral("Opens Settings"));
    if (isSelected() != wasSelected) {
        QAccessible::State changed;
        // Names the state that changed, not its new value, so it is true on deselection as well.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

    // Avatars are reused between calls: with two held and one account given, the last is deleted
    // and the first is refilled below.
    const std::size_t shown = std::min<std::size_t>(others.size(), maximumOthers);
    while (others_.size() > shown) {
        delete others_.back();
        others_.pop_back();
    }
    while (others_.size() < shown) {
        auto* avatar = new AccountAvatar(otherSize, this);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a parent that is already visible stays hidden until shown.
        avatar->show();
        others_.push_back(avatar);
    }
    for (std::size_t i = 0; i < shown; ++i) {
        others_[i]->setPicture(others[i].picture);
        others_[i]->setInitials(others[i].initials());
        // The name is set on each call, since a reused avatar may now stand for another account.
        others_[i]->setObjectName(QStringLiteral("sidebar-other-account-") + others[i].key);
        others_[i]->setOpacity(others[i].needsSignIn ? 0.5 : 1.0);
    }
    current_->setUser(current);
    current_->setActive(settingsOpen);
    // New avatars are created above the disc, so it is raised again to stay in front.
    disc_->raise();
    restyle();
    layoutStack();
    update();
}

void MacSidebarAccountButton::restyle()
{
    QPalette palette = caption_->palette();
    const Color color = settingsOpen_ ? MacShellColors::accent() : MacShellColors::faintForeground();
    palette.setColor(QPalette::WindowText, color.current());
    caption_->setPalette(palette);
    // The application's style sheet colours labels; this one follows the settings state. Setting a
    // sheet polishes the label again even when it is the same, and every section change comes here.
    const QString sheet = QStringLiteral("QLabel { color: %1; }").arg(color.current().name());
    if (caption_->styleSheet() != sheet)
        caption_->setStyleSheet(sheet);
}

void MacSidebarAccountButton::layoutStack()
{
    // At a width of 80 with two others, left is 5: the disc sits at x 3 and the others at 23 and
    // 35, each 3 below the top of the current avatar.
    const int left = (width() - stackWidth()) / 2;
    const int top = accountPadding;
    disc_->move(left - discInset, top - discInset);
    for (std::size_t i = 0; i < others_.size(); ++i)
        others_[i]->move(left + 12 * int(i + 1) + 6, top + (currentSize - otherSize) / 2);
    caption_->setGeometry(0, top + currentSize + accountSpacing, width(), caption_->sizeHint().height());
}

void MacSidebarAccountButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    layoutStack();
}

// The rings of the accounts behind the current one.
void MacSidebarAccountButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(MacShellColors::avatarRing().current(), 1));
    // Half a pixel outward puts the one-pixel pen just outside each avatar, which is painted after
    // its parent and would otherwise cover part of the ring.
    for (const AccountAvatar* avatar : others_)
        painter.drawEllipse(QRectF(avatar->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5));
}

} // namespace keldra
