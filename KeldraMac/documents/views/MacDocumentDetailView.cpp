/*
 * Puts one document on screen as a stack of pages: loading, being written, failed, empty, or the
 * document with its title, body and chat side. The tab's session holds the state; its signals,
 * with those of the follower, the draft actions and the savers, lead to refresh(), which picks the
 * page and passes the asset to showDocument() and the show methods below it. These may run any
 * number of times, so they create a part once and afterwards only update or hide it. Edits go the
 * other way, from the editor through the follower. Showing the widget loads the document and
 * hiding it leaves, with shown_ keeping the two in pairs.
 */
#include "documents/views/MacDocumentDetailView.h"

#include "codebase/CodebaseDesignCapability.h"

#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "app/AppDependencies.h"
#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "api/models/AssetKindDefinition.h"
#include "documents/DocumentRowFollower.h"
#include "documents/DocumentTabState.h"
#include "documents/DocumentTitleActions.h"
#include "documents/MacWriterAutosaveController.h"
#include "documents/NotebookDocument.h"
#include "documents/views/DocumentAlert.h"
#include "documents/views/DocumentChatHandle.h"
#include "documents/views/MacDocumentChatPaneView.h"
#include "documents/views/DocumentDraftActions.h"
#include "documents/views/DocumentMoreMenu.h"
#include "documents/views/DocumentTitleRow.h"
#include "documents/views/DraftNoticeBar.h"
#include "documents/views/DraftSentHeader.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "documents/views/MacRichTextEditor.h"
#include "documents/DocumentGmailDrafts.h"
#include "documents/views/DocumentGmailPrompts.h"
#include "email/GmailDraftSaver.h"
#include "email/views/MacEmailHeadersView.h"
#include "notebooks/views/BlockDocumentView.h"
#include "notebooks/NotebookChrome.h"
#include "notebooks/views/NotebookMenuItems.h"
#include "notebooks/views/NotebookDocumentView.h"
#include "packets/APIPacketFetcher.h"
#include "packets/views/PacketReaderHost.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"
#include "sync/ShapeSyncManager.h"
#include "ui/ProgressSpinner.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RevealClip.h"
#include "work/views/MacWorkMenuDialogs.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// The session's document router, sharing the session's ownership so the toolbar's commands can
// outlive the screen; without a session, a router that is off and drops every command.
std::shared_ptr<MacEditorCommandRouter> documentRouter(const std::shared_ptr<MacTabSession>& session)
{
    if (!session)
        return std::make_shared<MacEditorCommandRouter>();
    // The aliasing form of shared_ptr: it counts as an owner of the session but points at the
    // router inside the session's state, so the router is never deleted on its own.
    return {session, &session->state<DocumentTabState>().editorCommands()};
}

// Hands back the page and, through the reference, its column. Only the upper stretch is in place:
// the caller adds its widgets and then a closing stretch, without which they would sink to the
// bottom instead of the middle.
QWidget* centredPage(QWidget* parent, QVBoxLayout*& column)
{
    auto* page = new QWidget(parent);
    column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    return page;
}

// A bordered button tinted with the accent: its title in the accent on a wash of it.
QString accentTintedSheet()
{
    const QColor accent = Palette::accent();
    // The markers %2 to %4 stand in both rules, and arg() replaces each occurrence of the lowest
    // marker left, so four arguments fill seven places.
    return QStringLiteral("QPushButton { color: %1; background: rgba(%2, %3, %4, 0.12); border: none; "
                          "border-radius: 6px; padding: 4px 12px; }"
                          "QPushButton:pressed { background: rgba(%2, %3, %4, 0.22); }")
        .arg(accent.name())
        .arg(accent.red())
        .arg(accent.green())
        .arg(accent.blue());
}

// The palette holds copies of the colours, so this has to run again when the appearance changes;
// the constructor connects it for that. Child widgets without a palette of their own inherit Base
// and Text from here.
void paintPageBackground(QWidget& page)
{
    page.setAutoFillBackground(true);
    QPalette colours = page.palette();
    colours.setColor(QPalette::Window, Palette::pageBackground());
    colours.setColor(QPalette::Base, Palette::pageBackground());
    colours.setColor(QPalette::Text, Palette::primaryText());
    page.setPalette(colours);
}

// A wash of the page's colour over the chat side, from clear to opaque: the pane fades under it as
// it slides. An opacity effect on the pane would leave traces of its children where it moved.
class ChatSideVeil : public QWidget {
public:
    // The veil lies over the pane in no layout, so it lets clicks through to what is beneath and
    // watches its parent for size changes. It starts hidden, matching a veil of 0.
    explicit ChatSideVeil(QWidget* side)
        : QWidget(side)
    {
        setObjectName(QStringLiteral("document-chat-veil"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        side->installEventFilter(this);
        hide();
    }

    // Veils the side fully, or clears it, over the duration from where it stands.
    void moveTo(qreal veiled, int milliseconds)
    {
        // Taken at the call, so a move that interrupts another goes on from the strength reached.
        // Turned back at 0.4 on the way to 1, the veil fades from 0.4 to 0 without a jump.
        const qreal from = veiled_;
        setGeometry(parentWidget()->rect());
        // The chat pane joins the side later than the veil and would be stacked above it; raising
        // the veil at each move keeps it on top.
        raise();
        show();
        // When the move ends, the veil stays visible only if some of it is left; a fully clear one
        // is hidden and costs no painting.
        motion::animate(this, "veil", milliseconds, Easing::easeInOut(),
                        [this, from, veiled](qreal progress) {
                            veiled_ = motion::between(from, veiled, progress);
                            update();
                        },
                        [this] { setVisible(veiled_ > 0); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False lets the side handle its own resize as well; the filter only listens.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QColor wash = Palette::pageBackground();
        // Scales the colour's own alpha instead of replacing it: an alpha of 0.8 at half veil
        // paints with 0.4.
        wash.setAlphaF(float(wash.alphaF() * veiled_));
        QPainter(this).fillRect(rect(), wash);
    }

private:
    qreal veiled_ = 0;
};

} // namespace

// The order of construction matters. The follower comes first because the draft actions refer to
// it, then the Gmail drafts, then the title models, which use all three. The pages and connections
// follow, and refresh() comes last because it needs the stack. Without a session the follower, the
// actions and the Gmail drafts stay null and the screen shows its empty page.
MacDocumentDetailView::MacDocumentDetailView(Defaults& defaults, QString assetId, QString tabId,
                                             std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent,
                                             Dependencies deps)
    : QWidget(parent)
    , defaults_(defaults)
    , assetId_(std::move(assetId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
    , isActive_(isActive)
    , deps_(std::move(deps))
{
    const std::shared_ptr<MacEditorCommandRouter> router = documentRouter(session_);
    toolbar_ = MacMarkdownToolbar::following(router, false, this);
    // Placed in the document page once that is made.
    toolbar_->hide();
    if (session_) {
        const Clock& clock = deps_.clock ? *deps_.clock : Clock::system();
        follower_ = new DocumentRowFollower(assetId_, session_, deps_.client, deps_.sync, clock,
                                            deps_.codebase != nullptr, this);
        actions_ = new DocumentDraftActions(*follower_, tabId_, deps_.appState, deps_.client, deps_.sync, this);
        gmailDrafts_ = makeGmailDrafts();
    }
    makeTitleModels();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    QVBoxLayout* column = nullptr;
    loadingPage_ = centredPage(pages_, column);
    column->addWidget(PaletteWidgets::spinner(Palette::secondaryText, 20, loadingPage_), 0, Qt::AlignCenter);
    column->addStretch(1);
    writingPage_ = centredPage(pages_, column);
    column->addWidget(PaletteWidgets::spinner(Palette::secondaryText, 20, writingPage_), 0, Qt::AlignCenter);
    auto* writing = PaletteWidgets::text(QStringLiteral("document-being-written"), Fonts::system(14, QFont::Medium),
                                         Palette::mutedInk, writingPage_);
    writing->setText(tr("Being written…"));
    column->addWidget(writing, 0, Qt::AlignCenter);
    auto* stop = new QPushButton(tr("Stop"), writingPage_);
    stop->setObjectName(QStringLiteral("document-stop"));
    // actions_ is null without a session, but refresh() then stops at the empty page, so this
    // button is never on screen in that case.
    connect(stop, &QPushButton::clicked, this, [this] { run([this] { return actions_->stopWriting(); }); });
    column->addWidget(stop, 0, Qt::AlignCenter);
    column->addStretch(1);
    emptyPage_ = new QWidget(pages_);
    for (QWidget* page : {loadingPage_, writingPage_, emptyPage_})
        pages_->addWidget(page);

    connect(&Appearance::shared(), &Appearance::changed, this, [this] { paintPageBackground(*this); });
    paintPageBackground(*this);
    if (session_) {
        DocumentTabState& state = session_->state<DocumentTabState>();
        // The pointers must share one type to stand in one list, so only tab signals of the same
        // signature can be added here.
        for (auto signal : {&DocumentTabState::assetChanged, &DocumentTabState::isLoadingChanged,
                            &DocumentTabState::errorChanged, &DocumentTabState::isEditingChanged})
            connect(&state, signal, this, &MacDocumentDetailView::refresh);
        // Text changes skip refresh() and go straight to the editor, so that a keystroke does not
        // lay out the whole page again.
        connect(&state, &DocumentTabState::textChanged, this, [this, &state] {
            // A page not made yet takes the text when it first shows the document.
            if (!documentPage_)
                return;
            // Typed text comes back here through the tab's state. It then equals what the editor
            // holds, and the comparison keeps it from being set again under the cursor.
            if (editor_->markdownText() != state.text().local)
                editor_->setMarkdownText(state.text().local);
            if (state.isEditing())
                titleRow_->setMailText(state.text().local);
        });
        connect(&state.autosave(), &MacWriterAutosaveController::problemChanged, this, &MacDocumentDetailView::refresh);
        // A change in the number of waiting saves also refreshes, so refresh() can run while
        // someone is typing and must leave the editor's text alone when it already matches.
        connect(&state.autosave(), &MacWriterAutosaveController::queuedSaveCountChanged, this,
                &MacDocumentDetailView::refresh);
        connect(follower_, &DocumentRowFollower::draftRunChanged, this, &MacDocumentDetailView::refresh);
        connect(follower_, &DocumentRowFollower::repositoryIdentityChanged, this, &MacDocumentDetailView::followCodingAgent);
        // The draft actions report results and failures through one signal, so the page is brought
        // up to date first and then a waiting error, if there is one, is shown.
        connect(actions_, &DocumentDraftActions::changed, this, [this] {
            refresh();
            showDraftError();
        });
    }
    refresh();
}

MacDocumentDetailView::~MacDocumentDetailView()
{
    // Only a session that followCodingAgent() opened is closed: codingAgentRepository_ is empty
    // when none was.
    if (deps_.codebase && codingAgentRepository_)
        deps_.codebase->closeCodingAgent(assetId_);
    // A screen destroyed while shown gets no hideEvent() of this class, since QWidget's destructor
    // runs after this part is gone. The leave that belongs to the load in showEvent() therefore
    // happens here, while the follower, a child object, still exists.
    if (follower_ && shown_)
        follower_->leave();
}

// Needs the session, whose tab state it takes by reference, so the constructor calls it only when
// there is one.
DocumentGmailDrafts* MacDocumentDetailView::makeGmailDrafts()
{
    DocumentGmailDrafts::Environment environment;
    environment.client = deps_.client;
    environment.appState = deps_.appState;
    // Without the app's dependencies validToken stays unset. Otherwise the lambda carries the
    // token provider itself and needs neither this screen nor the root when it is called.
    if (const AppDependencies* root = deps_.appDependencies ? deps_.appDependencies() : nullptr)
        environment.validToken = [tokens = root->tokenProvider()] { return tokens->validAccessToken(); };
    // Read at the time of the call, so the drafts work with the overrides as they then are, not as
    // they were when the screen was made.
    environment.overrides = [this] { return actions_->overrides(); };
    auto* drafts = new DocumentGmailDrafts(session_->state<DocumentTabState>(), std::move(environment), this);
    new DocumentGmailPrompts(*drafts, *this);
    return drafts;
}

// The models behind the title row and its menu: they outlive and precede the page that shows them.
void MacDocumentDetailView::makeTitleModels()
{
    if (gmailDrafts_) {
        connect(&gmailDrafts_->gmailSaver(), &GmailDraftSaver::isSavingChanged, this, &MacDocumentDetailView::refresh);
        connect(&gmailDrafts_->catchUpSaver(), &GmailDraftSaver::isSavingChanged, this, &MacDocumentDetailView::refresh);
        connect(gmailDrafts_, &DocumentGmailDrafts::catchUpFailedChanged, this, &MacDocumentDetailView::refresh);
    }
    // Made with or without a session, like the notebook chrome below: the title row is built on
    // both.
    titleActions_ = new DocumentTitleActions(assetId_, tabId_, deps_.appState, deps_.client, deps_.sync, this);
    connect(titleActions_, &DocumentTitleActions::isSavingChanged, this, &MacDocumentDetailView::refresh);
    // The follower, the draft actions and the Gmail drafts are created together, so a follower
    // here means the other two exist as well and can be used unchecked. Without them moreMenu_
    // stays null and the title row gets no menu filler.
    if (follower_) {
        DocumentMoreMenu::Parts parts{assetId_, tabId_, deps_.appState, follower_, actions_, titleActions_,
                                      &gmailDrafts_->gmailSaver(),
                                      [this](std::function<QCoro::Task<void>()> action) { run(std::move(action)); },
                                      [this] { gmailDrafts_->saveToGmail(std::nullopt, false, false); }};
        moreMenu_ = new DocumentMoreMenu(this, std::move(parts));
    }
    notebookChrome_ = new NotebookChrome(this);
}

// The failure page and the document page are made the first time they show: a screen switched to
// while its document loads makes neither.
void MacDocumentDetailView::ensureFailedPage()
{
    if (failedPage_)
        return;
    failedPage_ = buildFailedPage();
    pages_->addWidget(failedPage_);
}

void MacDocumentDetailView::ensureDocumentPage()
{
    // A null documentPage_ tells other methods that the editor, the title row and the chat side do
    // not exist yet; the text handler and showChatPane() return early on it.
    if (documentPage_)
        return;
    documentPage_ = buildDocumentPage();
    pages_->addWidget(documentPage_);
}

QWidget* MacDocumentDetailView::buildFailedPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = centredPage(pages_, column);
    column->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle"), 32, Palette::accent, page), 0,
                      Qt::AlignCenter);
    auto* heading = PaletteWidgets::text(QStringLiteral("document-failed-title"),
                                         Fonts::named(QStringLiteral("Charter-Bold"), 17), Palette::headingInk, page);
    heading->setText(tr("Failed to load document"));
    column->addWidget(heading, 0, Qt::AlignCenter);
    // Made without text: refresh() writes the tab's error into it each time the failure page is
    // chosen.
    failedText_ = PaletteWidgets::text(QStringLiteral("document-failed-message"), Fonts::system(14),
                                       Palette::mutedInk, page);
    column->addWidget(failedText_, 0, Qt::AlignCenter);
    auto* retry = new QPushButton(tr("Retry"), page);
    retry->setObjectName(QStringLiteral("document-retry"));
    PaletteWidgets::followStyleSheet(*retry, accentTintedSheet);
    connect(retry, &QPushButton::clicked, this, &MacDocumentDetailView::retry);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// Builds the page once, from top to bottom: notices, title area with its dividers, then a row with
// the body on the left and the chat side on the right. The body holds email headers, editing bar,
// reader and editor. Nothing here depends on the asset; showDocument() fills the parts and decides
// which are visible. The toolbar, the title actions and the notebook chrome must exist before.
QWidget* MacDocumentDetailView::buildDocumentPage()
{
    auto* page = new QWidget(pages_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    noticeHolder_ = new QVBoxLayout;
    noticeHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(noticeHolder_);

    titleArea_ = new QWidget(page);
    titleArea_->setObjectName(QStringLiteral("document-title-area"));
    auto* titleColumn = new QVBoxLayout(titleArea_);
    titleColumn->setSpacing(12);
    DocumentTitleRow::Actions actions;
    actions.toggleEditing = [this] { setEditing(!isEditing()); };
    // setChatPaneOpen() already moves the pane; the refresh after it is for the title row, whose
    // fields include whether the chat is open.
    actions.toggleChat = [this] {
        setChatPaneOpen(!chatPaneOpen());
        refresh();
    };
    actions.openInGmail = [this] {
        if (gmailDrafts_)
            gmailDrafts_->openInGmail();
    };
    // The QPointer turns null when the title actions are destroyed, so a rename that arrives after
    // that does nothing.
    actions.rename = [actions = QPointer(titleActions_)](QString title) -> QCoro::Task<void> {
        if (actions)
            co_await actions->commitRename(std::move(title));
    };
    if (moreMenu_) {
        // Runs each time the menu is filled, so the notebook's items appear only while its pane is
        // in use. isHidden() asks whether the pane itself was hidden, whatever the state of the
        // pages around it.
        actions.fillMenu = [this](QMenu& menu) {
            if (notebookPane_ && !notebookPane_->isHidden())
                NotebookMenuItems::addTo(menu, *notebookChrome_, assetId_);
            moreMenu_->fill(menu);
        };
    }
    // Captures the client and sync by value and not the screen, so these actions do not depend on
    // its lifetime.
    actions.workActions = [client = deps_.client, sync = deps_.sync] { return workActions(client, sync); };
    titleRow_ = new DocumentTitleRow(deps_.appState, assetId_, tabId_, std::move(actions), titleArea_);
    titleRow_->setNotebookChrome(notebookChrome_);
    titleColumn->addWidget(titleRow_);
    // Reading rules the title off within the page's margins; editing runs a line across the page.
    readingDivider_ = PaletteWidgets::divider(Palette::separator, titleArea_);
    readingDivider_->setObjectName(QStringLiteral("document-reading-divider"));
    titleColumn->addWidget(readingDivider_);
    column->addWidget(titleArea_);
    editingDivider_ = PaletteWidgets::divider(Palette::border, page);
    editingDivider_->setObjectName(QStringLiteral("document-editing-divider"));
    column->addWidget(editingDivider_);
    showTitleArea(false);

    auto* split = new QHBoxLayout;
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    // The stretch gives this row all the height that the notices and the title area leave; the
    // body's stretch does the same for the width beside the chat.
    column->addLayout(split, 1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    split->addLayout(body, 1);
    // The handle and the pane slide in from the trailing edge together, clipped by their holder.
    auto* chatSide = new QWidget(page);
    chatSplit_ = new QHBoxLayout(chatSide);
    chatSplit_->setContentsMargins(0, 0, 0, 0);
    chatSplit_->setSpacing(0);
    chatHandle_ = new DocumentChatHandle(chatSide);
    chatSplit_->addWidget(chatHandle_);
    chatVeil_ = new ChatSideVeil(chatSide);
    chatSide_ = new RevealClip(chatSide, page, Qt::Horizontal);
    // Starts closed even if the chat is stored as open: showChatPane() then sees the difference
    // and opens it, together with making the pane.
    chatSide_->setOpen(false);
    split->addWidget(chatSide_);
    connect(chatHandle_, &DocumentChatHandle::dragged, this, &MacDocumentDetailView::dragChat);
    // Dragging changes only the tab's width; the stored one, from which other tabs start, is
    // written once when the handle is let go.
    connect(chatHandle_, &DocumentChatHandle::released, this, [this] {
        if (session_)
            setSavedChatWidth(session_->state<DocumentTabState>().chatWidth());
    });
    // From here on column means the body, so what follows lands beside the chat and not below the
    // split. bodyColumn_ keeps it for the notebook, block and packet views that are added later.
    column = body;
    bodyColumn_ = body;

    headersArea_ = new QWidget(page);
    auto* headersLayout = new QVBoxLayout(headersArea_);
    headersLayout->setContentsMargins(24, 12, 24, 12);
    headersArea_->hide();
    column->addWidget(headersArea_);
    headersDivider_ = PaletteWidgets::divider(Palette::border, page);
    headersDivider_->setObjectName(QStringLiteral("document-headers-divider"));
    headersDivider_->hide();
    column->addWidget(headersDivider_);

    editingBar_ = new QWidget(page);
    auto* bar = new QVBoxLayout(editingBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    // Moves the toolbar from the screen into the bar. Qt hides a widget when its parent changes,
    // and the constructor hid it too, hence the show() below; it still appears only when the bar
    // does.
    toolbar_->setParent(editingBar_);
    bar->addWidget(toolbar_);
    toolbar_->show();
    bar->addWidget(PaletteWidgets::divider(Palette::border, editingBar_));
    column->addWidget(editingBar_);

    // The read-only text is the editor's own rendering, so reading and editing look alike.
    MacRichTextEditor::Options reading;
    reading.isEditable = false;
    reading.isActive = isActive_;
    reading.topInset = 48;
    reading.accessibleName = tr("Document");
    reader_ = new MacRichTextEditor(QString(), reading, page);
    reader_->setObjectName(QStringLiteral("document-reader"));
    reader_->setFrameShape(QFrame::NoFrame);
    column->addWidget(reader_, 1);

    MacRichTextEditor::Options options;
    options.isActive = isActive_;
    options.topInset = 48;
    options.placeholder = tr("Start writing...");
    options.accessibleName = tr("Document");
    editor_ = new MacRichTextEditor(QString(), options, page);
    editor_->setObjectName(QStringLiteral("document-editor"));
    editor_->setFrameShape(QFrame::NoFrame);
    // Changes count as typing only while the tab is editing, so text that refresh() puts into a
    // resting editor is not taken for the user's.
    connect(editor_, &MacRichTextEditor::markdownChanged, this, [this](const QString& markdown) {
        if (follower_ && isEditing())
            follower_->textDidChange(markdown);
    });
    column->addWidget(editor_, 1);
    return page;
}

void MacDocumentDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A second show without a leave in between, as when a minimised window comes back, must not
    // load again.
    if (shown_ || !follower_)
        return;
    shown_ = true;
    // Two separate runs, neither waiting for the other: the page can appear before the draft's
    // origin is known, and the notice gains its button afterwards.
    run([this] { return actions_->loadDraftOrigin(); });
    run([this] { return follower_->load(); });
}

void MacDocumentDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising. The document
    // stays loaded and shown_ stays true, so the show that follows finds nothing to do.
    if (!shown_ || !follower_ || event->spontaneous())
        return;
    shown_ = false;
    follower_->leave();
}

// A document read from a repository lets this computer's coding agent serve it while it is open;
// another repository closes the session and opens one anew.
void MacDocumentDetailView::followCodingAgent()
{
    const std::optional<QString> repository = follower_->repositoryIdentity();
    // The signal may come with the repository already being served; stopping here keeps its
    // session open.
    if (!deps_.codebase || repository == codingAgentRepository_)
        return;
    // The old session closes before the new one is asked for, as both go by the same document id.
    // From A to B this closes and then opens; from B to none it only closes, and the destructor
    // has nothing left to close.
    if (codingAgentRepository_)
        deps_.codebase->closeCodingAgent(assetId_);
    codingAgentRepository_ = repository;
    if (repository)
        deps_.codebase->refreshCodingAgent(assetId_, repository);
}

// The single place that chooses the page. It reads the current state instead of being told what
// changed, so any signal may call it, in any order and more than once.
void MacDocumentDetailView::refresh()
{
    if (!session_) {
        pages_->setCurrentWidget(emptyPage_);
        return;
    }
    const DocumentTabState& state = session_->state<DocumentTabState>();
    const bool writing = follower_->draftRun().kind == DraftRun::Kind::writing;
    // The tab may still hold the document it showed before this one: shown here, its headers or
    // cells would be saved as this document's.
    const bool another = state.asset() && state.asset()->id != assetId_;
    // Loading covers the screen only while there is no asset; a reload keeps the document in view.
    // This test precedes the one for errors, so while the tab holds another document, its error is
    // not shown as this one's.
    if ((state.isLoading() && !state.asset()) || another) {
        pages_->setCurrentWidget(writing ? writingPage_ : loadingPage_);
    } else if (state.error()) {
        // The page has to be made before its text is set, because failedText_ is created with it.
        // An error wins over an asset that is present too.
        ensureFailedPage();
        failedText_->setText(*state.error());
        pages_->setCurrentWidget(failedPage_);
    } else if (!state.asset()) {
        pages_->setCurrentWidget(emptyPage_);
    } else {
        ensureDocumentPage();
        // The page is filled before it becomes the current one, so it does not come up with the
        // contents of an earlier refresh.
        showDocument(*state.asset());
        pages_->setCurrentWidget(documentPage_);
    }
}

void MacDocumentDetailView::showDocument(const AssetDetailResponse& asset)
{
    // Both must hold: the tab is editing and this kind of document takes rich text. A kind that
    // does not is shown for reading even with the tab's flag on.
    const bool editing = isEditing() && follower_->supportsRichTextEditing(asset);
    titleRow_->setFields(DocumentTitleRow::fieldsOf(session_->state<DocumentTabState>(), actions_->overrides(),
                                                    chatPaneOpen(), titleActions_->isSaving(),
                                                    gmailDrafts_->gmailSaver().isSaving(), blockPreviewAllTypes(),
                                                    deps_.codebase != nullptr));
    titleRow_->setGmailCatchUp({gmailDrafts_->caughtUpAssetId(), gmailDrafts_->catchUpFailed()});
    showNotice(asset);
    showTitleArea(editing);
    showChatPane();
    showEmailHeaders(asset);
    headersDivider_->setVisible(editing && AssetKindDefinition::isEmail(asset.assetType));
    // The first view to claim the document wins: notebook, then blocks, then plain body.
    // showNotebook() must run each time, also for other documents, since it hides its pane and
    // clears the chrome when it declines.
    if (!showNotebook(asset) && !showBlocks(asset, editing))
        showBody(asset, editing);
}

void MacDocumentDetailView::showTitleArea(bool editing)
{
    // When reading, the divider is the last thing in the area and closes it, so no margin follows;
    // when editing, the line lies below the area and 24 pixels keep the title off it.
    titleArea_->layout()->setContentsMargins(24, 24, 24, editing ? 24 : 0);
    readingDivider_->setVisible(!editing);
    editingDivider_->setVisible(editing);
}

bool MacDocumentDetailView::showNotebook(const AssetDetailResponse& asset)
{
    const bool notebook = isNotebookDocument(asset, blockPreviewAllTypes());
    if (notebookPane_)
        notebookPane_->setVisible(notebook);
    if (!notebook) {
        showNotebookStatus();
        return false;
    }
    editingBar_->hide();
    editor_->hide();
    setReaderVisible(false);
    // showBlocks() is not called once the notebook has claimed the document, so its view has to be
    // hidden here.
    if (blockDocument_)
        blockDocument_->hide();
    if (!notebookPane_) {
        // Left empty without a client; the notebook is still made and shows its content.
        std::optional<NotebookDependencies> deps;
        if (deps_.client)
            deps = NotebookDependencies{deps_.client, deps_.sync};
        notebookPane_ = new NotebookDocumentView(assetId_, asset.title, asset.content.value_or(QString()), *notebookChrome_,
                                                 [this](const QString& text) { askAboutSelection(text); },
                                                 std::move(deps), nullptr, nullptr, documentPage_);
        bodyColumn_->addWidget(notebookPane_, 1);
        notebookPane_->show();
    }
    // Set at each refresh, not only on creation, so that a new title or new content reaches a pane
    // made earlier.
    notebookPane_->setTitle(asset.title);
    notebookPane_->setMarkdown(asset.content.value_or(QString()));
    return true;
}

bool MacDocumentDetailView::showBlocks(const AssetDetailResponse& asset, bool editing)
{
    // Blocks are for reading only: the same document turned to editing fails this test, its block
    // view is hidden, and showBody() brings up the editor.
    const bool blocks = !editing && isBlockPreviewDocument(asset, blockPreviewAllTypes());
    if (blockDocument_)
        blockDocument_->setVisible(blocks);
    if (!blocks)
        return false;
    editingBar_->hide();
    editor_->hide();
    // showBody(), which otherwise sets the router, is not reached for a block document, so the
    // hidden editor gives up the formatting commands here.
    editor_->setCommandRouter(nullptr);
    setReaderVisible(false);
    const QString content = asset.content.value_or(QString());
    if (!blockDocument_) {
        blockDocument_ = new BlockDocumentView(content, [this](const QString& text) { askAboutSelection(text); },
                                               nullptr, documentPage_);
        bodyColumn_->addWidget(blockDocument_, 1);
        blockDocument_->show();
    }
    blockDocument_->setContent(content);
    return true;
}

void MacDocumentDetailView::askAboutSelection(const QString& text)
{
    if (!session_)
        return;
    // The draft belongs to the tab, so it can be set before a pane exists; opening comes second
    // and the pane finds the quote waiting.
    session_->state<DocumentTabState>().setChatComposeDraft(quotedForChat(text));
    setChatPaneOpen(true);
}

QString MacDocumentDetailView::quotedForChat(const QString& text)
{
    // Lines a and b become "> a" and "> b", followed by an empty line where the question can
    // start. Empty lines inside the text get the mark too, which keeps the quote in one piece.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line.prepend(QStringLiteral("> "));
    return lines.join(u'\n') + QStringLiteral("\n\n");
}

// A shown pane tells the chrome of its notebook itself; once it is hidden the chrome names none.
void MacDocumentDetailView::showNotebookStatus()
{
    notebookChrome_->setEditor(nullptr);
    notebookChrome_->setNotebookId(std::nullopt);
    notebookChrome_->setHasRunnableCells(false);
    notebookChrome_->setHasActiveRuns(false);
}

void MacDocumentDetailView::showNotice(const AssetDetailResponse& asset)
{
    const DraftNotice notice = draftNotice(asset, follower_->draftRun(), actions_->overrides());
    std::vector<DraftNoticeBar::Button> buttons;
    QString symbol;
    QString text;
    // Handled before the early return below, since a sent draft has its own header and leaves the
    // bar's text empty.
    showSentHeader(notice);
    switch (notice.kind) {
    case DraftNotice::Kind::none:
    case DraftNotice::Kind::sent:
        break;
    case DraftNotice::Kind::writing:
        symbol = QStringLiteral("pencil.line");
        text = tr("Being written…");
        buttons.emplace_back(tr("Stop"), [this] { run([this] { return actions_->stopWriting(); }); });
        break;
    case DraftNotice::Kind::stopped:
        symbol = QStringLiteral("stop.circle");
        text = tr("Stopped. What was written so far is kept.");
        // The button depends on the draft's origin, which loads on its own and may not be known at
        // first; the notice then shows without it until a later refresh.
        if (rewriteTarget(asset, actions_->originTaskId(), actions_->originActionId()))
            buttons.emplace_back(tr("Write again"), [this] { run([this] { return actions_->writeAgain(); }); });
        break;
    case DraftNotice::Kind::archived:
        symbol = QStringLiteral("archivebox");
        text = archivedNoticeText(asset);
        buttons.emplace_back(tr("Move back"), [this] { run([this] { return actions_->setDraftArchived(false); }); });
        break;
    case DraftNotice::Kind::outdated:
        symbol = QStringLiteral("exclamationmark.bubble");
        text = notice.outdated->noticeText();
        buttons.emplace_back(tr("Archive"), [this] { run([this] { return actions_->setDraftArchived(true); }); });
        // Keeps a copy of the notice's details, as the notice itself is local and gone by the time
        // the button is clicked.
        buttons.emplace_back(tr("Dismiss"), [this, outdated = *notice.outdated] {
            run([this, outdated] { return actions_->dismissOutdatedNotice(outdated); });
        });
        break;
    }
    // Text and number of buttons decide whether the bar is rebuilt, so repeated refreshes leave it
    // in place. A stopped draft whose origin arrives goes from a key ending in |0 to one ending in
    // |1 and gets a new bar with "Write again".
    const QString key = text + u'|' + QString::number(buttons.size());
    if (key == noticeKey_)
        return;
    noticeKey_ = key;
    delete notice_;
    notice_ = nullptr;
    if (text.isEmpty())
        return;
    notice_ = new DraftNoticeBar(symbol, text, notice.kind == DraftNotice::Kind::outdated, std::move(buttons),
                                 documentPage_);
    noticeHolder_->addWidget(notice_);
}

// The sent header stays while it tells the same sending, so that its unfolded text stays open.
void MacDocumentDetailView::showSentHeader(const DraftNotice& notice)
{
    const bool sent = notice.kind == DraftNotice::Kind::sent;
    // A draft can count as sent without a record of the sending; the header is then still shown,
    // with an empty record.
    const std::optional<AssetDraftSent> record = sent && notice.outcome ? notice.outcome->sent : std::nullopt;
    if (sentHeader_ && sent && sentHeader_->sent() == record)
        return;
    delete sentHeader_;
    sentHeader_ = nullptr;
    if (!sent)
        return;
    sentHeader_ = new DraftSentHeader(record, documentPage_);
    noticeHolder_->addWidget(sentHeader_);
}

void MacDocumentDetailView::showDraftError()
{
    // The changed signal also comes without an error, and then nothing is shown.
    if (!actions_->error())
        return;
    QMessageBox* alert = documentAlert(QStringLiteral("document-draft-error"), tr("Something went wrong"),
                                       *actions_->error(), this);
    alert->addButton(tr("OK"), QMessageBox::RejectRole);
    // The alert has its text already. Clearing before it opens means that another changed signal
    // finds no error and puts up no second alert.
    actions_->clearError();
    alert->open();
}

// Takes a function that makes the task, not a task already made, so the action begins only inside
// the detached coroutine. Nobody waits for it; results come back through the signals connected in
// the constructor.
void MacDocumentDetailView::run(std::function<QCoro::Task<void>()> action)
{
    detach(this, [action = std::move(action)](Bound bound) -> QCoro::Task<void> { co_await bound(action()); },
           QStringLiteral("DocumentDetail"));
}

void MacDocumentDetailView::showEmailHeaders(const AssetDetailResponse& asset)
{
    // Only the area is hidden, and an existing headers view is kept for the next email.
    if (!AssetKindDefinition::isEmail(asset.assetType)) {
        headersArea_->hide();
        return;
    }
    std::optional<AssetEmailHeaders> headers = asset.data ? asset.data->emailHeaders : std::nullopt;
    if (!emailHeaders_) {
        emailHeaders_ = new MacEmailHeadersView(std::move(headers), isEditing(),
                                                [this](EmailHeaderEdits edits) { return saveHeaders(std::move(edits)); },
                                                headersArea_);
        headersArea_->layout()->addWidget(emailHeaders_);
    } else {
        emailHeaders_->setHeaders(std::move(headers));
        emailHeaders_->setEditable(isEditing());
    }
    // Set again at each refresh, because the database may not be there when the view is first
    // made. The key comes from the asset's id, so each email has its own entry in the journal.
    if (deps_.sync && deps_.sync->database())
        emailHeaders_->setJournal(deps_.sync->database()->drafts(), DraftJournal::emailHeadersKey(asset.id));
    headersArea_->show();
}

void MacDocumentDetailView::showBody(const AssetDetailResponse& asset, bool editing)
{
    editingBar_->setVisible(editing);
    editor_->setVisible(editing);
    // Must come before the reader is made visible: it may put a packet reader around the plain one
    // or take it away, and setReaderVisible() acts on whichever is outermost. Reparenting also
    // hides the reader, which the next call makes good.
    if (!editing)
        showPacketReader(asset);
    setReaderVisible(!editing);
    // Only the editor on screen takes the formatting commands.
    editor_->setCommandRouter(editing ? &session_->state<DocumentTabState>().editorCommands() : nullptr);
    if (editing) {
        // The editor takes the tab's local text, not the asset's content, which can lag behind
        // what was typed. As refreshes happen during typing, equal text is left untouched.
        const QString& local = session_->state<DocumentTabState>().text().local;
        if (editor_->markdownText() != local)
            editor_->setMarkdownText(local);
        return;
    }
    // The plain reader is given the text even when it sits inside a packet reader, which received
    // it when it was made.
    const QString content = asset.content.value_or(QString());
    if (reader_->markdownText() != content)
        reader_->setMarkdownText(content);
}

QWidget* MacDocumentDetailView::readerWidget() const
{
    // Inside a packet reader the plain one is only a part, so showing or hiding has to act on the
    // outer widget.
    return packetReader_ ? static_cast<QWidget*>(packetReader_) : reader_;
}

void MacDocumentDetailView::setReaderVisible(bool visible)
{
    readerWidget()->setVisible(visible);
}

void MacDocumentDetailView::showPacketReader(const AssetDetailResponse& asset)
{
    // The client is part of the condition because the fetcher made below dereferences it. The kind
    // is put in lower case before it is looked up.
    const bool mayCarryPacket = designReaderKinds().contains(asset.assetType.toLower()) && deps_.client;
    const QString revision = designReaderRevision(asset.updatedAt);
    if (packetReader_ && mayCarryPacket) {
        // The packet reader stays and learns only of the new revision, so a refresh does not
        // rebuild it.
        packetReader_->setRevision(revision);
        return;
    }
    if (!packetReader_ && !mayCarryPacket)
        return;
    if (packetReader_) {
        // The kind changed to one without packets: the plain text goes back in the reader's place.
        const int index = bodyColumn_->indexOf(packetReader_);
        // The reader must leave the packet reader before that is deleted, or it would be destroyed
        // with its parent.
        reader_->setParent(documentPage_);
        // Clears the member before the delete runs, so readerWidget() cannot return a widget that
        // is being destroyed.
        delete std::exchange(packetReader_, nullptr);
        bodyColumn_->insertWidget(index, reader_, 1);
        return;
    }
    // Remembers the reader's place so that its wrapper takes the same one. With headers, divider
    // and editing bar at 0 to 2 the reader is at 3, and the packet reader goes in at 3, ahead of
    // the editor.
    const int index = bodyColumn_->indexOf(reader_);
    bodyColumn_->removeWidget(reader_);
    // The codebase host's packet document pushes the packet's folder here; the plain reader reads.
    QWidget* hosted = deps_.codebase ? deps_.codebase->packetDocument(assetId_, revision, reader_) : nullptr;
    // The cast gives null for null, so no codebase host and a host that offers nothing both lead
    // to the plain packet reader below.
    packetReader_ = qobject_cast<PacketReaderHost*>(hosted);
    if (packetReader_)
        packetReader_->setParent(documentPage_);
    else
        packetReader_ = new PacketReaderHost(assetId_, revision, reader_,
                                             std::make_shared<APIPacketFetcher>(
                                                 std::make_shared<APIClient>(deps_.client->ownedBy(this))),
                                             {}, deps_.clock ? *deps_.clock : Clock::system(), documentPage_);
    bodyColumn_->insertWidget(index, packetReader_, 1);
}

// Brings the chat side in line with the stored open flag, the tab's width and the room there is.
// Refreshes, resizes and each step of a drag call it, also before the page exists, so a call that
// changes nothing must be cheap.
void MacDocumentDetailView::showChatPane()
{
    if (!documentPage_)
        return;
    const bool open = chatPaneOpen() && session_;
    // Made the first time it opens: a closed pane costs a document nothing.
    if (open && !chatPane_) {
        chatPane_ = new MacDocumentChatPaneView(assetId_, session_, isActive_, defaults_, deps_, documentPage_);
        chatSplit_->addWidget(chatPane_);
    }
    if (open) {
        // With 360 in the tab and 480 stored, the pane starts at 480, and the tab keeps that from
        // then on.
        DocumentTabState& state = session_->state<DocumentTabState>();
        // A tab that never chose a width starts at the one last dragged to.
        if (state.chatWidth() == 360 && savedChatWidth() != 360)
            state.setChatWidth(savedChatWidth());
        // The bounded width goes only to the widget and the tab keeps the wish, so a pane squeezed
        // by a narrow window gets its width back when the window grows.
        chatPane_->setFixedWidth(int(chatPaneWidth(width(), state.chatWidth())));
    }
    // The width is up to date by now; stopping here keeps drags and refreshes from starting the
    // slide anew.
    if (open == chatSide_->isOpen())
        return;
    // A screen not yet visible, as on the first refresh, takes its state at once without sliding.
    const int milliseconds = isVisible() ? motion::standard : 0;
    auto* veil = static_cast<ChatSideVeil*>(chatVeil_);
    // Opening takes two moves: one of no length to the full veil, then a fade from there to clear.
    // Closing needs only the fade to full, as the pane stands clear.
    if (open)
        veil->moveTo(1, 0);
    veil->moveTo(open ? 0 : 1, milliseconds);
    chatSide_->setOpen(open, milliseconds, Easing::easeInOut());
}

// The translation counts from where the drag began, not from the last step. The pane is on the
// trailing edge, so moving left makes it wider: from 360, a translation of -100 gives 460 if there
// is room.
void MacDocumentDetailView::dragChat(double translation, bool first)
{
    if (!session_)
        return;
    DocumentTabState& state = session_->state<DocumentTabState>();
    // Starts from the width on screen, not the one wished for. With 600 wished and 400 shown,
    // moving 10 to the right gives 390 at once; from 600 the handle would seem stuck until the
    // surplus was used up.
    if (first)
        chatDragStartWidth_ = chatPaneWidth(width(), state.chatWidth());
    // Asking for an absurdly large width returns the upper bound itself, so the limit is worked
    // out in one place only.
    const double bound = chatPaneWidth(width(), 1e9);
    state.setChatWidth(std::min(bound, std::max(chatDragStartWidth_ - translation, 280.0)));
    showChatPane();
}

void MacDocumentDetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The room for the chat depends on this widget's width, so the pane is bounded again at each
    // resize.
    showChatPane();
}

void MacDocumentDetailView::retry()
{
    // Starts observing the stored row again; without a database there is nothing to observe and
    // the button does nothing. The page changes only when the tab's signals bring a refresh.
    if (follower_ && deps_.sync && deps_.sync->database())
        follower_->startObservation(deps_.sync->database());
}

bool MacDocumentDetailView::isEditing() const
{
    // The session's flag is the one that counts; editing_ serves only a screen without a session.
    return session_ ? session_->state<DocumentTabState>().isEditing() : editing_;
}

void MacDocumentDetailView::setEditing(bool editing)
{
    if (follower_) {
        // The screen is not updated here: the tab's isEditingChanged leads to refresh(), which
        // does it.
        follower_->setEditing(editing);
        return;
    }
    editing_ = editing;
    if (emailHeaders_)
        emailHeaders_->setEditable(editing);
}

QCoro::Task<bool> MacDocumentDetailView::saveHeaders(EmailHeaderEdits edits)
{
    // The client outlives the screen: a save started here finishes after the screen has gone.
    const std::shared_ptr<APIClient> client = deps_.client;
    // Copied before the first suspension. After the wait only locals are read, so the coroutine no
    // longer needs the screen's members.
    QString id = assetId_;
    if (!client)
        co_return false;
    const DocumentEndpoints documents(*client);
    try {
        auto saving = documents.setAssetEmailHeaders(std::move(id), std::move(edits));
        const MutationResponse reply = co_await std::move(saving);
        // A reply that says it did not apply the change is a failure, as for the content.
        co_return reply.success;
    } catch (...) {
        // Any exception counts as a save that failed; the headers view learns only yes or no, not
        // the reason.
        co_return false;
    }
}

double MacDocumentDetailView::chatPaneWidth(double containerWidth, double chatWidth)
{
    // The room left beside the main text and the handle, held between 280 and 600, is the most the
    // chat may take. With 450 left, a wish of 500 gives 450 and one of 100 gives 280. With only
    // 200 left the chat still gets 280, and the main text falls below its minimum.
    const double bound = std::clamp(containerWidth - minMainWidth - chatHandleWidth, 280.0, 600.0);
    return std::min(bound, std::max(chatWidth, 280.0));
}

bool MacDocumentDetailView::chatPaneOpen() const
{
    // Read from the defaults at each call and not kept in the tab, so the choice carries over to
    // other documents that use the same defaults.
    return mac_window_defaults::docChatOpen.read(defaults_);
}

void MacDocumentDetailView::setChatPaneOpen(bool open)
{
    // Written first, because showChatPane() reads the flag back from the defaults to decide what
    // to do.
    mac_window_defaults::docChatOpen.write(defaults_, open);
    showChatPane();
}

double MacDocumentDetailView::savedChatWidth() const
{
    return mac_window_defaults::docChatWidth.read(defaults_);
}

void MacDocumentDetailView::setSavedChatWidth(double width)
{
    mac_window_defaults::docChatWidth.write(defaults_, width);
}

bool MacDocumentDetailView::blockPreviewAllTypes() const
{
    return mac_window_defaults::blockPreviewAllTypes.read(defaults_);
}

void MacDocumentDetailView::setBlockPreviewAllTypes(bool all)
{
    // Only stores the choice; the page follows at the next refresh, when showNotebook() and
    // showBlocks() read it.
    mac_window_defaults::blockPreviewAllTypes.write(defaults_, all);
}

} // namespace keldra
