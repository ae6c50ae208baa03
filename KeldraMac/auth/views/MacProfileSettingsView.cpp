/*
 * Shows the accounts with the actions on them, and the success patterns of the account in front.
 * Signals from the sign-in state, CLISignIns and the services that report active work lead to
 * render(), which reads the current state afresh, reuses account rows by key and reloads the
 * patterns when the front account differs. Destructive actions first pass through an alert, whose
 * callback starts a detached task. Such a task can outlast the page, so it carries its own handles
 * to the sign-in state and navigation and touches the view through whileOwned().
 */
#include "auth/views/MacProfileSettingsView.h"

#include "app/AppModel.h"
#include "app/Navigation.h"
#include "auth/AuthState.h"
#include "auth/LocalWork.h"
#include "auth/views/AddAccountControl.h"
#include "auth/views/AlertDialog.h"
#include "auth/views/CardButton.h"
#include "auth/views/LinkButton.h"
#include "auth/views/ProfileAccountList.h"
#include "auth/views/ProfileAccountRow.h"
#include "core/PlatformWords.h"
#include "ui/LayoutItems.h"
#include "ui/MacSettingsPage.h"
#include "ui/Labels.h"
#include "codebase/CLISignIns.h"
#include "codebase/ManagedCodebaseService.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "notebooks/SandcellService.h"
#include "profile/SuccessPatternsService.h"
#include "profile/SuccessPatternsViewModel.h"
#include "profile/views/SuccessPatternsSection.h"
#include "ui/Appearance.h"
#include "ui/FittingLabel.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"
#include "ui/Unfold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr char tag[] = "Profile";

QLabel* namedLabel(const QString& objectName, const QFont& font, QWidget* parent)
{
    auto* label = Labels::plainText(objectName, font, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Members are initialised in the order of their declaration, so toolStatus_ has to be declared
// before toolMessage_ and toolCancel_, which take it as their parent.
MacProfileSettingsView::MacProfileSettingsView(Navigation& navigation, AuthState& authState,
                                               std::shared_ptr<APIClient> client, QWidget* parent)
    : QWidget(parent)
    , navigation_(&navigation)
    , authState_(&authState)
    , client_(std::move(client))
    , patterns_(new SuccessPatternsViewModel(this))
    , accountsHeader_(
          namedLabel(QStringLiteral("settings-accounts-header"), Fonts::named(QStringLiteral("Charter-Bold"), 15), this))
    , edit_(new LinkButton(QStringLiteral("Edit"), 13, this))
    , list_(new ProfileAccountList(this))
    , blockReason_(namedLabel(QStringLiteral("settings-accounts-block-reason"), Fonts::system(12), this))
    , toolStatus_(new QWidget(this))
    , toolMessage_(new FittingLabel(QStringLiteral("settings-cli-message"), Fonts::system(12), toolStatus_))
    , toolCancel_(new LinkButton(QStringLiteral("Cancel"), 12, toolStatus_))
    , error_(namedLabel(QStringLiteral("settings-accounts-error"), Fonts::system(12), this))
    , signOutAll_(new CardButton(QStringLiteral("rectangle.portrait.and.arrow.right"),
                                 QStringLiteral("Sign Out All Accounts"), SystemColors::red(), this))
    , add_(new AddAccountControl(this))
    , delete_(new CardButton(QStringLiteral("trash"), QStringLiteral("Delete Account"),
                             SystemColors::red().withOpacity(0.8), this))
{
    setObjectName(QStringLiteral("settings-profile"));
    accountsHeader_->setText(QStringLiteral("Accounts"));
    edit_->setObjectName(QStringLiteral("settings-accounts-edit"));
    toolCancel_->setObjectName(QStringLiteral("settings-cli-sign-in-cancel"));
    signOutAll_->setObjectName(QStringLiteral("settings-accounts-sign-out-all"));
    delete_->setObjectName(QStringLiteral("settings-accounts-delete"));

    auto* header = new QHBoxLayout;
    header->addWidget(accountsHeader_);
    header->addStretch();
    header->addWidget(edit_);

    // The message takes the width its words need, up to all there is; "Cancel" follows it.
    auto* toolRow = new QHBoxLayout(toolStatus_);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(8);
    toolRow->addWidget(toolMessage_, 1);
    toolRow->addWidget(toolCancel_);
    toolRow->addStretch(0);

    auto* accounts = new QVBoxLayout;
    accounts->setSpacing(8);
    accounts->addLayout(header);
    accounts->addWidget(list_);
    accounts->addWidget(blockReason_);
    accounts->addWidget(toolStatus_);
    accounts->addWidget(error_);
    accounts->addWidget(signOutAll_);
    accounts->addWidget(add_);

    auto* section = new SuccessPatternsSection(
        *patterns_,
        [navigation = navigation_](const QString& threadId) {
            if (!navigation)
                return;
            // The settings are closed before the thread is opened, so that they do not stay over
            // the screen navigated to.
            navigation->setSettingsSection(std::nullopt);
            navigation->navigate(Screen::threadDetail(threadId));
        },
        this);

    // Created without a parent; it is handed to the MacSettingsPage below, which frames it.
    auto* body = new QWidget;
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->addLayout(accounts);
    page->addWidget(section);
    page->addWidget(delete_);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new MacSettingsPage(QStringLiteral("Profile"), body, this));

    connect(edit_, &QPushButton::clicked, this, [this] { setEditing(!isEditing_, motion::standard); });
    connect(toolCancel_, &QPushButton::clicked, this, &MacProfileSettingsView::cancelToolSignIn);
    connect(signOutAll_, &QAbstractButton::clicked, this, &MacProfileSettingsView::presentSignOutAll);
    connect(add_, &AddAccountControl::addRequested, this, &MacProfileSettingsView::addAccount);
    connect(delete_, &QAbstractButton::clicked, this, &MacProfileSettingsView::presentDeleteConfirmation);

    // Whatever changed, the slot is the same: render() takes no details from the signal and reads
    // everything again.
    for (auto signal : {&AuthState::accountListChanged, &AuthState::currentUserChanged, &AuthState::errorChanged})
        connect(&authState, signal, this, &MacProfileSettingsView::render);
    connect(&authState, &AuthState::isAuthenticatedChanged, this, &MacProfileSettingsView::render);
    CLISignIns& signIns = CLISignIns::shared();
    for (auto signal : {&CLISignIns::accountsChanged, &CLISignIns::signingInChanged, &CLISignIns::messageChanged})
        connect(&signIns, signal, this, &MacProfileSettingsView::render);
    // Work starting or ending elsewhere also renders the page, so the reason that blocks switching
    // accounts is asked for anew.
    connect(&LocalWork::shared(), &LocalWork::activeChanged, this, &MacProfileSettingsView::render);
    connect(&ManagedCodebaseService::shared(), &ManagedCodebaseService::hasActiveDesignsChanged, this,
            &MacProfileSettingsView::render);
    connect(&SandcellService::shared(), &SandcellService::hasActiveWorkChanged, this, &MacProfileSettingsView::render);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacProfileSettingsView::restyle);
    // The page starts outside editing, where add_ has this place. setEditing() swaps the two only
    // when the mode changes, so the first state is set by hand.
    signOutAll_->hide();
    restyle();
    render();
}

MacProfileSettingsView::~MacProfileSettingsView() = default;

bool MacProfileSettingsView::isActive(const Account& account) const
{
    // A matching key alone is not enough: without an authenticated session no account counts as
    // active, even if the list still names one.
    return authState_ && authState_->isAuthenticated() && authState_->accountList().activeKey == account.key;
}

void MacProfileSettingsView::setEditing(bool editing, int milliseconds)
{
    const bool changed = editing != isEditing_;
    isEditing_ = editing;
    // The rows are rendered in the new mode before the controls below start to move. When the mode
    // stays the same, the rows are updated with a duration of 0 and nothing unfolds.
    renderOver(changed ? milliseconds : 0);
    if (!changed)
        return;
    // The control under the list gives way to the other one.
    unfold::close(editing ? static_cast<QWidget*>(add_) : signOutAll_, milliseconds);
    unfold::open(editing ? static_cast<QWidget*>(signOutAll_) : add_, milliseconds);
}

void MacProfileSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, for example after its window was hidden. The loading below
    // belongs to the first time.
    if (appeared_)
        return;
    // Has to be set before the reload, which returns at once while it is false. That is also why
    // the render() in the constructor loads no patterns.
    appeared_ = true;
    patternsKey_.reset();
    reloadPatternsIfFrontChanged();
    // The result is not awaited here; it reaches the page through the CLISignIns signals connected
    // in the constructor.
    detach([]() -> QCoro::Task<void> { co_await CLISignIns::shared().refresh(); }, QLatin1String(tag));
}

void MacProfileSettingsView::render()
{
    renderOver(0);
}

// The one place that writes state into the widgets. The duration is passed on to the rows;
// everything else changes at once.
void MacProfileSettingsView::renderOver(int milliseconds)
{
    if (!authState_)
        return;
    // Asked for once and used for the rows, the message and the add button alike, so the three
    // cannot disagree within one pass.
    const std::optional<QString> blockReason = AppModel::accountSwitchBlockReason();
    const CLISignIns& signIns = CLISignIns::shared();
    edit_->setText(isEditing_ ? QStringLiteral("Done") : QStringLiteral("Edit"));
    renderRows(blockReason, milliseconds);
    blockReason_->setText(blockReason.value_or(QString()));
    blockReason_->setVisible(blockReason.has_value());
    toolMessage_->setText(signIns.message().value_or(QString()));
    toolStatus_->setVisible(signIns.message().has_value());
    toolCancel_->setVisible(signIns.signingIn().has_value());
    error_->setText(authState_->error().value_or(QString()));
    error_->setVisible(authState_->error().has_value());
    add_->setOffersEnvironments(Defaults::shared().boolValue(QStringLiteral("keldra_update_alpha")));
    add_->setAdding(isAdding_);
    // Adding an account is held back for the same reason as switching to one, and also while an
    // earlier addition runs.
    add_->setEnabled(!isAdding_ && !blockReason);
    delete_->setBusy(isDeletingAccount_);
    delete_->setEnabled(!isDeletingAccount_);
    // A changed account list arrives here through render(), so this call is what notices a new
    // account in front. It returns early when the front is the same.
    reloadPatternsIfFrontChanged();
}

// Matches rows to accounts by key. Rows still wanted move from rows_ to kept, so what remains in
// rows_ afterwards has lost its account. With rows for A and B and accounts B and C, B's row is
// reused, C gets a new one and A's is discarded.
void MacProfileSettingsView::renderRows(const std::optional<QString>& blockReason, int milliseconds)
{
    const CLISignIns& signIns = CLISignIns::shared();
    const auto& user = authState_->currentUser();
    std::map<QString, ProfileAccountRow*> kept;
    std::vector<QWidget*> ordered;
    for (const Account& account : authState_->accountList().accounts) {
        // The first account with a key wins. Without this test a repeated key would find no row
        // left in rows_, create a second one and lose it, since emplace() does not replace an
        // entry.
        if (kept.contains(account.key))
            continue;
        ProfileAccountRow* row = nullptr;
        if (const auto found = rows_.find(account.key); found != rows_.end()) {
            row = found->second;
            rows_.erase(found);
        } else {
            row = new ProfileAccountRow(list_);
            // The handlers ask the row for its account at the time of the click. A row is reused
            // across renders, so an account captured here could be out of date.
            connect(row, &ProfileAccountRow::selected, this, [this, row] { selectAccount(row->state().account); });
            connect(row, &ProfileAccountRow::signOutRequested, this,
                    [this, row] { presentSignOut(row->state().account); });
            connect(row, &ProfileAccountRow::toolSignInRequested, this,
                    [row] { CLISignIns::shared().signIn(row->state().account); });
        }
        // Accounts read from a tool that has since gone would offer a sign-in that does nothing.
        ProfileAccountRow::ToolSignIn tool = ProfileAccountRow::ToolSignIn::none;
        // An offer needs a list that has been read: while accounts() is unset no row gets one, nor
        // does an account that itself needs to sign in. If the list holds A, and the page shows A
        // and B, B gets the offer, or the running state while signingIn() equals B's key.
        if (signIns.cli().isAvailable() && signIns.accounts() && !signIns.accounts()->contains(account.key)
            && !account.needsSignIn)
            tool = signIns.signingIn() == account.key ? ProfileAccountRow::ToolSignIn::running
                                                      : ProfileAccountRow::ToolSignIn::offered;
        row->setState({.account = account,
                       .isActive = isActive(account),
                       .isEditing = isEditing_,
                       .isBlocked = blockReason.has_value(),
                       .userPicture = user ? user->picture : std::nullopt,
                       .toolSignIn = tool},
                      milliseconds);
        kept.emplace(account.key, row);
        ordered.push_back(row);
    }
    // A row may be gone while its own click is still being handled.
    for (const auto& [key, row] : rows_) {
        discardWidget(row);
    }
    // Done after the loop above, which still needs the leftovers in the old map.
    rows_ = std::move(kept);
    list_->setRows(ordered);
    list_->setVisible(!ordered.empty());
}

// Covers just the labels the page owns. The link and card buttons listen for the appearance change
// themselves.
void MacProfileSettingsView::restyle()
{
    Labels::setTextColor(*accountsHeader_, Palette::primaryText());
    Labels::setTextColor(*blockReason_, Palette::secondaryText());
    Labels::setTextColor(*toolMessage_, Palette::secondaryText());
    Labels::setTextColor(*error_, SystemColors::red().current());
}

// Runs when the page appears and again whenever another account comes to the front.
void MacProfileSettingsView::reloadPatternsIfFrontChanged()
{
    if (!appeared_ || !authState_)
        return;
    const std::optional<QString> front = authState_->accountList().activeKey;
    // An unset patternsKey_ means nothing was requested yet. Having no front account is stored as
    // a key of its own, so that state is also handled once and not on each render.
    if (patternsKey_ && *patternsKey_ == front.value_or(QString()))
        return;
    // Noted before the loading starts, because render() can call this again while the load is
    // still running and would otherwise start another.
    patternsKey_ = front.value_or(QString());
    if (!client_)
        return;
    patterns_->setClient(std::make_shared<SuccessPatternsService>(client_));
    // The load is tied to patterns_ and not to this view, since the model is the object it works
    // on.
    detach(
        patterns_,
        [model = patterns_](Bound bound) -> QCoro::Task<void> {
            auto loading = model->load();
            co_await bound(std::move(loading));
        },
        QLatin1String(tag));
}

void MacProfileSettingsView::selectAccount(const Account& account)
{
    // Tests the conditions again at the click instead of relying on what the row shows, as the
    // block reason may have changed since the last render.
    if (isEditing_ || isActive(account) || AppModel::accountSwitchBlockReason())
        return;
    // Takes copies of the key and of the handle to the sign-in state but not of the view, so the
    // switch does not depend on the page staying open.
    detach(
        [auth = authState_, key = account.key]() -> QCoro::Task<void> {
            if (auth)
                co_await auth->switchAccount(key);
        },
        QLatin1String(tag));
}

void MacProfileSettingsView::addAccount(std::optional<ServerEnvironment> environment)
{
    if (isAdding_ || !authState_)
        return;
    // Set and rendered before the task starts, so the button is disabled and a second request is
    // turned away by the test above.
    isAdding_ = true;
    render();
    // Stays unset when no environment was picked, which leaves the sign-in with the configured
    // server.
    std::optional<QUrl> server;
    if (environment)
        server = server_environment::baseURL(*environment);
    // The sign-in clears the last sign-in error as it starts.
    detach(
        [view = this, owned = Bound(this), auth = authState_, server]() -> QCoro::Task<void> {
            const bool signedIn = auth ? co_await auth->signIn(true, server) : false;
            // The sign-in state is tested again because it may have gone during the await. After a
            // successful sign-in the new account is the one in front, and it is passed on to
            // CLISignIns too.
            if (signedIn && auth) {
                if (const std::optional<Account> front = auth->accountList().activeAccount())
                    CLISignIns::shared().signIn(*front);
            }
            // Runs after a refused sign-in as well as a successful one, so the add button becomes
            // usable again. It uses the plain view pointer, hence the ownership check around it.
            std::function<QCoro::Task<void>(Bound)> finishing = [view](Bound) -> QCoro::Task<void> {
                view->isAdding_ = false;
                view->render();
                co_return;
            };
            co_await whileOwned(owned, std::move(finishing));
        },
        QLatin1String(tag));
}

void MacProfileSettingsView::cancelToolSignIn()
{
    CLISignIns& signIns = CLISignIns::shared();
    // The task is stopped before its state is cleared. With the message gone the next render hides
    // the whole status row, this button included.
    signIns.cancelTask();
    signIns.setSigningIn(std::nullopt);
    signIns.setMessage(std::nullopt);
}

void MacProfileSettingsView::presentSignOut(const Account& account)
{
    // Keeps a copy of the account until the alert is answered, because the row that asked may be
    // updated or removed meanwhile. AlertDialog runs the action before the dismissal, so
    // signOutConfirmed() still finds the copy that onDismiss clears.
    signingOut_ = account;
    dialog_ = AlertDialog::open(
        this, {.objectName = QStringLiteral("settings-accounts-sign-out-alert"),
               .title = QStringLiteral("Sign out of ") + account.displayName() + u'?',
               .message = PlatformWords::local(QStringLiteral("Its data on this Mac is removed. Your other accounts stay signed in.")),
               .action = QStringLiteral("Sign Out"),
               .onAction = [this] { signOutConfirmed(); },
               .onDismiss = [this] { signingOut_.reset(); }});
}

void MacProfileSettingsView::signOutConfirmed()
{
    if (!signingOut_ || !authState_)
        return;
    const Account account = *signingOut_;
    signingOut_.reset();
    detach(
        [auth = authState_, navigation = navigation_, account]() -> QCoro::Task<void> {
            if (!auth)
                co_return;
            // Counted before the sign-out, which shortens the list. With one account the last one
            // is leaving and the settings close; with two or more they stay open for the rest.
            const std::size_t before = auth->accountList().accounts.size();
            co_await auth->signOut(account);
            if (before == 1 && navigation)
                navigation->setSettingsSection(std::nullopt);
        },
        QLatin1String(tag));
}

// No account needs to be remembered here, so the dismissal has nothing to clear.
void MacProfileSettingsView::presentSignOutAll()
{
    dialog_ = AlertDialog::open(this, {.objectName = QStringLiteral("settings-accounts-sign-out-all-alert"),
                                       .title = QStringLiteral("Sign out of all accounts?"),
                                       .message = PlatformWords::local(QStringLiteral("Their data on this Mac is removed.")),
                                       .action = QStringLiteral("Sign Out All Accounts"),
                                       .onAction = [this] { signOutAllConfirmed(); },
                                       .onDismiss = {}});
}

void MacProfileSettingsView::signOutAllConfirmed()
{
    detach(
        [view = this, owned = Bound(this), auth = authState_, navigation = navigation_]() -> QCoro::Task<void> {
            if (auth)
                co_await auth->signOutAll();
            // Leaving the editing mode concerns the view and is skipped once it is gone. Closing
            // the settings goes through the captured navigation and happens either way.
            std::function<QCoro::Task<void>(Bound)> leaving = [view](Bound) -> QCoro::Task<void> {
                view->setEditing(false);
                co_return;
            };
            co_await whileOwned(owned, std::move(leaving));
            if (navigation)
                navigation->setSettingsSection(std::nullopt);
        },
        QLatin1String(tag));
}

// The first of two questions. Continuing deletes nothing yet; it opens the final alert, and since
// actions run after their alert has closed, the two are not stacked.
void MacProfileSettingsView::presentDeleteConfirmation()
{
    dialog_ = AlertDialog::open(
        this, {.objectName = QStringLiteral("settings-accounts-delete-alert"),
               .title = QStringLiteral("Delete Account"),
               .message = QStringLiteral(
                   "This will permanently delete all your data including conversations, tasks, memories, and settings."),
               .action = QStringLiteral("Continue"),
               .onAction = [this] { presentDeleteFinalConfirmation(); },
               .onDismiss = {}});
}

// Confirming this second alert is what starts the deletion.
void MacProfileSettingsView::presentDeleteFinalConfirmation()
{
    dialog_ = AlertDialog::open(
        this,
        {.objectName = QStringLiteral("settings-accounts-delete-final-alert"),
         .title = QStringLiteral("Are You Sure?"),
         .message = QStringLiteral(
             "This action cannot be undone. Your account and all associated data will be permanently deleted."),
         .action = QStringLiteral("Delete My Account"),
         .onAction = [this] { deleteAccountConfirmed(); },
         .onDismiss = {}});
}

void MacProfileSettingsView::deleteAccountConfirmed()
{
    isDeletingAccount_ = true;
    render();
    if (!client_ || !authState_) {
        // Without a client or sign-in state no task will run to clear the flag, so it is cleared
        // here and the button stops showing progress.
        isDeletingAccount_ = false;
        render();
        return;
    }
    detach(
        [view = this, owned = Bound(this), auth = authState_, navigation = navigation_,
         client = client_]() -> QCoro::Task<void> {
            // Stays empty on success. An exception is turned into text here, so the task goes on
            // to the reporting step and the button does not stay busy after a failed request.
            std::optional<QString> failure;
            try {
                if (auth)
                    co_await auth->deleteAccount(*client);
            } catch (...) {
                failure = describe(std::current_exception());
            }
            // Done outside the reporting step, because the page may already have gone with the
            // deleted account. After a failure the settings stay open to show the alert.
            if (!failure && navigation)
                navigation->setSettingsSection(std::nullopt);
            std::function<QCoro::Task<void>(Bound)> reporting = [view, failure](Bound) -> QCoro::Task<void> {
                // Stored before the alert is opened, since presentDeleteError() takes its message
                // from this field.
                view->deleteError_ = failure;
                view->isDeletingAccount_ = false;
                view->render();
                if (failure)
                    view->presentDeleteError();
                co_return;
            };
            co_await whileOwned(owned, std::move(reporting));
        },
        QLatin1String(tag));
}

// Has a closing button and no action. The stored text is cleared on dismissal, and the general
// sentence stands in if there is none.
void MacProfileSettingsView::presentDeleteError()
{
    dialog_ = AlertDialog::open(
        this, {.objectName = QStringLiteral("settings-accounts-delete-failed-alert"),
               .title = QStringLiteral("Delete Failed"),
               .message = deleteError_.value_or(QStringLiteral("An unknown error occurred.")),
               .action = std::nullopt,
               .closeTitle = QStringLiteral("OK"),
               .onAction = {},
               .onDismiss = [this] { deleteError_.reset(); }});
}

} // namespace keldra
