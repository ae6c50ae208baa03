/*
 * Lays out the sign-in column and drives it from AuthState for names and errors, Navigation for
 * the settings overlay, and the view's own flags for running actions. Button clicks start detached
 * coroutines that set a flag, await AuthState and clear the flag again; each flag change goes
 * through refresh(), which derives titles, visibility and enabled state afresh. The environment
 * picker keeps its choice in selectedEnvironment_ and saves it as soon as it is picked. The build
 * methods must run before the first refresh() or restyle(), since both touch the widgets they
 * create.
 */
#include "auth/views/MacLoginView.h"

#include "app/Navigation.h"
#include "auth/AuthState.h"
#include "auth/OAuthService.h"
#include "auth/views/AccountButtonLabel.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "settings/views/MacSettingsOverlay.h"
#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LaunchLogo.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/PlainButton.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace keldra {

namespace {

constexpr int logoWidth = 180;
// One fixed pixel ratio for the symbols of this screen, whatever display the window is on.
constexpr qreal symbolRatio = 2.0;

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Inside a button a label would take the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    Labels::setTextColor(*label, color);
    return label;
}

QLabel* symbolLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(name, size, color, symbolRatio));
    return label;
}

QLabel* logoLabel(QWidget* parent)
{
    auto* label = LaunchLogo::label(logoWidth, parent);
    label->setObjectName(QStringLiteral("login.logo"));
    return label;
}

} // namespace

MacLoginView::MacLoginView(AuthState& authState, Navigation& navigation, MacSettingsView::PageFactory settingsPages,
                           QWidget* parent)
    : QWidget(parent)
    , authState_(authState)
    , navigation_(navigation)
    , selectedEnvironment_(server_environment::current())
    , settingsPages_(std::move(settingsPages))
{
    setObjectName(QStringLiteral("login"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(32);
    column->addStretch(1);
    column->addWidget(logoLabel(this), 0, Qt::AlignHCenter);

    auto* welcome = textLabel(QStringLiteral("Welcome to Keldra"), Fonts::named(QStringLiteral("Charter-Bold"), 28),
                              Qt::white, this);
    welcome->setObjectName(QStringLiteral("login.welcome"));
    column->addWidget(welcome, 0, Qt::AlignHCenter);

    auto* tagline = textLabel(QStringLiteral("Your second brain for meetings, ideas, and tasks."),
                              Fonts::named(QStringLiteral("Charter-Roman"), 16), Color::white(0.7), this);
    tagline->setObjectName(QStringLiteral("login.tagline"));
    tagline->setAlignment(Qt::AlignHCenter);
    tagline->setWordWrap(true);
    column->addWidget(tagline);

    column->addWidget(buildAccountButtons(), 0, Qt::AlignHCenter);

    // Starts without text or a real colour: restyle() sets the colour and refresh() the text, both
    // at the end of the constructor.
    errorLabel_ = textLabel(QString(), Fonts::system(13), QColor(), this);
    errorLabel_->setObjectName(QStringLiteral("login.error"));
    errorLabel_->setAlignment(Qt::AlignHCenter);
    errorLabel_->setWordWrap(true);
    errorLabel_->setContentsMargins(40, 0, 40, 0);
    column->addWidget(errorLabel_);

    column->addWidget(buildDeveloperOptions(), 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* settings = textButton(QStringLiteral("login.settingsButton"), QStringLiteral("Settings…"),
                                Fonts::system(12), 0.4);
    connect(settings, &QAbstractButton::clicked, this, [this] { navigation_.openSettings(); });
    column->addWidget(settings, 0, Qt::AlignHCenter);

    // Both signals end in the same full refresh, so their order does not matter.
    for (auto signal : {&AuthState::rememberedFirstNameChanged, &AuthState::errorChanged})
        connect(&authState_, signal, this, &MacLoginView::refresh);
    connect(&navigation_, &Navigation::settingsSectionChanged, this, &MacLoginView::settingsSectionChanged);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacLoginView::restyle);

    restyle();
    refresh();
    // The settings may already be open when the screen is built. No change signal would follow
    // then, so the current section is applied by hand.
    settingsSectionChanged();
}

QWidget* MacLoginView::buildAccountButtons()
{
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("login.accountButtons"));
    auto* layout = new QVBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    mainButton_ = new PlainButton(buttons);
    mainButton_->setObjectName(QStringLiteral("login.mainButton"));
    // Whether this is a fresh login is decided at the click, not here: with a remembered first
    // name the button continues with that account, without one it starts anew.
    connect(mainButton_, &QAbstractButton::clicked, this,
            [this] { startSignIn(!authState_.rememberedFirstName().has_value()); });

    anotherAccountButton_ = new PlainButton(buttons);
    anotherAccountButton_->setObjectName(QStringLiteral("login.anotherAccountButton"));
    anotherAccountButton_->setContent(accountButtonLabel(QStringLiteral("Use Another Account"), false, false));
    connect(anotherAccountButton_, &QAbstractButton::clicked, this, [this] { startSignIn(true); });

    forgetButton_ = textButton(QStringLiteral("login.forgetButton"), QStringLiteral("Forget This Account"),
                               Fonts::system(13, QFont::Medium), 0.5);
    forgetButton_->setPadding(QMargins(0, 4, 0, 0));
    connect(forgetButton_, &QAbstractButton::clicked, this,
            [this] { detach([this] { return forgetAccount(); }, QStringLiteral("Auth")); });

    // An outside browser never says it was closed: the user ends a sign-in they gave up on here.
    cancelButton_ = textButton(QStringLiteral("login.cancelButton"), QStringLiteral("Cancel"), Fonts::system(13), 0.6);
    // This leaves isSigningIn_ alone. The button goes away when the awaited sign-in returns and
    // signIn() clears the flag.
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { authState_.oauthService().cancelSignIn(); });

    for (PlainButton* button : {mainButton_, anotherAccountButton_})
        layout->addWidget(button, 0, Qt::AlignHCenter);
    for (PlainButton* button : {forgetButton_, cancelButton_})
        layout->addWidget(button, 0, Qt::AlignHCenter);
    return buttons;
}

QWidget* MacLoginView::buildDeveloperOptions()
{
    developerOptions_ = new QWidget(this);
    developerOptions_->setObjectName(QStringLiteral("login.developerOptions"));
    auto* layout = new QVBoxLayout(developerOptions_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* toggle = new PlainButton(developerOptions_);
    toggle->setObjectName(QStringLiteral("login.developerOptionsToggle"));
    auto* toggleLabel = new QWidget;
    auto* toggleRow = new QHBoxLayout(toggleLabel);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(4);
    toggleRow->addWidget(
        textLabel(QStringLiteral("Developer options"), Fonts::system(12), Color::white(0.4), toggleLabel));
    developerChevron_ = new QLabel(toggleLabel);
    toggleRow->addWidget(developerChevron_);
    toggle->setContent(toggleLabel);
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // The flag flips first, because the two calls after it read the new value for the chevron
        // and for the direction of the fade.
        showDevSettings_ = !showDevSettings_;
        refreshDeveloperOptions();
        fadeEnvironmentMenu();
    });
    layout->addWidget(toggle, 0, Qt::AlignHCenter);

    environmentButton_ = new PlainButton(developerOptions_);
    environmentButton_->setObjectName(QStringLiteral("login.environmentButton"));
    auto* plate = new QFrame;
    plate->setObjectName(QStringLiteral("login.environmentPlate"));
    // The object name contains a dot, which a style sheet selector would read as the start of a
    // class name, hence the escape.
    plate->setStyleSheet(
        QStringLiteral("#login\\.environmentPlate { background: rgba(255, 255, 255, 10%); border-radius: 8px; }"));
    auto* plateRow = new QHBoxLayout(plate);
    plateRow->setContentsMargins(12, 6, 12, 6);
    plateRow->setSpacing(6);
    environmentLabel_ = textLabel(QString(), Fonts::system(13), Color::white(0.6), plate);
    environmentLabel_->setObjectName(QStringLiteral("login.environmentLabel"));
    plateRow->addWidget(environmentLabel_);
    plateRow->addWidget(symbolLabel(QStringLiteral("chevron.up.chevron.down"), 10, Color::white(0.6), plate));
    environmentButton_->setContent(plate);
    environmentMenu_ = new QMenu(this);
    environmentMenu_->setObjectName(QStringLiteral("login.environmentMenu"));
    for (const ServerEnvironment environment : {ServerEnvironment::localhost, ServerEnvironment::webDev,
                                                ServerEnvironment::alpha, ServerEnvironment::production}) {
        // A single & in a menu title marks a mnemonic, so it is doubled to show as itself.
        QString text = server_environment::label(environment);
        QAction* action = environmentMenu_->addAction(text.replace(u'&', QStringLiteral("&&")));
        // markSelectedEnvironment() compares this number with the selection to find the action to
        // tick.
        action->setData(int(environment));
        connect(action, &QAction::triggered, this, [this, environment] { chooseEnvironment(environment); });
    }
    connect(environmentButton_, &QAbstractButton::clicked, this, [this] {
        // Opens the menu at the button's lower left corner. popup() returns at once; the choice
        // arrives later through the action's triggered signal.
        environmentMenu_->popup(environmentButton_->mapToGlobal(QPoint(0, environmentButton_->height())));
    });
    // Hidden explicitly to match showDevSettings_, which starts as false; fadeEnvironmentMenu()
    // later asks isHidden() to tell a first unfolding from an interrupted fold.
    environmentButton_->setVisible(false);
    layout->addWidget(environmentButton_, 0, Qt::AlignHCenter);
    return developerOptions_;
}

PlainButton* MacLoginView::textButton(const QString& objectName, const QString& text, const QFont& font,
                                           qreal opacity)
{
    auto* button = new PlainButton(this);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setContent(textLabel(text, font, Color::white(opacity), nullptr));
    return button;
}

AccountButtonLabel* MacLoginView::accountButtonLabel(const QString& title, bool isPrimary, bool isBusy)
{
    return new AccountButtonLabel(title, isPrimary, isBusy);
}

void MacLoginView::startSignIn(bool freshLogin)
{
    detach([this, freshLogin] { return signIn(freshLogin); }, QStringLiteral("Auth"));
}

QCoro::Task<void> MacLoginView::signIn(bool freshLogin)
{
    // The code after the await touches members, so the wait goes through a Bound taken while the
    // view still exists.
    const Bound bound(this);
    // Disabled buttons already block a second click, but this method is public and can be called
    // directly. Nothing suspends between this test and setting the flag, so two calls on the same
    // thread cannot both pass.
    if (isSigningIn_ || isForgettingAccount_)
        co_return;
    setSigningIn(true);
    auto signingIn = bound(authState_.signIn(freshLogin));
    // The outcome is not read here. An error is kept in AuthState, and refresh() shows it on
    // errorChanged and again when the flag is cleared.
    co_await signingIn;
    setSigningIn(false);
}

QCoro::Task<void> MacLoginView::forgetAccount()
{
    const Bound bound(this);
    // Tests both flags, as signIn() does, so that forgetting cannot overlap a sign-in in either
    // order.
    if (isSigningIn_ || isForgettingAccount_)
        co_return;
    setForgettingAccount(true);
    auto forgetting = bound(authState_.forgetRememberedAccount());
    co_await forgetting;
    setForgettingAccount(false);
}

void MacLoginView::setSigningIn(bool value)
{
    isSigningIn_ = value;
    refresh();
}

void MacLoginView::setForgettingAccount(bool value)
{
    isForgettingAccount_ = value;
    refresh();
}

void MacLoginView::chooseEnvironment(ServerEnvironment environment)
{
    selectedEnvironment_ = environment;
    // Saved right away rather than at sign-in, so server_environment::current() can supply the
    // choice when the view reads it again after the settings close.
    server_environment::save(environment);
    refreshDeveloperOptions();
}

// Compares the wanted state with the overlay at hand. Moving from one section to another while the
// settings are open matches neither branch, so the overlay stays as it is.
void MacLoginView::settingsSectionChanged()
{
    const bool open = navigation_.settingsSection().has_value();
    if (open && !settingsOverlay_) {
        settingsOverlay_ = new MacSettingsOverlay(navigation_, false, settingsPages_, this);
        settingsOverlay_->present();
    } else if (!open && settingsOverlay_) {
        // The pointer is cleared before dismiss() runs, so a section opened from then on gets a
        // new overlay instead of finding the one that is closing.
        std::exchange(settingsOverlay_, nullptr)->dismiss();
        // An environment or alpha-builds change made in the settings shows at once.
        selectedEnvironment_ = server_environment::current();
        refresh();
    }
}

// Derives the screen from AuthState and the flags alone, so it can be called at any time after
// construction and any number of times.
void MacLoginView::refresh()
{
    const bool busy = isSigningIn_ || isForgettingAccount_;
    const QString title = authState_.signInButtonTitle();
    const auto* face = qobject_cast<AccountButtonLabel*>(mainButton_->content());
    // The face is replaced only when its title or busy state differs, so an unrelated refresh
    // leaves a running indicator alone. On the first call the content is not yet an
    // AccountButtonLabel, which makes face null and builds one.
    if (!face || face->title() != title || face->isBusy() != isSigningIn_)
        mainButton_->setContent(accountButtonLabel(title, true, isSigningIn_));
    mainButton_->setAccessibleName(title);

    forgetButton_->setVisible(authState_.rememberedFirstName().has_value());
    // The cancel button is left out, because it has to stay usable while a sign-in runs.
    for (PlainButton* button : {mainButton_, anotherAccountButton_, forgetButton_})
        button->setEnabled(!busy);
    // Tied to the sign-in flag and not to busy: forgetting an account disables the other buttons
    // but offers no cancel.
    cancelButton_->setVisible(isSigningIn_);

    errorLabel_->setText(authState_.errorText());
    errorLabel_->setVisible(authState_.error().has_value());
    refreshDeveloperOptions();
}

void MacLoginView::refreshDeveloperOptions()
{
    // With alpha updates off the whole block is hidden, yet the chosen environment and the
    // unfolded state are kept for when it returns.
    developerOptions_->setVisible(Defaults::shared().boolValue(QLatin1String(alphaUpdatesKey)));
    developerChevron_->setPixmap(Symbols::pixmap(
        showDevSettings_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 10, Color::white(0.4), symbolRatio));
    environmentLabel_->setText(server_environment::label(selectedEnvironment_));
    markSelectedEnvironment();
}

// The menu unfolds and folds away with the toggle's ease-in-out.
void MacLoginView::fadeEnvironmentMenu()
{
    if (showDevSettings_) {
        // A hidden button is first set to opacity 0 without animation, or it would flash up fully
        // before fading in. If the toggle is clicked while the button is still folding away, it is
        // not hidden and this step is skipped.
        if (environmentButton_->isHidden())
            fade::to(environmentButton_, 0, 0);
        environmentButton_->setVisible(true);
        fade::to(environmentButton_, 1, motion::standard);
        return;
    }
    fade::to(environmentButton_, 0, motion::standard, [this] {
        // The user may have unfolded the menu again before this fade ended, so the flag is read
        // once more before hiding.
        if (!showDevSettings_)
            environmentButton_->setVisible(false);
    });
}

void MacLoginView::markSelectedEnvironment()
{
    const QIcon checkmark = Symbols::icon(QStringLiteral("checkmark"), 16, SystemColors::label().current());
    // Each action gets an icon or an empty one, which also removes the tick from the previous
    // choice.
    for (QAction* action : environmentMenu_->actions())
        action->setIcon(action->data().toInt() == int(selectedEnvironment_) ? checkmark : QIcon());
}

// Renews just the colours that were resolved earlier and stored, those of the error text and the
// tick. The background is looked up on each paint, so update() is enough for it.
void MacLoginView::restyle()
{
    Labels::setTextColor(*errorLabel_, SystemColors::red().withOpacity(0.8).current());
    markSelectedEnvironment();
    update();
}

void MacLoginView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::loginGreen());
}

void MacLoginView::showEvent(QShowEvent* event)
{
    // The alpha-builds switch is read whenever the screen is laid out anew.
    refreshDeveloperOptions();
    QWidget::showEvent(event);
}

} // namespace keldra
