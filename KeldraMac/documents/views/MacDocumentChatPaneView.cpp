/*
 * Builds the chat column beside a document: header, message list with its progress slot, slash
 * menu and compose island. The draft, attachments, voice input and chat model live in the
 * session's tab state, so the widgets here read and write them through callbacks and refresh on
 * its signals. Showing the pane starts a coroutine that reads the asset's draft row, sets the chat
 * model up once per tab state and loads history; hiding or destroying the pane asks it to stop.
 * Sending goes from the island through the shared compose flow to the model.
 */
#include "documents/views/MacDocumentChatPaneView.h"

#include "actions/ActionDrafts.h"
#include "api/APIClient.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "auth/AuthState.h"
#include "chat/ChatComposeFlow.h"
#include "chat/ChatViewModel.h"
#include "chat/MacChatSkills.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "chat/views/ChatNotesPopover.h"
#include "chat/views/MacChatMessageList.h"
#include "chat/views/MacChatSkillsModifier.h"
#include "chat/views/MacChatView.h"
#include "chat/views/MacCodexProgress.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "chat/views/MacSlashMenu.h"
#include "chat/views/SkillsStatusView.h"
#include "api/models/AssetKindDefinition.h"
#include "documents/DocumentTabState.h"
#include "speech/ChatVoiceInputViewModel.h"
#include "storage/AppDatabase.h"
#include "storage/CacheManagerProvider.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacComposeTextView.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// The warm accent at 60 %, for the empty state's symbol.
QColor documentChatFaintAccent()
{
    QColor colour = Palette::lightOrange();
    colour.setAlphaF(0.6);
    return colour;
}

// A widget that fills itself with a palette colour, following the appearance.
class DocumentChatFill : public QWidget {
public:
    DocumentChatFill(PaletteWidgets::Role colour, QWidget* parent)
        : QWidget(parent)
        , colour_(colour)
    {
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_()); }

private:
    // A function called at each paint, not a stored colour, so a repaint is enough to take up a
    // new appearance.
    PaletteWidgets::Role colour_;
};

// Gives null when there is no sync manager or it has no database; the draft lookup receives that
// null as its pool.
std::shared_ptr<DatabasePool> documentChatPool(const std::shared_ptr<ShapeSyncManager>& sync)
{
    return sync && sync->database() ? sync->database()->dbQueue() : nullptr;
}

} // namespace

// The order of construction matters: the progress view needs the list's slot, the slash menu needs
// the skills, and the notes popover and skills modifier are built from objects made before them.
// The order of the addWidget calls is also the order on screen, from top to bottom.
MacDocumentChatPaneView::MacDocumentChatPaneView(QString assetId, std::shared_ptr<MacTabSession> session, bool isActive,
                                                 Defaults& defaults, MacDocumentDependencies deps, QWidget* parent)
    : QWidget(parent)
    , assetId_(std::move(assetId))
    , session_(std::move(session))
    , isActive_(isActive)
    , defaults_(defaults)
    , deps_(std::move(deps))
{
    setObjectName(QStringLiteral("document-chat-pane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(PaletteWidgets::divider(Palette::border, this));

    // The list holds no copy of the sections: it asks for them through the callback, so a change
    // to the visible count or to the opening exchange needs only a refresh() to show.
    messageList_ = new MacChatMessageList({.chat = &chat(),
                                           .tab = nullptr,
                                           .sectionPageSize = sectionPageSize,
                                           .bottomAnchorId = bottomAnchorId,
                                           .openAsset = {},
                                           .sections = [this] { return displayedSections(); },
                                           .emptyState = [this](QWidget* parent) { return makeEmptyState(parent); },
                                           .spacing = 12,
                                           .margins = QMargins(16, 12, 16, 12)},
                                          this);
    messageList_->setObjectName(QStringLiteral("document-chat-list"));
    // The conversation gives way first, down to nothing: a column short of room takes it from its
    // largest item, and the skills menu under the list keeps its rows whole.
    messageList_->setSizePolicy(messageList_->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    column->addWidget(messageList_, 1);
    // Scrolling the conversation takes the focus off the compose field, as the user reads back.
    connect(messageList_, &MacChatMessageList::userScrolled, this, [this] { setComposeFocused(false); });

    auto* codex = new MacCodexProgress(chat(), {}, messageList_->codexSlot());
    codex->setCodebase(deps_.codebase);
    messageList_->codexSlot()->layout()->addWidget(codex);
    // The asset's own id goes first, then those the chat yields. The list is rebuilt whole each
    // time, so ids of a conversation that was left drop out.
    const auto followSessions = [this, codex] {
        std::vector<QString> ids{assetId_};
        for (const QString& id : MacChatMessageList::codexSessionIDs(chat()))
            ids.push_back(id);
        codex->setSessionIDs(std::move(ids));
    };
    // Called once by hand because the signals below report only later changes, and a tab reopened
    // with a conversation may send none.
    followSessions();
    connect(&chat(), &ChatViewModel::conversationIdChanged, codex, followSessions);
    connect(&chat(), &ChatViewModel::pendingConversationIdChanged, codex, followSessions);

    skills_ = new MacChatSkills(ChatSkillSurface::document, this);
    // The menu and the island bind to the same draft in the tab state, so text written by one
    // reaches the other through chatComposeDraftChanged.
    slashMenu_ = new MacSlashMenu(
        *skills_,
        Binding<QString>{[this] { return tab().chatComposeDraft(); }, [this](QString text) { tab().setChatComposeDraft(text); }},
        [this] { setComposeFocused(true); }, this);
    column->addWidget(slashMenu_);
    buildIsland();
    column->addWidget(island_);
    notes_ = new ChatNotesPopover(*this, *island_, tab().chatAttachmentsViewModel(), deps_.appDependencies,
                                  QStringLiteral("document-chat-notes-picker"));

    MacChatSkillsModifier::Environment environment;
    environment.navigation = deps_.appState ? &deps_.appState->navigation() : nullptr;
    environment.apiClient = [client = deps_.client] { return client; };
    environment.codebase = deps_.codebase;
    // A message sent from here passes true for keepDraft: whatever the user has typed in the
    // compose field stays there, while the attachments still go out with the message and are
    // cleared.
    skillsModifier_ = new MacChatSkillsModifier(
        *this, std::move(environment), *skills_, chat(), assetId_, isComposeFocused_,
        [this](const QString& text, const QString& command) { sendNow(text, command, true); });

    connect(&chat(), &ChatViewModel::isStreamingChanged, this, [this] { island_->setStreaming(chat().isStreaming()); });
    connect(&tab(), &DocumentTabState::chatComposeDraftChanged, this, &MacDocumentChatPaneView::refreshDraft);
    connect(&tab(), &DocumentTabState::chatVisibleSectionsCountChanged, messageList_, &MacChatMessageList::refresh);
    // The signal covers the whole application, so it also fires for focus moving between unrelated
    // widgets. Comparing with the stored flag lets only a real change for the compose field
    // through to the island and the skills modifier.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool focused = island_->textView() && now == island_->textView();
        if (focused == isComposeFocused_)
            return;
        isComposeFocused_ = focused;
        island_->refresh();
        skillsModifier_->setFocused(focused);
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

MacDocumentChatPaneView::~MacDocumentChatPaneView()
{
    // The coroutine holds its own share of the stop source, so the request still reaches it after
    // this member is gone.
    if (preparing_)
        preparing_->request_stop();
}

DocumentTabState& MacDocumentChatPaneView::tab() const
{
    return session_->state<DocumentTabState>();
}

ChatViewModel& MacDocumentChatPaneView::chat() const
{
    return tab().chatViewModel();
}

QWidget* MacDocumentChatPaneView::makeHeader()
{
    auto* header = new DocumentChatFill(Palette::controlBackground, this);
    header->setObjectName(QStringLiteral("document-chat-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    row->addWidget(PaletteWidgets::symbol(QStringLiteral("bubble.left.and.text.bubble.right"), 13, Palette::lightOrange,
                                          header));
    QLabel* title = PaletteWidgets::text(QStringLiteral("document-chat-title"), Fonts::system(13, QFont::DemiBold),
                                         Palette::strongText, header);
    title->setText(tr("Document Chat"));
    row->addWidget(title);
    row->addStretch(1);
    return header;
}

// Called by the message list with the parent it wants. The closing stretch takes the spare height,
// which keeps the symbol and both texts near the top, under the 40 pixels of space.
QWidget* MacDocumentChatPaneView::makeEmptyState(QWidget* parent)
{
    auto* state = new QWidget(parent);
    state->setObjectName(QStringLiteral("document-chat-empty"));
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addSpacing(40);
    column->addWidget(PaletteWidgets::symbol(QStringLiteral("text.bubble"), 28, documentChatFaintAccent, state), 0,
                      Qt::AlignHCenter);
    QLabel* title = PaletteWidgets::text(QStringLiteral("document-chat-empty-title"),
                                         Fonts::named(QStringLiteral("Charter-Bold"), 15), Palette::ink, state);
    title->setText(tr("Ask AI about this document"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* subtitle = PaletteWidgets::text(QStringLiteral("document-chat-empty-subtitle"), Fonts::system(12),
                                            Palette::mutedInk, state);
    subtitle->setText(tr("Request edits, summaries, or ask questions about the content"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(24, 0, 24, 0);
    column->addWidget(subtitle);
    column->addStretch(1);
    return state;
}

// Must run after the constructor has stored the session and defaults, since the island takes its
// streaming state and model at once. The notes action may name notes_ before it exists because the
// pointer is read only when tapped.
void MacDocumentChatPaneView::buildIsland()
{
    MacInteractiveIslandView::Actions actions;
    actions.onSend = [this] { send(); };
    actions.onStop = [this] { chat().stopStreaming(true); };
    actions.onSelectModel = [this](const QString& id) {
        mac_window_defaults::selectedChatModel.write(defaults_, id);
        // Reads the choice back instead of using the id directly, so the island shows the model
        // that the stored value resolves to.
        island_->setSelectedModel(selectedModel());
    };
    actions.onFileTap = [this] { attachFile(); };
    actions.onNotesTap = [this] { notes_->setOpen(!notes_->isOpen()); };
    actions.onMicTap = [this] { startVoiceInput(); };
    actions.onMicStop = [this] { finishVoiceInput(); };
    actions.onMicCancel = [this] { cancelVoiceInput(); };
    island_ = new MacInteractiveIslandView(
        Binding<QString>{[this] { return tab().chatComposeDraft(); }, [this](QString text) { tab().setChatComposeDraft(text); }},
        Binding<bool>{[this] { return isComposeFocused_; }, [this](bool focused) { setComposeFocused(focused); }},
        chat().isStreaming(), selectedModel(), tab().chatAttachmentsViewModel(), tab().chatVoiceViewModel(),
        std::move(actions), this);
    island_->setObjectName(QStringLiteral("document-chat-compose"));
}

void MacDocumentChatPaneView::setComposeFocused(bool focused)
{
    // The flag changes before the refresh because the island's binding reads it back from here.
    isComposeFocused_ = focused;
    island_->setTextFocused(focused);
    island_->refresh();
}

void MacDocumentChatPaneView::refreshDraft()
{
    island_->refresh();
    slashMenu_->refresh();
}

ChatModel MacDocumentChatPaneView::selectedModel() const
{
    return MacChatView::selectedModel(mac_window_defaults::selectedChatModel.read(defaults_));
}

std::optional<MacDocumentChatPaneView::OpeningExchange>
MacDocumentChatPaneView::makeOpeningExchange(const std::optional<ActionDraft>& row)
{
    // Only a draft row with a task id yields an opening exchange; with no row, or a row without a
    // task, the conversation starts with its own first message.
    if (!row || !row->taskId)
        return std::nullopt;
    return OpeningExchange{row->id, AssetKindDefinition::labelFor(row->assetType), row->title.trimmed(), row->updatedAt};
}

// Puts an invented request and reply ahead of the real conversation, but only once its beginning
// is in view. If 10 of 12 sections are visible, those 10 come back alone; with all 12 visible and
// an opening present, the result has 14.
std::vector<DisplaySection> MacDocumentChatPaneView::displayedSections(const std::vector<DisplaySection>& sections,
                                                                       int count,
                                                                       const std::optional<OpeningExchange>& opening)
{
    std::vector<DisplaySection> visible = MacChatMessageList::visibleSections(sections, count);
    if (visible.size() < sections.size() || !opening)
        return visible;
    // Keeps the opening dated before the first real section even when the draft was updated later.
    // With a first section at 10:00:00, a draft updated at 10:05:00 gives 09:59:59, while one
    // updated at 09:30:00 keeps its own time. An empty conversation uses the draft's time as it
    // is.
    const Timestamp date = visible.empty() ? opening->date
                                           : std::min(visible.front().date() - std::chrono::seconds(1), opening->date);
    // A label "Report" with the title "Budget" reads "Generate Report: Budget"; an empty title
    // drops the colon too. The reply uses the label in lower case.
    QString query = QStringLiteral("Generate ") + opening->typeLabel;
    if (!opening->title.isEmpty())
        query += QStringLiteral(": ") + opening->title;
    const QString reply = QStringLiteral("I've generated the ") + opening->typeLabel.toLower()
                          + QStringLiteral(" for you. Ask me for any changes.");
    std::vector<DisplaySection> shown;
    shown.reserve(visible.size() + 2);
    // The ids derive from the draft's id, so they come out the same on every rebuild and the list
    // can recognise these rows between refreshes.
    shown.emplace_back(DisplaySection::UserQuery{opening->draftId + QStringLiteral("-opening-query"), query, date});
    shown.emplace_back(DisplaySection::AssistantResponse{
        opening->draftId + QStringLiteral("-opening-response"),
        {DisplayRow::Text{opening->draftId + QStringLiteral("-opening-text"), QString(), reply}}, date, false});
    std::move(visible.begin(), visible.end(), std::back_inserter(shown));
    return shown;
}

std::vector<DisplaySection> MacDocumentChatPaneView::displayedSections() const
{
    return displayedSections(chat().sections(), tab().chatVisibleSectionsCount(), openingExchange_);
}

void MacDocumentChatPaneView::setOpeningExchange(std::optional<OpeningExchange> opening)
{
    // Preparation runs at each show and often finds the same row, so an equal value skips
    // rebuilding the list.
    if (opening == openingExchange_)
        return;
    openingExchange_ = std::move(opening);
    messageList_->refresh();
}

// An explicit text takes the place of the draft; without one the draft is sent. The compose flow
// gets the skills and two callbacks, one to rewrite the draft and one that leads to sendNow().
void MacDocumentChatPaneView::send(std::optional<QString> text)
{
    chat_compose::send(
        text.value_or(tab().chatComposeDraft()), tab().chatAttachmentsViewModel(), *skills_,
        [this](QString draft) { tab().setChatComposeDraft(std::move(draft)); },
        [this](const QString& message, const std::optional<QString>& command) { sendNow(message, command); });
}

void MacDocumentChatPaneView::sendNow(const QString& text, const std::optional<QString>& command, bool keepDraft)
{
    MacComposeAttachmentsViewModel& attachments = tab().chatAttachmentsViewModel();
    // Composed before anything is cleared: the attachments' text is read here, and after clear()
    // there would be nothing left to add to the message.
    const QString message = MacChatView::outgoingText(text, attachments.composedText(), command.has_value());
    if (!keepDraft)
        tab().setChatComposeDraft({});
    attachments.clear();
    chat().sendMessage(message, mac_window_defaults::selectedChatModel.read(defaults_), command);
}

// Starts a new preparation and asks the former one to stop, so that a quick hide and show does not
// leave two runs both setting the opening exchange.
void MacDocumentChatPaneView::prepareChat()
{
    if (preparing_)
        preparing_->request_stop();
    auto stop = std::make_shared<std::stop_source>();
    preparing_ = stop;
    detach(
        this, [this, stop](Bound bound) { return prepare(std::move(bound), stop->get_token()); },
        QStringLiteral("document.chat.prepare"), [this, stop] {
            // A stopped run can finish after its successor has started. Only the run that still
            // owns the member may reset it; otherwise the newer run could no longer be stopped by
            // hiding the pane.
            if (preparing_ == stop)
                preparing_.reset();
        });
}

QCoro::Task<void> MacDocumentChatPaneView::prepare(Bound bound, std::stop_token stop)
{
    if (!isActive_ || !deps_.client)
        co_return;
    std::optional<ActionDraft> row;
    // The inputs are by-value parameters, which a coroutine keeps in its own frame. The result
    // goes by reference into row, which lives in this suspended coroutine's frame until the read
    // ends.
    auto reading = [](QString id, std::shared_ptr<DatabasePool> pool, std::optional<ActionDraft>& into) -> QCoro::Task<void> {
        into = co_await ActionDrafts::draft(std::move(id), std::move(pool));
    };
    co_await bound(reading(assetId_, documentChatPool(deps_.sync), row));
    // The pane may have been hidden, or a newer preparation begun, during the read; a stopped run
    // leaves the tab's chat untouched.
    if (stop.stop_requested())
        co_return;
    DocumentTabState& state = tab();
    ChatViewModel& model = state.chatViewModel();
    // The flag belongs to the tab state, so a pane shown again keeps the model's conversation and
    // transcript ids. It only renews the opening from the fresh row and reloads the history.
    if (state.chatDidConfigure()) {
        setOpeningExchange(makeOpeningExchange(row));
        auto load = model.loadHistory();
        co_await bound(std::move(load));
        co_return;
    }
    model.setApiClient(deps_.client);
    model.setConversationId(row ? std::optional<QString>(row->conversationId) : std::nullopt);
    model.setTranscriptId(std::nullopt);
    model.setCacheManager(CacheManagerProvider::shared().manager());
    model.setDatabase(deps_.sync ? deps_.sync->database() : nullptr);
    model.setDraftAssetId(assetId_);
    // Set before the wait for history, so a show during that load takes the short path above and
    // does not reset the conversation.
    state.setChatDidConfigure(true);
    auto load = model.loadHistory();
    co_await bound(std::move(load));
    // On this first run the opening waits for the history. If the pane was hidden meanwhile it is
    // left out, and the next show supplies it through the configured path.
    if (!stop.stop_requested())
        setOpeningExchange(makeOpeningExchange(row));
}

void MacDocumentChatPaneView::attachFile()
{
    if (!deps_.client)
        return;
    const AuthState* auth = deps_.authState;
    const QString userId = auth && auth->currentUser() ? auth->currentUser()->id : QStringLiteral("unknown");
    const std::optional<AssetDetailResponse>& open = tab().asset();
    std::optional<QString> notebookAssetId;
    // The notebook id is passed only when the loaded asset is this pane's own and of the
    // scientific type; while another asset or none is loaded it stays empty.
    if (open && open->id == assetId_ && open->assetType == u"scientific")
        notebookAssetId = assetId_;
    // The task is tied to the attachments model, which belongs to the tab, and not to the pane.
    // The window is held weakly too, and reads as null once it has been destroyed.
    QPointer<MacComposeAttachmentsViewModel> attachments = &tab().chatAttachmentsViewModel();
    detach(
        attachments,
        [attachments, api = deps_.client, userId, notebookAssetId, window = QPointer<QWidget>(window())](
            Bound bound) -> QCoro::Task<void> {
            auto pick = attachments->attachFile(*api, userId, notebookAssetId, window);
            co_await bound(std::move(pick));
        },
        QStringLiteral("document.chat.attach"));
}

void MacDocumentChatPaneView::startVoiceInput()
{
    chat_compose::startDictation(tab().chatVoiceViewModel(), QStringLiteral("document.chat.dictation"));
}

void MacDocumentChatPaneView::finishVoiceInput()
{
    if (!deps_.client)
        return;
    DocumentTabState* state = &tab();
    // The tab's state outlives the pane: the text lands in the draft even after the pane closed.
    chat_compose::finishDictation(
        state, state->chatVoiceViewModel(), deps_.client, [state] { return state->chatComposeDraft(); },
        [state](QString draft) { state->setChatComposeDraft(std::move(draft)); },
        QStringLiteral("document.chat.dictation"));
}

void MacDocumentChatPaneView::cancelVoiceInput()
{
    tab().chatVoiceViewModel().cancel();
}

void MacDocumentChatPaneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model choice is stored in shared defaults and nothing here listens for changes to them,
    // so the island is brought up to date at each show.
    island_->setStreaming(chat().isStreaming());
    island_->setSelectedModel(selectedModel());
    prepareChat();
}

void MacDocumentChatPaneView::hideEvent(QHideEvent* event)
{
    if (preparing_) {
        preparing_->request_stop();
        // Dropping the handle after the request means the stopped run's completion finds no match
        // and leaves the member alone.
        preparing_.reset();
    }
    QWidget::hideEvent(event);
}

void MacDocumentChatPaneView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::panelBackground());
}

} // namespace keldra
