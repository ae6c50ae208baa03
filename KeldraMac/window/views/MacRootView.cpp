/*
 * Shows one full-window screen at a time and swaps it when the launch or the sign-in state
 * changes. Those signals lead to refresh, which asks chooseScreen for the screen now due and
 * rebuilds the content only if it differs from the one shown. The availability of account settings
 * is written apart from the screens and is held back while the data-move screen is up.
 */
#include "window/views/MacRootView.h"

#include "app/Navigation.h"
#include "auth/AuthState.h"
#include "auth/views/MacLoginView.h"
#include "launch/DirectLaunch.h"
#include "launch/views/StorageTransitionView.h"
#include "ui/Appearance.h"
#include "ui/Fade.h"
#include "ui/Palette.h"
#include "ui/ScreenRegistry.h"
#include "window/views/MacLaunchLoadingView.h"
#include "window/views/MacMainView.h"

#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int fadeMilliseconds = 300;

} // namespace

MacRootView::MacRootView(const MacViewEnvironment& env, DirectLaunch& launch, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , authState_(env.authState)
    , launch_(launch)
{
    setObjectName(QStringLiteral("root-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    screen_ = chooseScreen();
    content_ = makeContent(screen_);
    layout->addWidget(content_);
    if (screen_ != Screen::storageTransition)
        syncAccountSettings();

    connect(&launch_, &DirectLaunch::stateChanged, this, [this] { refresh(false); });
    connect(&authState_, &AuthState::isLoadingChanged, this, [this] { refresh(true); });
    connect(&authState_, &AuthState::isAuthenticatedChanged, this, [this] {
        // A change during the data move is not written here; refresh writes it once that screen
        // goes.
        if (screen_ != Screen::storageTransition)
            syncAccountSettings();
        refresh(true);
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// The order is the priority: a data move hides the sign-in state, and isAuthenticated counts only
// once loading is over.
MacRootView::Screen MacRootView::chooseScreen() const
{
    if (launch_.showsTransition())
        return Screen::storageTransition;
    if (authState_.isLoading())
        return Screen::loading;
    return authState_.isAuthenticated() ? Screen::main : Screen::login;
}

// Leaving the data-move screen shows the group again, which writes the signed-in state once more.
void MacRootView::refresh(bool animated)
{
    const Screen next = chooseScreen();
    // Signals that leave the choice unchanged must stop here, since going on would delete the live
    // view and the state it holds.
    if (next == screen_)
        return;
    const bool leavingTransition = screen_ == Screen::storageTransition;
    screen_ = next;
    // Deleting the widget also takes it out of the layout and clears the QPointer.
    delete content_;
    content_ = makeContent(next);
    layout()->addWidget(content_);
    content_->show();
    if (leavingTransition)
        syncAccountSettings();
    if (animated && next != Screen::storageTransition)
        fadeIn(content_);
}

QWidget* MacRootView::makeContent(Screen screen)
{
    switch (screen) {
    case Screen::storageTransition:
        return new StorageTransitionView(launch_, this);
    case Screen::loading:
        return new MacLaunchLoadingView(this);
    case Screen::main:
        return new MacMainView(env_, this);
    case Screen::login:
        break;
    }
    return new MacLoginView(authState_, env_.navigation, ScreenRegistry::shared().settingsPageFactory(env_), this);
}

void MacRootView::fadeIn(QWidget* widget)
{
    // Puts the opacity at 0 with no duration first, so that the 300 ms fade starts from nothing.
    fade::to(widget, 0, 0);
    fade::to(widget, 1, fadeMilliseconds);
}

void MacRootView::syncAccountSettings()
{
    env_.navigation.setAccountSettingsAvailable(authState_.isAuthenticated());
}

void MacRootView::paintEvent(QPaintEvent*)
{
    // This fill shows through while the content fades in.
    QPainter(this).fillRect(rect(), Palette::windowBackground());
}

} // namespace keldra
