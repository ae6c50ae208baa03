#include "chat/views/MacChatView.h"

#include "api/APIClient.h"
#include "app/AppDependencies.h"
#include "app/AppState.h"
#include "app/MacTab.h"
#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "auth/AuthState.h"
#include "chat/ChatComposeFlow.h"
#include "chat/ChatTabState.h"
#include "chat/ChatViewModel.h"
#include "chat/MacChatSkills.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacDisplayRow.h"
#include "chat/views/MacChatSkillsModifier.h"
#include "chat/views/MacCodexProgress.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "chat/views/MacSlashMenu.h"
#include "chat/views/CodebaseChoiceView.h"
#include "chat/views/SkillsStatusView.h"
#include "speech/ChatVoiceInputViewModel.h"
#include "storage/CacheManagerProvider.h"
#include "sync/ShapeSyncManager.h"
#include "ui/MacComposeTextView.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace keldra {

MacChatView::MacChatView(const MacViewEnvironment& env, Arguments arguments, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , arguments_(std::move(arguments))
{
    setObjectName(QStringLiteral("chat-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    messageList_ = new MacChatMessageList({.chat = &chat(),
                                           .tab = &tab(),
                                           .sectionPageSize = arguments_.sectionPageSize,
                                           .bottomAnchorId = arguments_.bottomAnchorId,
                                           .openAsset = [this](const QString& assetId) { openAsset(assetId); }},
                                          this);
    // The conversation gives way first, down to nothing: a column short of room takes it from its
    // largest item, and the skills menu under the list keeps its rows whole.
    messageList_->setSizePolicy(messageList_->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    column->addWidget(messageList_, 1);
    // Scrolling the conversation takes the focus off the compose field, as the user reads back.
    connect(messageList_, &MacChatMessageList::userScrolled, this, [this] { setComposeFocused(false); });
    // The answers' notebook cards open their tabs through it.
    MacDisplayRow::provideAppState(*this, env_.appState);

    skills_ = new MacChatSkills(ChatSkillSurface::chat, this);
    slashMenu_ = new MacSlashMenu(
        *skills_,
        Binding<QString>{[this] { return tab().composeDraft(); }, [this](QString text) { tab().setComposeDraft(text); }},
        [this] { setComposeFocused(true); }, this);
    column->addWidget(slashMenu_);

    buildIsland();
    column->addWidget(island_);
    notes_ = new ChatNotesPopover(*this, *island_, tab().attachmentsViewModel(), [this] { return dependencies(); },
                                  QStringLiteral("chat-notes-picker"));

    // The skills sheets and the codebase choice; a message held for a codebase goes through submit.
    skillsModifier_ = new MacChatSkillsModifier(*this, MacChatSkillsModifier::Environment::of(env_, env_.codebase),
                                                *skills_, chat(), std::nullopt, isComposeFocused_,
                                                [this](const QString& text, const QString& command) {
                                                    submit(text, command, DraftAfterSend::keep);
                                                });

    // The Codex activity of this conversation, below the sections.
    auto* codex = new MacCodexProgress(chat(), MacChatMessageList::codexSessionIDs(chat()), messageList_->codexSlot());
    codex->setCodebase(env_.codebase);
    messageList_->codexSlot()->layout()->addWidget(codex);
    const auto followSessions = [this, codex] { codex->setSessionIDs(MacChatMessageList::codexSessionIDs(chat())); };
    connect(&chat(), &ChatViewModel::conversationIdChanged, codex, followSessions);
    connect(&chat(), &ChatViewModel::pendingConversationIdChanged, codex, followSessions);

    ChatViewModel& model = chat();
    connect(&model, &ChatViewModel::isStreamingChanged, this, [this] {
        island_->setStreaming(chat().isStreaming());
    });
    connect(&model, &ChatViewModel::conversationIdChanged, this,
            [this] { conversationDidChange(chat().conversationId()); });
    connect(&tab(), &ChatTabState::composeDraftChanged, this, &MacChatView::refreshDraft);
    connect(arguments_.session.get(), &MacTabSession::generationChanged, this, [this] {
        followTab();
        if (isVisible())
            startConfiguring();
    });
    // The compose field's focus, as the card's outline and the skills menu read it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool focused = island_ && island_->textView() && now == island_->textView();
        if (focused == isComposeFocused_)
            return;
        isComposeFocused_ = focused;
        island_->refresh();
        if (skillsModifier_)
            skillsModifier_->setFocused(focused);
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

MacChatView::~MacChatView()
{
    // Focus moves while QWidget's destructor deletes the children, after this class is gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (configuring_)
        configuring_->request_stop();
}

ChatTabState& MacChatView::tab() const
{
    return arguments_.session->state<ChatTabState>();
}

ChatViewModel& MacChatView::chat() const
{
    return tab().viewModel();
}

const AppDependencies* MacChatView::dependencies() const
{
    return env_.deps ? env_.deps() : nullptr;
}

QString MacChatView::selectedModelId() const
{
    return mac_window_defaults::selectedChatModel.read(env_.defaults);
}

void MacChatView::setSelectedModelId(const QString& modelId)
{
    mac_window_defaults::selectedChatModel.write(env_.defaults, modelId);
    if (island_)
        island_->setSelectedModel(selectedModel());
}

ChatModel MacChatView::selectedModel() const
{
    return selectedModel(selectedModelId());
}

ChatModel MacChatView::selectedModel(const QString& storedId)
{
    return ChatModel::resolve(storedId);
}

void MacChatView::buildIsland()
{
    MacInteractiveIslandView::Actions actions;
    actions.onSend = [this] { sendDraft(); };
    // The chat screen stops the answer here only; the server is not asked to stop.
    actions.onStop = [this] { chat().stopStreaming(false); };
    actions.onSelectModel = [this](const QString& id) { setSelectedModelId(id); };
    actions.onFileTap = [this] { attachFiles(); };
    actions.onNotesTap = [this] { setNotesPickerOpen(!isNotesPickerOpen()); };
    actions.onMicTap = [this] { startDictation(); };
    actions.onMicStop = [this] { stopDictation(); };
    actions.onMicCancel = [this] { cancelDictation(); };
    island_ = new MacInteractiveIslandView(
        Binding<QString>{[this] { return tab().composeDraft(); }, [this](QString text) { tab().setComposeDraft(text); }},
        Binding<bool>{[this] { return isComposeFocused_; }, [this](bool focused) { setComposeFocused(focused); }},
        chat().isStreaming(), selectedModel(), tab().attachmentsViewModel(), tab().voiceViewModel(),
        std::move(actions), this);
}

void MacChatView::setComposeFocused(bool focused)
{
    isComposeFocused_ = focused;
    if (island_) {
        island_->setTextFocused(focused);
        island_->refresh();
    }
}

void MacChatView::refreshDraft()
{
    if (island_)
        island_->refresh();
    if (slashMenu_)
        slashMenu_->refresh();
}

void MacChatView::sendDraft()
{
    chat_compose::send(
        tab().composeDraft(), tab().attachmentsViewModel(), *skills_, [this](QString draft) { tab().setComposeDraft(draft); },
        [this](const QString& text, const std::optional<QString>& command) { submit(text, command); });
}

QString MacChatView::outgoingText(const QString& message, const QString& attachmentBlock, bool hasCommand)
{
    if (attachmentBlock.isEmpty())
        return message;
    // A command must lead the message, so the attachments follow it.
    if (hasCommand)
        return message + QStringLiteral("\n\n") + attachmentBlock;
    return attachmentBlock + message;
}

QString MacChatView::appendDictation(const QString& draft, const QString& dictated)
{
    return chat_compose::appendDictation(draft, dictated);
}

void MacChatView::submit(const QString& message, const std::optional<QString>& command, DraftAfterSend draft)
{
    MacComposeAttachmentsViewModel& attachments = tab().attachmentsViewModel();
    const QString text = outgoingText(message, attachments.composedText(), command.has_value());
    if (draft == DraftAfterSend::clear)
        tab().setComposeDraft({});
    attachments.clear();
    chat().sendMessage(text, selectedModelId(), command);
}

void MacChatView::conversationDidChange(const std::optional<QString>& conversationId)
{
    if (!conversationId)
        return;
    // Only while the tab still shows what made this chat, in the home section. The screen then
    // stands for the conversation, as one the pane made for the tab's new item would: it is the
    // one to load when the screen comes back, and the item a later id replaces.
    if (env_.appState.updateTab(arguments_.tabId, MacSection::home, arguments_.owningItemId, *conversationId,
                                QStringLiteral("Chat"), std::nullopt))
        followTab();
}

void MacChatView::openAsset(const QString& assetId)
{
    env_.appState.openTab(MacSection::write, assetId, QStringLiteral("Document"), MacViewHint::default_);
}

// The pane keeps a home tab's screen while the tab is pointed at another conversation: the screen
// takes the tab's new item as the detail pane would have made it.
void MacChatView::followTab()
{
    for (const MacTab& shown : env_.appState.tabs()) {
        if (shown.id != arguments_.tabId)
            continue;
        if (shown.section != MacSection::home || !shown.itemId)
            return;
        arguments_.initialMessage = shown.initialMessage;
        arguments_.conversationId = shown.initialMessage ? std::nullopt : shown.itemId;
        arguments_.owningItemId = *shown.itemId;
        return;
    }
}

void MacChatView::startConfiguring()
{
    if (configuring_)
        configuring_->request_stop();
    auto stop = std::make_shared<std::stop_source>();
    configuring_ = stop;
    detach(
        this, [this, stop](Bound bound) { return configureChat(std::move(bound), stop->get_token()); },
        QStringLiteral("chat.configure"), [this, stop] {
            if (configuring_ == stop)
                configuring_.reset();
        });
}

QCoro::Task<void> MacChatView::configureChat(Bound bound, std::stop_token stop)
{
    const AppDependencies* deps = dependencies();
    if (!deps)
        co_return;
    ChatTabState& state = tab();
    ChatViewModel& model = state.viewModel();
    if (state.didConfigure()) {
        if (arguments_.conversationId) {
            auto load = model.loadHistory();
            co_await bound(std::move(load));
        }
        co_return;
    }
    // A known conversation takes the account's model cache, the environment's when it hands one
    // down, opened on first use; a new chat takes only what the environment hands down.
    std::shared_ptr<CacheManager> cache = env_.cacheManager;
    if (arguments_.conversationId)
        cache = CacheManagerProvider::shared().manager(std::move(cache));
    model.setApiClient(deps->apiClient());
    model.setConversationId(arguments_.conversationId);
    model.setTranscriptId(arguments_.transcriptId);
    model.setCacheManager(std::move(cache));
    model.setDatabase(deps->shapeSyncManager() ? deps->shapeSyncManager()->database() : nullptr);
    state.setDidConfigure(true);
    if (arguments_.conversationId) {
        auto load = model.loadHistory();
        co_await bound(std::move(load));
        if (stop.stop_requested())
            co_return;
    }
    if (arguments_.initialMessage && !arguments_.initialMessage->isEmpty() && !state.didSendInitialMessage()) {
        // Marked first: the message goes once per tab session, whatever happens to the send.
        state.setDidSendInitialMessage(true);
        model.sendMessage(*arguments_.initialMessage, selectedModelId(), std::nullopt);
    }
}

void MacChatView::attachFiles()
{
    const AppDependencies* deps = dependencies();
    if (!deps)
        return;
    const QString userId = env_.authState.currentUser() ? env_.authState.currentUser()->id : QStringLiteral("unknown");
    const std::shared_ptr<APIClient> api = deps->apiClient();
    if (!api)
        return;
    QPointer<MacComposeAttachmentsViewModel> attachments = &tab().attachmentsViewModel();
    // The chat screen has no notebook: data files attach as text.
    detach(
        attachments, [attachments, api, userId, window = QPointer<QWidget>(window())](Bound bound) -> QCoro::Task<void> {
            auto pick = attachments->attachFile(*api, userId, std::nullopt, window);
            co_await bound(std::move(pick));
        },
        QStringLiteral("chat.attach"));
}

void MacChatView::startDictation()
{
    chat_compose::startDictation(tab().voiceViewModel(), QStringLiteral("chat.dictation"));
}

void MacChatView::stopDictation()
{
    const AppDependencies* deps = dependencies();
    if (!deps)
        return;
    ChatTabState* state = &tab();
    // The tab's chat state outlives the screen: the text lands in the draft even after a tab switch.
    chat_compose::finishDictation(
        state, state->voiceViewModel(), deps->apiClient(), [state] { return state->composeDraft(); },
        [state](QString draft) { state->setComposeDraft(std::move(draft)); }, QStringLiteral("chat.dictation"));
}

void MacChatView::cancelDictation()
{
    // Drops the audio and what was captured; nothing is transcribed.
    tab().voiceViewModel().cancel();
}

void MacChatView::setNotesPickerOpen(bool open)
{
    notes_->setOpen(open);
}

void MacChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    island_->setStreaming(chat().isStreaming());
    island_->setSelectedModel(selectedModel());
    startConfiguring();
}

void MacChatView::hideEvent(QHideEvent* event)
{
    // Leaving the screen ends its start-up work; returning runs it again.
    if (configuring_) {
        configuring_->request_stop();
        configuring_.reset();
    }
    QWidget::hideEvent(event);
}

void MacChatView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::pageBackground());
}

} // namespace keldra
