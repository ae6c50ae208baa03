/*
 * Turns the skills model's state into two dialogs and keeps that model refreshed for one surface.
 * The dialogs' callbacks write to MacChatSkills, and its change signals come back here to open,
 * replace or close them, so the model decides what is on screen. Showing or focusing the surface
 * starts a refresh, and hiding it leaves the chat's ask session. A message held for a codebase
 * choice is taken from the model and sent after the attach and refresh steps. The chat is held
 * weakly and checked before use, as it can go first.
 */
#include "chat/views/MacChatSkillsModifier.h"

#include "app/MacViewEnvironment.h"
#include "app/Navigation.h"
#include "chat/ChatViewModel.h"
#include "chat/MacChatSkills.h"
#include "chat/views/CodebaseChoiceView.h"
#include "chat/views/SkillsStatusView.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/Detached.h"
#include "platform/Pasteboard.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr auto skillsModifierTag = "MacChatSkillsModifier";

// Wraps the content in a window-modal dialog that owns it and is itself owned by the surface. It
// comes back unopened, so the caller can connect to rejected before showing it.
QDialog* makeSkillsSheet(QWidget& surface, const QString& objectName, QWidget* content)
{
    auto* dialog = new QDialog(&surface);
    dialog->setObjectName(objectName);
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(dialog);
    layout->addWidget(content);
    return dialog;
}

// Closes a sheet without telling its owner again: the owner's state already says it is gone.
void closeSkillsSheet(QPointer<QDialog>& sheet)
{
    if (!sheet)
        return;
    // The caller's pointer is emptied first, so code that runs during the closing already finds no
    // sheet. Deletion waits for the event loop because the close can start in a button or signal
    // of this very dialog, whose code is still on the stack.
    QDialog* closing = sheet;
    sheet = nullptr;
    closing->disconnect();
    closing->hide();
    closing->deleteLater();
}

} // namespace

MacChatSkillsModifier::Environment MacChatSkillsModifier::Environment::of(const MacViewEnvironment& view,
                                                                      CodebaseDesignCapability* codebase)
{
    Environment environment;
    environment.navigation = &view.navigation;
    // Holds its own copy of the view environment, so the function does not depend on the reference
    // passed in, and asks for the client anew on each call.
    environment.apiClient = [view] { return view.apiClient(); };
    environment.codebase = codebase;
    return environment;
}

MacChatSkillsModifier::MacChatSkillsModifier(QWidget& surface, Environment environment, MacChatSkills& skills,
                                             ChatViewModel& chat, std::optional<QString> assetId, bool isFocused,
                                             Send send)
    : QObject(&surface)
    , surface_(surface)
    , environment_(std::move(environment))
    , skills_(skills)
    , chat_(&chat)
    , assetId_(std::move(assetId))
    , isFocused_(isFocused)
    , send_(std::move(send))
{
    // A sheet with the identity already on screen is left alone; a different identity replaces it.
    connect(&skills_, &MacChatSkills::sheetChanged, this, [this] {
        if (!skills_.sheet())
            closeStatusSheet();
        else if (!statusSheet_ || statusSheetIdentity_ != skills_.sheet()->identity())
            showStatusSheet();
    });
    // An open choice sheet stays when another message starts waiting: chooseCodebase() reads the
    // pending message at the moment of choice.
    connect(&skills_, &MacChatSkills::awaitingCodebaseChanged, this, [this] {
        if (!skills_.awaitingCodebase())
            closeCodebaseSheet();
        else if (!codebaseSheet_)
            showCodebaseSheet();
    });
    connect(&chat, &ChatViewModel::refusedSkillIdChanged, this, [this] {
        if (!chat_ || !chat_->refusedSkillId())
            return;
        startRefresh();
        skills_.setSheet(MacChatSkills::Sheet{chat_->refusedSkillId()});
    });
    // The codebase readiness changes while the chat shows (an ask session attaching, a folder
    // checked): the list shows it without fetching again. Queued, because leaving the chat changes
    // it too, and a closed tab leaves while its view is half deleted.
    if (environment_.codebase)
        environment_.codebase->whenCodingStatusChanges(this, [this] {
            // The chat may be gone by the time this runs, so chat_ is checked here and not when
            // queuing. With the modifier as context, the call is dropped if the modifier is
            // destroyed first.
            QTimer::singleShot(0, this, [this] {
                if (chat_)
                    skills_.applyLocal(chat_->conversationId() ? chat_->conversationId()
                                                               : chat_->pendingConversationId(),
                                       environment_.codebase);
            });
        });
    surface_.installEventFilter(this);
    // A surface that is already visible has had its Show event before the filter was installed.
    if (surface_.isVisible())
        appeared();
}

MacChatSkillsModifier::~MacChatSkillsModifier()
{
    if (shown_)
        disappeared();
}

bool MacChatSkillsModifier::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, such as minimising the window; they neither
    // leave the ask session nor start a refresh.
    if (watched == &surface_ && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            appeared();
        else if (event->type() == QEvent::Hide)
            disappeared();
    }
    return QObject::eventFilter(watched, event);
}

void MacChatSkillsModifier::appeared()
{
    shown_ = true;
    if (chat_)
        chat_->setCodebase(environment_.codebase);
    startRefresh();
}

void MacChatSkillsModifier::disappeared()
{
    shown_ = false;
    // The live chat has the last word, and askedFor_ serves only when it is gone. If the focus
    // asked for "a" and the chat has since become "b", "b" is left; with the chat deleted, "a" is.
    // A live chat with neither id leaves nothing.
    std::optional<QString> id = std::exchange(askedFor_, std::nullopt);
    if (chat_)
        id = chat_->conversationId() ? chat_->conversationId() : chat_->pendingConversationId();
    if (id && environment_.codebase)
        environment_.codebase->leaveAsk(*id);
}

void MacChatSkillsModifier::setFocused(bool focused)
{
    // The value given to the constructor counts as handled, so passing true after starting focused
    // does nothing.
    if (focused == isFocused_)
        return;
    isFocused_ = focused;
    if (!focused)
        return;
    if (environment_.codebase && chat_) {
        // Remembered so that disappeared() can still end this session without the chat.
        askedFor_ = chat_->ensureConversationId();
        environment_.codebase->refreshAsk(*askedFor_);
    }
    startRefresh();
}

QCoro::Task<void> MacChatSkillsModifier::refresh()
{
    if (!chat_)
        co_return;
    std::shared_ptr<APIClient> api = environment_.apiClient ? environment_.apiClient() : nullptr;
    std::optional<QString> assetId = assetId_;
    auto refreshing = skills_.refresh(std::move(api), *chat_, std::move(assetId), environment_.codebase);
    co_await std::move(refreshing);
}

// showStatusSheet() passes its view as the owner, so that refresh ends with the sheet.
void MacChatSkillsModifier::startRefresh(QObject* owner)
{
    detach(
        owner ? owner : this,
        [this](Bound bound) -> QCoro::Task<void> {
            auto refreshing = refresh();
            co_await bound(std::move(refreshing));
        },
        QLatin1String(skillsModifierTag));
}

// Call only while the model has a sheet, since the optional is read without a check.
void MacChatSkillsModifier::showStatusSheet()
{
    closeStatusSheet();
    const MacChatSkills::Sheet sheet = *skills_.sheet();
    SkillsStatusView::Actions actions;
    actions.onOpenSettings = [this](const ChatSkillState& skill) {
        // Clearing the state closes this window-modal sheet before the settings open. A skill
        // without an action gives an empty string, which openSettings() ignores.
        skills_.setSheet(std::nullopt);
        openSettings(skill.action.value_or(QString()));
    };
    // The skill is not used: the test retries the conversation's ask session, whichever skill it
    // was started from.
    actions.onTest = [this](ChatSkillState) { return testAgain(); };
    actions.onDismiss = [this] { skills_.setSheet(std::nullopt); };
    Pasteboard& pasteboard = environment_.pasteboard ? *environment_.pasteboard : Pasteboard::general();
    auto* view = new SkillsStatusView(skills_.slash().skills(), sheet.only, skills_.slash().isLoading(),
                                      std::move(actions), pasteboard);
    statusView_ = view;
    statusSheetIdentity_ = sheet.identity();
    statusSheet_ = makeSkillsSheet(surface_, QStringLiteral("skills-status-sheet"), view);
    // The sheet may outlive this modifier: its updates read the commands that send them.
    const SlashCommands& slash = skills_.slash();
    connect(&slash, &SlashCommands::skillsChanged, view, [&slash, view] { view->setSkills(slash.skills()); });
    connect(&slash, &SlashCommands::isLoadingChanged, view, [&slash, view] { view->setLoading(slash.isLoading()); });
    // Closed by the window (Escape, the close button), the sheet is gone for the model too.
    connect(statusSheet_, &QDialog::rejected, this, [this] { skills_.setSheet(std::nullopt); });
    statusSheet_->open();
    startRefresh(view);
}

void MacChatSkillsModifier::closeStatusSheet()
{
    closeSkillsSheet(statusSheet_);
    statusView_ = nullptr;
    statusSheetIdentity_.clear();
}

void MacChatSkillsModifier::openSettings(const QString& action)
{
    // Every settings route opens the Setup page, whatever follows the prefix.
    if (action.startsWith(QLatin1String("settings/")) && environment_.navigation)
        environment_.navigation->openSettings(MacSettingsSection::setup);
}

// The retry is awaited before the refresh, so the skills are read again only after it has ended.
// Without a capability only the refresh remains, and refresh() returns at once when the chat is
// gone.
QCoro::Task<void> MacChatSkillsModifier::testAgain()
{
    const Bound bound(this);
    if (environment_.codebase && chat_) {
        std::optional<QString> conversationId = chat_->ensureConversationId();
        auto retrying = environment_.codebase->retryAsk(std::move(conversationId));
        co_await bound(std::move(retrying));
    }
    auto refreshing = refresh();
    co_await bound(std::move(refreshing));
}

void MacChatSkillsModifier::showCodebaseSheet()
{
    closeCodebaseSheet();
    std::vector<CodebaseChoice> choices =
        environment_.codebase ? environment_.codebase->codebaseChoices() : std::vector<CodebaseChoice>{};
    // Cancelling and closing the window both clear the pending message, which closes the sheet
    // through awaitingCodebaseChanged and sends nothing.
    auto* view = new CodebaseChoiceView(
        std::move(choices), [this](const CodebaseChoice& choice) { chooseCodebase(choice.id); },
        [this] { skills_.setAwaitingCodebase(std::nullopt); });
    codebaseSheet_ = makeSkillsSheet(surface_, QStringLiteral("codebase-choice-sheet"), view);
    connect(codebaseSheet_, &QDialog::rejected, this, [this] { skills_.setAwaitingCodebase(std::nullopt); });
    codebaseSheet_->open();
}

void MacChatSkillsModifier::closeCodebaseSheet()
{
    closeSkillsSheet(codebaseSheet_);
}

void MacChatSkillsModifier::chooseCodebase(QUuid choice)
{
    // The pending message is copied out before the model is cleared, as clearing erases it and
    // closes the sheet. A second choice then finds nothing pending and returns, so one held
    // message is not sent twice.
    const std::optional<MacChatSkills::Pending> pending = skills_.awaitingCodebase();
    skills_.setAwaitingCodebase(std::nullopt);
    if (!pending)
        return;
    // The held message goes out once, after the codebase is attached and the skills are current.
    detach(
        this,
        [this, choice, pending = *pending](Bound bound) -> QCoro::Task<void> {
            // Without a capability the attach step is skipped, and the message still goes out
            // after the refresh.
            if (environment_.codebase && chat_) {
                QString conversationId = chat_->ensureConversationId();
                auto choosing = environment_.codebase->chooseCodebase(choice, std::move(conversationId));
                co_await bound(std::move(choosing));
            }
            auto refreshing = refresh();
            co_await bound(std::move(refreshing));
            if (send_)
                send_(pending.text, pending.command);
        },
        QLatin1String(skillsModifierTag));
}

} // namespace keldra
