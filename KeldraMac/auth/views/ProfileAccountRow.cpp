/*
 * Draws one account as a clickable row and tells assistive technology about it. The page hands
 * over a whole State; setState stores it, render copies it into the child widgets, and restyle
 * then applies the colours, which it also does alone when the appearance changes. Visibility of
 * the sign-out button and the dimming stay out of render, because both move over time and need to
 * know what was there before. Clicks leave as signals, and the row does not change its own state
 * in answer to them.
 */
#include "auth/views/ProfileAccountRow.h"

#include "auth/views/AccountAvatar.h"
#include "ui/Labels.h"
#include "ui/ProgressSpinner.h"
#include "auth/views/LinkButton.h"
#include "auth/views/ServerBadge.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/ScrollAwareAccessible.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"
#include "ui/Unfold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal dimmedOpacity = 0.5;

// One button that keeps its controls inside it (the sign-out and tool sign-in buttons), selected
// while its account is in front; pressing it does what a click does.
class RowAccessible : public ScrollAwareAccessible {
public:
    explicit RowAccessible(ProfileAccountRow* row) : ScrollAwareAccessible(row, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = ScrollAwareAccessible::state();
        state.selectable = true;
        // Read from the row at the time of asking, so there is no second copy of the selection to
        // keep up to date.
        state.selected = row()->state().isActive;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            emit row()->selected();
    }

private:
    ProfileAccountRow* row() const { return static_cast<ProfileAccountRow*>(widget()); }
};

// Qt offers every object to the installed factories; null for anything but an account row lets the
// others answer for it.
QAccessibleInterface* rowFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<ProfileAccountRow*>(object))
        return new RowAccessible(row);
    return nullptr;
}

} // namespace

// Dims the row by covering it with the list's own background, half transparent: over that solid
// colour this looks exactly like drawing the row at half opacity, without a graphics effect, which
// would be nested in the settings panel's fade and drawn in the wrong place.
class ProfileAccountRow::Veil : public QWidget {
public:
    explicit Veil(QWidget* parent) : QWidget(parent)
    {
        // The veil lies over the whole row, buttons included, so without this it would swallow
        // their clicks while the row is dimmed.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // There only while it dims.
        hide();
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity)
    {
        opacity_ = opacity;
        setVisible(opacity_ < 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor cover = Palette::windowBackground();
        // The cover's strength is the reverse of the row's opacity: a row at 0.5 gets a
        // half-opaque cover, one at 0.75 a cover of 0.25.
        cover.setAlphaF(float(1 - opacity_));
        QPainter(this).fillRect(rect(), cover);
    }

private:
    qreal opacity_ = 1;
};

ProfileAccountRow::ProfileAccountRow(QWidget* parent)
    : QWidget(parent)
    , signOut_(new QPushButton(this))
    , avatar_(new AccountAvatar(36, this))
    , name_(Labels::plainText(QStringLiteral("settings-accounts-name"), Fonts::system(14, QFont::DemiBold), this))
    , email_(Labels::plainText(QStringLiteral("settings-accounts-email"), Fonts::system(12), this))
    , badge_(new ServerBadge(this))
    , signInAgain_(Labels::plainText(QStringLiteral("settings-accounts-sign-in-again"), Fonts::system(11, QFont::Medium), this))
    , toolProgress_(new ProgressSpinner(SystemColors::secondaryLabel().current(), this, 12))
    , toolSignIn_(new LinkButton(QStringLiteral("Sign in the command line tool"), 11, this))
    , active_(new QLabel(this))
    , veil_(new Veil(this))
{
    // The static initialiser runs with the first row built, so the factory is installed once
    // however many rows follow.
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(rowFactory);
        return true;
    }();
    setObjectName(QStringLiteral("settings-accounts-row"));
    setCursor(Qt::PointingHandCursor);

    signOut_->setObjectName(QStringLiteral("settings-accounts-sign-out"));
    signOut_->setFlat(true);
    signOut_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"));
    signOut_->setIconSize(QSize(16, 16));
    // Shown in edit mode only.
    signOut_->hide();
    badge_->setObjectName(QStringLiteral("settings-accounts-server-badge"));
    signInAgain_->setText(QStringLiteral("Sign in again"));
    toolProgress_->setObjectName(QStringLiteral("settings-cli-sign-in-progress"));
    toolSignIn_->setObjectName(QStringLiteral("settings-cli-sign-in"));
    toolSignIn_->setToolTip(QStringLiteral("The command line tool (keldra) is not signed in to this account, so "
                                           "packets cannot be pushed as it"));
    active_->setObjectName(QStringLiteral("settings-accounts-active"));
    active_->setAccessibleName(QStringLiteral("Active"));

    auto* details = new QHBoxLayout;
    details->setSpacing(8);
    details->addWidget(badge_);
    details->addWidget(signInAgain_);
    details->addWidget(toolProgress_);
    details->addWidget(toolSignIn_);
    details->addStretch();

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name_);
    text->addWidget(email_);
    text->addLayout(details);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(signOut_);
    layout->addWidget(avatar_);
    // The stretch gives the spare width to the text, which keeps the active mark at the right
    // edge.
    layout->addLayout(text, 1);
    layout->addWidget(active_);

    // Both buttons pass their clicks on as signals of the row. They take the mouse press
    // themselves, so using them does not select the account as well.
    connect(signOut_, &QPushButton::clicked, this, &ProfileAccountRow::signOutRequested);
    connect(toolSignIn_, &QPushButton::clicked, this, &ProfileAccountRow::toolSignInRequested);
    connect(&Appearance::shared(), &Appearance::changed, this, &ProfileAccountRow::restyle);
    render();
}

// Edit mode has to be compared with the old state, so it is read before the new one replaces it.
// The sign-out button unfolds only on a real change; setting a state with the same mode leaves it
// alone, while the dimming is worked out again each time.
void ProfileAccountRow::setState(const State& state, int milliseconds)
{
    const bool wasEditing = state_.isEditing;
    state_ = state;
    render();
    if (state_.isEditing != wasEditing) {
        if (state_.isEditing)
            unfold::open(signOut_, milliseconds, Qt::Horizontal);
        else
            unfold::close(signOut_, milliseconds, {}, Qt::Horizontal);
    }
    dim(milliseconds);
}

void ProfileAccountRow::dim(int milliseconds)
{
    // Over everything, the sign-out button's stand-in too.
    veil_->raise();
    // The conditional covers the whole "or" chain: a blocked, inactive row outside edit mode goes
    // to 0.5, and the same row returns to 1 once editing starts.
    const qreal target = state_.isEditing || state_.isActive || !state_.isBlocked ? 1.0 : dimmedOpacity;
    // Compared with the target, not the present opacity, so a repeated state in mid-animation does
    // not start the movement over.
    if (target == dimTarget_)
        return;
    dimTarget_ = target;
    // Starts from the opacity shown now, so turning back halfway, say at 0.7, continues from there
    // without a jump.
    motion::animate(veil_, "dim", milliseconds, Easing::easeInOut(),
                    [veil = veil_, from = veil_->opacity(), target](qreal progress) {
                        veil->setOpacity(motion::between(from, target, progress));
                    });
}

void ProfileAccountRow::render()
{
    const Account& account = state_.account;
    const QString name = account.displayName();
    setToolTip(state_.isActive ? QStringLiteral("The account in front") : QStringLiteral("Switch to ") + name);
    setAccessibleName(name);
    if (QAccessible::isActive()) {
        // The event names which flag to look at, not its value; the value comes from
        // RowAccessible::state, so state_ must already hold the new state here.
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

    signOut_->setToolTip(QStringLiteral("Sign out of ") + name);
    signOut_->setAccessibleName(QStringLiteral("Sign out of ") + name);

    avatar_->setInitials(account.initials());
    // The account's own picture wins; the user's picture stands in only on the active row, and any
    // other row without a picture passes none.
    avatar_->setPicture(account.picture ? account.picture : state_.isActive ? state_.userPicture : std::nullopt);
    avatar_->setOpacity(account.needsSignIn ? dimmedOpacity : 1.0);

    name_->setText(name);
    email_->setText(account.email.value_or(QString()));
    // Hidden when there is no address, and when the name line already shows the same text.
    email_->setVisible(account.email && *account.email != name);
    const std::optional<QString> serverLabel = account.serverLabel();
    badge_->setText(serverLabel.value_or(QString()));
    badge_->setVisible(serverLabel.has_value());
    signInAgain_->setVisible(account.needsSignIn);
    // Both depend on one enum value, so the spinner and the link are never shown together, and
    // none hides both.
    toolProgress_->setVisible(state_.toolSignIn == ToolSignIn::running);
    toolSignIn_->setVisible(state_.toolSignIn == ToolSignIn::offered);
    active_->setVisible(state_.isActive);
    restyle();
}

qreal ProfileAccountRow::opacity() const
{
    return veil_->opacity();
}

void ProfileAccountRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The veil is in no layout, so it has to be given the row's size by hand.
    veil_->setGeometry(rect());
}

// The icon and the check mark are made with the current colours, so a change of appearance means
// making them again, not just repainting.
void ProfileAccountRow::restyle()
{
    const qreal ratio = devicePixelRatioF();
    signOut_->setIcon(Symbols::icon(QStringLiteral("minus.circle.fill"), 16, SystemColors::red().current()));
    active_->setPixmap(
        Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 18, SystemColors::accent().current(), ratio));
    Labels::setTextColor(*name_, Palette::primaryText());
    Labels::setTextColor(*email_, Palette::secondaryText());
    Labels::setTextColor(*signInAgain_, SystemColors::orange().current());
    toolProgress_->setTint(Palette::secondaryText());
}

void ProfileAccountRow::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the flag, so a right press during a left one cancels the
    // click. The base handler is not called because it would ignore the event, and the release
    // might then not come to this row.
    pressed_ = event->button() == Qt::LeftButton;
}

void ProfileAccountRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both halves on the row: dragging off before letting go selects nothing.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked)
        emit selected();
}

} // namespace keldra
