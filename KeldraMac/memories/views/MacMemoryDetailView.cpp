/*
 * Runs the screen of one memory: a spinner until a model is bound, then a header, at times a
 * banner, and a body that switches between skeleton, failure and tab content, with the ask bar
 * floating over it. Showing the screen leads through bindOnceTabShowsThis to bindAndLoad, which
 * finds or makes the model, binds and loads it; the model's signals then drive the refresh
 * methods. appearance_ changes with every show and hide, which lets a load from an earlier
 * appearance notice that it is out of date. Hiding stops dictation, deactivates the model and
 * writes the notes.
 */
#include "memories/views/MacMemoryDetailView.h"

#include "api/APIClient.h"
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacWindowDefaults.h"
#include "chat/views/MacMinimizableChatBar.h"
#include "core/Detached.h"
#include "memories/MemoriesViewModel.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryAskAIBar.h"
#include "memories/views/MacMemoryDetailHeader.h"
#include "memories/views/MacMemoryNotesTab.h"
#include "memories/views/MacMemoryScreenState.h"
#include "memories/views/MacMemorySummaryTab.h"
#include "memories/views/MacMemoryTranscriptTab.h"
#include "sync/DetailShapeSubscribing.h"
#include "sync/ShapeSyncManager.h"
#include "threads/views/ThreadUpdateNoteBanner.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

const QString detailViewTag = QStringLiteral("MacMemoryDetailView");

constexpr int detailAskBarMaxWidth = 680;
constexpr int detailAskBarSideInset = 48;
// The floating bar keeps its own bottom padding.
constexpr int detailAskBarBottomInset = 0;
// Taken off the ask bar's room while the insights sidebar shows; refreshAskBar passes it to
// setTrailingInset.
constexpr int detailSidebarAllowance = 241;

// A plain child widget does not paint its own background unless auto-fill is on. The lambda refers
// to the widget itself, which is also the connection's context, so the connection ends with it.
void detailFillBackground(QWidget& widget, PaletteWidgets::Role colour)
{
    widget.setAutoFillBackground(true);
    const auto paint = [&widget, colour] {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, colour());
        widget.setPalette(palette);
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &widget, paint);
}

QLabel* detailText(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                   QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, font, colour, parent);
    label->setText(text);
    return label;
}

QPushButton* detailRetryButton(const QString& objectName, bool small, QWidget* parent)
{
    auto* button = new QPushButton(QObject::tr("Retry"), parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    const auto paint = [button, small] {
        // The colour is written into the sheet as text, so a change of appearance needs the sheet
        // built again. %1 stands for both the text and the border.
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px;"
                                             " padding: %2; background: transparent; }")
                                  .arg(Palette::accent().name(), small ? QStringLiteral("2px 8px")
                                                                       : QStringLiteral("4px 14px")));
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, button, paint);
    return button;
}

// The placeholder bars of a loading memory: two title bars of 85 % and 55 % of the width, then
// three lines of 100 %, 97 % and 70 %.
class DetailSkeletonBars : public QWidget {
public:
    explicit DetailSkeletonBars(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("memory-skeleton-bars"));
        setMinimumHeight(heightNeeded());
        setMaximumWidth(720);
        // Nothing but a repaint is needed here, because paintEvent asks the palette for the colour
        // each time.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = this->width();
        qreal y = 0;
        for (const Bar& bar : bars) {
            // The gap is added before a bar is drawn and its height after, so the second bar
            // starts at 22 + 16 = 38. At a width of 720 the first bar is 612 wide and the second
            // 396.
            y += bar.gapAbove;
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0, y, width * bar.fraction, bar.height), 6, 6);
            painter.fillPath(shape, Palette::quietFill());
            y += bar.height;
        }
    }

private:
    struct Bar {
        qreal fraction;
        int height;
        int gapAbove;
    };
    static constexpr Bar bars[] = {{0.85, 22, 0}, {0.55, 22, 16}, {1.0, 14, 28}, {0.97, 14, 8}, {0.70, 14, 8}};

    // Adds up the same gaps and heights that paintEvent steps through: 22 + 38 + 42 + 22 + 22 =
    // 146. Taken from the table, it follows any change to the bars.
    static int heightNeeded()
    {
        int height = 0;
        for (const Bar& bar : bars)
            height += bar.gapAbove + bar.height;
        return height;
    }
};

// The body's layers: the tab's content filling it, and the Ask AI bar floating over its bottom,
// centred in the width left beside the insights sidebar.
class DetailBodyLayers : public QWidget {
public:
    explicit DetailBodyLayers(QWidget* parent) : QWidget(parent)
    {
        for (QVariantAnimation* animation : {&slide_, &rise_}) {
            animation->setDuration(200);
            animation->setEasingCurve(Easing::easeInOut());
        }
        // Both animations only store a number and call arrange, which alone works out the bar's
        // place. They can therefore run at the same time, and a resize in between uses the values
        // reached so far.
        connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            trailingInset_ = value.toInt();
            arrange();
        });
        connect(&rise_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            drop_ = value.toInt();
            arrange();
        });
    }

    // Only the geometry is managed here; the content must already be a child of the layers.
    void setContent(QWidget* content)
    {
        content_ = content;
        arrange();
    }
    void removeBar()
    {
        // The member is cleared before the deletion, so an arrange set off by it finds no bar.
        delete std::exchange(bar_, nullptr);
        rise_.stop();
    }
    bool animates() const { return isVisible() && !MotionPreference::shared().reduceMotion(); }
    // The bar comes up from the bottom edge as it fades in; the one it replaces, which the layers
    // take over, goes down and fades out.
    void setBar(QWidget* bar)
    {
        // The old bar leaves bar_ first, so arrange no longer places it and cannot work against
        // its falling animation.
        if (QWidget* leaving = std::exchange(bar_, nullptr)) {
            if (!animates()) {
                delete leaving;
            } else {
                // A child of the leaving bar, so it cannot outlive the widget it moves. No start
                // value is set: the fall begins where the bar is, even if it was still rising.
                auto* fall = new QPropertyAnimation(leaving, "pos", leaving);
                fall->setDuration(200);
                fall->setEasingCurve(Easing::easeInOut());
                fall->setEndValue(leaving->pos() + QPoint(0, leaving->height() + detailAskBarBottomInset));
                fall->start(QAbstractAnimation::DeleteWhenStopped);
                fade::to(leaving, 0, 200, [leaving] { leaving->deleteLater(); });
            }
        }
        bar_ = bar;
        rise_.stop();
        // A rise that was cut short would leave its last drop behind and put a bar shown without
        // animation too low.
        drop_ = 0;
        if (bar_ && animates()) {
            bar_->setParent(this);
            bar_->show();
            // A bar 90 high in layers 600 high starts 90 below its place, just under the bottom
            // edge, and drop_ then runs from 90 to 0.
            rise_.setStartValue(std::min(bar_->sizeHint().height(), height()) + detailAskBarBottomInset);
            rise_.setEndValue(0);
            rise_.start();
            // Makes the bar transparent at once, so that the fade to full opacity has somewhere to
            // start.
            fade::to(bar_, 0, 0);
            fade::to(bar_, 1, 200);
        }
        arrange();
    }
    // Moves the bar aside for the sidebar, or back, over a fifth of a second.
    void setTrailingInset(int inset)
    {
        // Compared with the target and not with the present inset: refreshAskBar calls this on
        // every refresh, and a slide already on its way to the same inset must not start over.
        if (inset == target_)
            return;
        target_ = inset;
        slide_.stop();
        // With nothing to see moving, the inset is set at once; a bar that comes later is then
        // placed correctly from the start.
        if (MotionPreference::shared().reduceMotion() || !isVisible() || !bar_) {
            trailingInset_ = inset;
            arrange();
            return;
        }
        // Starts from where an interrupted slide has got to. Closing the sidebar with the inset at
        // 120 on its way to 241 goes back from 120, without a jump.
        slide_.setStartValue(trailingInset_);
        slide_.setEndValue(inset);
        slide_.start();
    }
    int trailingInset() const { return trailingInset_; }

    // Width 1000 without the sidebar: the room is 1000 - 96 = 904, the bar 680 wide at x = 48 +
    // 224 / 2 = 160, and its widget 704 wide at 148 because of the shadow. With an inset of 241
    // the room is 663, so the bar is 663 wide at 48. In a very narrow screen the room stops at 0
    // instead of going negative.
    void arrange()
    {
        if (content_)
            content_->setGeometry(rect());
        // isHidden is true only for a bar that is itself hidden, so one whose screen is not on
        // show yet is still placed.
        if (!bar_ || bar_->isHidden())
            return;
        const int room = std::max(0, width() - 2 * detailAskBarSideInset - trailingInset_);
        const int barWidth = std::min(detailAskBarMaxWidth, room);
        const int barHeight = std::min(bar_->sizeHint().height(), height());
        const int x = detailAskBarSideInset + (room - barWidth) / 2;
        // The card's shadow lies in a margin beside it, outside the card's width.
        const int shadow = MacMemoryAskAIBar::cardShadowSide;
        bar_->setGeometry(x - shadow, height() - detailAskBarBottomInset - barHeight + drop_, barWidth + 2 * shadow,
                          barHeight);
        bar_->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(); }
    // The bar asks for another height when what it shows changes: the growing question, the one
    // row while an answer streams, folded or unfolded.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            arrange();
        return QWidget::event(event);
    }

private:
    QWidget* content_ = nullptr;
    QWidget* bar_ = nullptr;
    int trailingInset_ = 0;
    // Where the slide is heading, while trailingInset_ is where it is now; the two are equal when
    // nothing moves.
    int target_ = 0;
    // How far below its place the rising bar still is.
    int drop_ = 0;
    QVariantAnimation slide_;
    QVariantAnimation rise_;
};

} // namespace

// Builds the empty pages and the connections; the model waits until the screen is shown. The
// fallback session is made from the members tabId_ and memoryId_, since the parameters have been
// moved from by then. tabState_ is a plain pointer to the session's state, and the screen shares
// ownership of the session for as long as it uses it.
MacMemoryDetailView::MacMemoryDetailView(const MacViewEnvironment& environment, QString memoryId, QString tabId,
                                         std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , memoryId_(std::move(memoryId))
    , tabId_(std::move(tabId))
    // A screen shown outside a tab keeps its memory's state in a session of its own.
    , session_(session ? std::move(session)
                       : std::make_shared<MacTabSession>(tabId_, MacSection::memories, memoryId_, isActive))
    , isActive_(isActive)
    , tabState_(&session_->state<MemoryTabState>())
    , screen_(new MacMemoryScreenState(this))
{
    setObjectName(QStringLiteral("memory-detail"));
    detailFillBackground(*this, &Palette::pageBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);
    progress_ = makeProgress();
    pages_->addWidget(progress_);
    boundPage_ = new QWidget(pages_);
    boundPage_->setObjectName(QStringLiteral("memory-bound"));
    boundColumn_ = new QVBoxLayout(boundPage_);
    boundColumn_->setContentsMargins(0, 0, 0, 0);
    boundColumn_->setSpacing(0);
    auto* layers = new DetailBodyLayers(boundPage_);
    layers->setObjectName(QStringLiteral("memory-body"));
    // Must stay a direct child of the layers: bind, refreshAskBar and makeAskBar get back to them
    // by casting body_->parentWidget().
    body_ = new QStackedWidget(layers);
    layers->setContent(body_);
    skeleton_ = makeSkeleton();
    body_->addWidget(skeleton_);
    failure_ = makeFailure();
    body_->addWidget(failure_);
    contentPage_ = new QWidget(body_);
    contentPage_->setObjectName(QStringLiteral("memory-content"));
    contentColumn_ = new QVBoxLayout(contentPage_);
    contentColumn_->setContentsMargins(0, 0, 0, 0);
    contentColumn_->setSpacing(0);
    body_->addWidget(contentPage_);
    boundColumn_->addWidget(layers, 1);
    pages_->addWidget(boundPage_);
    pages_->setCurrentWidget(progress_);

    // Only the shortcut reaches it: the action has no button and is on while a text note shows.
    saveNote_ = new QAction(tr("Save note"), this);
    saveNote_->setObjectName(QStringLiteral("memory-save-note"));
    saveNote_->setShortcut(QKeySequence::Save);
    // The shortcut works while the focus is in this screen or one of its children, so other
    // screens in the same window do not compete for the key.
    saveNote_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    saveNote_->setEnabled(false);
    connect(saveNote_, &QAction::triggered, this, &MacMemoryDetailView::saveNoteNow);
    addAction(saveNote_);

    AccountState& account = environment_.account;
    connect(&account, &AccountState::pendingMemoryActionsChanged, this, [this] {
        // The signal does not say which memory is meant, so only the screen whose memory has an
        // action waiting goes on.
        if (environment_.account.pendingMemoryActions().contains(memoryId_))
            runPendingMemoryAction();
    });
    connect(&account, &AccountState::isRecordingChanged, this, [this] {
        if (environment_.account.isRecording())
            stopDictation();
    });
    connect(&account, &AccountState::threadUpdateNotesChanged, this, &MacMemoryDetailView::refreshBanner);
    connect(&account, &AccountState::pendingTextNoteIdsChanged, this, &MacMemoryDetailView::refreshBody);
    connect(session_.get(), &MacTabSession::lifecycleChanged, this, [this] {
        if (session_->lifecycle() != MacTabSession::Lifecycle::active)
            stopDictation();
    });
    connect(session_.get(), &MacTabSession::itemIdChanged, this, &MacMemoryDetailView::bindOnceTabShowsThis);
    connect(tabState_, &MemoryTabState::selectedTabChanged, this, [this] {
        rebuildContent();
        refreshAskBar();
    });
}

MacMemoryDetailView::~MacMemoryDetailView()
{
    // A screen taken down while shown gets no hide event of its own.
    if (appeared_)
        disappear();
    // The tabs and bars use the screen state as they go (the notes stop dictation and send a waiting
    // save), and the state, a child made before them, would otherwise be deleted first.
    delete pages_;
}

QString MacMemoryDetailView::selectedChatModelId() const
{
    return mac_window_defaults::selectedChatModel.read(environment_.defaults);
}

void MacMemoryDetailView::setSelectedChatModelId(const QString& modelId)
{
    mac_window_defaults::selectedChatModel.write(environment_.defaults, modelId);
}

bool MacMemoryDetailView::sidebarOpen() const
{
    return mac_window_defaults::memorySidebarOpen.read(environment_.defaults);
}

void MacMemoryDetailView::setSidebarOpen(bool open)
{
    // Written first, because the header's toggle and refreshAskBar read the setting back. Only the
    // summary tab is handed the value.
    mac_window_defaults::memorySidebarOpen.write(environment_.defaults, open);
    if (header_)
        header_->applySidebarToggle();
    if (summaryTab_)
        summaryTab_->setSidebarOpen(open);
    refreshAskBar();
}

bool MacMemoryDetailView::isAskAIMinimized() const
{
    return mac_window_defaults::chatBarMinimized.read(environment_.defaults);
}

void MacMemoryDetailView::setIsAskAIMinimized(bool minimized)
{
    mac_window_defaults::chatBarMinimized.write(environment_.defaults, minimized);
    // Tells the tabs that exist now; one built later reads the setting when it is made.
    if (transcriptTab_)
        transcriptTab_->setIsAskAIMinimized(minimized);
    if (summaryTab_)
        summaryTab_->setIsAskAIMinimized(minimized);
}

// The bound model decides. Before there is one, a memory counts as a text note only while the
// account lists it as pending.
bool MacMemoryDetailView::isTextNote() const
{
    if (boundViewModel_)
        return boundViewModel_->isTextNote();
    return environment_.account.pendingTextNoteIds().contains(memoryId_);
}

bool MacMemoryDetailView::isInsightsSidebarShown() const
{
    return !isTextNote() && tabState_->selectedTab() == MacMemoryTab::summary && sidebarOpen();
}

// Read from the two page stacks rather than kept separately, so it cannot differ from what is on
// screen. A body page that is neither content nor failure is the skeleton.
MacMemoryDetailView::Shown MacMemoryDetailView::shown() const
{
    if (!boundViewModel_)
        return Shown::progress;
    const QWidget* page = body_->currentWidget();
    return page == contentPage_ ? Shown::content : page == failure_ ? Shown::failure : Shown::skeleton;
}

void MacMemoryDetailView::selectTab(MacMemoryTab tab)
{
    tabState_->setSelectedTab(tab);
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void MacMemoryDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as minimising and restoring the window;
    // they do not count as leaving or entering the screen.
    if (!event->spontaneous() && !appeared_)
        appear();
}

void MacMemoryDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && appeared_)
        disappear();
}

void MacMemoryDetailView::appear()
{
    appeared_ = true;
    // Counted up here and in disappear: a load begun at 3 finds 4 after a hide and 5 after the
    // next show, so it never mistakes a later appearance for its own.
    ++appearance_;
    bindOnceTabShowsThis();
}

// A tab moving to this memory shows the screen before it lets go of what the previous item left
// and names its new item. Binding waits for that: what it started would be dropped with the
// previous item's state, and loaded a second time.
void MacMemoryDetailView::bindOnceTabShowsThis()
{
    // Called both on showing and when the tab's item changes, in either order; whichever call
    // first finds every condition met does the binding.
    if (!appeared_ || boundAppearance_ == appearance_ || session_->itemId() != memoryId_
        || session_->lifecycle() == MacTabSession::Lifecycle::disposed)
        return;
    // Noted before the task starts, so that a further item change in the same appearance does not
    // start a second load.
    boundAppearance_ = appearance_;
    detach(this, [this](Bound) { return bindAndLoad(); }, detailViewTag);
}

void MacMemoryDetailView::disappear()
{
    appeared_ = false;
    ++appearance_;
    stopDictation();
    // The tab may already show the next memory, whose screen came up before this one went: only
    // this memory's model is let go.
    const std::shared_ptr<MemoryDetailViewModel> held = tabState_->viewModel();
    // If the tab has already moved on, held is the next memory's model and is left running.
    if (held && held->memoryId() == memoryId_)
        held->deactivate();
    // This screen's own model still has to be deactivated when the tab no longer holds it. The
    // comparison keeps a model that is both held and bound from being deactivated twice.
    if (boundViewModel_ && boundViewModel_ != held)
        boundViewModel_->deactivate();
    screen_->notesSave.stop();
    // The pending save was just dropped: what the notes hold now is written on the way out, for a
    // recording's notes as for a text note.
    if (boundViewModel_) {
        // Captures the model, the app state and the ids but not the screen, which may be deleted
        // before the save has finished.
        detach([model = boundViewModel_, appState = &environment_.appState, tabId = tabId_,
                memoryId = memoryId_]() { return saveNoteAndRetitle(model, *appState, tabId, memoryId); },
               detailViewTag);
    }
}

void MacMemoryDetailView::stopDictation()
{
    screen_->dictation.stop();
}

// ---- Binding and loading -----------------------------------------------------------------------

QCoro::Task<void> MacMemoryDetailView::bindAndLoad()
{
    const Bound bound(this);
    // Checked after each wait below. Without it, a load left over from an earlier appearance would
    // go on to replace the tab's notes text and run a queued action for a screen that has been
    // hidden since.
    const int appearance = appearance_;
    const auto current = [this, appearance] { return appearance == appearance_; };
    const std::shared_ptr<APIClient> client = environment_.apiClient();
    // Nothing new is bound without a client, and the page on show stays; a later appearance tries
    // again.
    if (!client)
        co_return;
    const std::shared_ptr<ShapeSyncManager> sync = environment_.shapeSyncManager();

    // The tab may still hold the previous memory's model while it moves on to this one.
    std::shared_ptr<MemoryDetailViewModel> model = tabState_->viewModel();
    // A model of this same memory is reused, with the notes and details it already holds, when the
    // user comes back to the tab.
    if (!model || model->memoryId() != memoryId_)
        model = std::make_shared<MemoryDetailViewModel>(memoryId_, client, false);
    // Set on a reused model too, since the sync manager may be another one, or gone, since the
    // last appearance.
    model->setDatabase(sync ? sync->database() : nullptr);
    model->setShapeSyncManager(sync ? DetailShapeSubscribing::over(*sync) : nullptr);

    const std::vector<MemoryItem>& listed = MemoriesViewModel::shared(environment_.appState).memories();
    const auto item = std::find_if(listed.begin(), listed.end(), [this](const MemoryItem& each) {
        return each.id == memoryId_;
    });
    const bool found = item != listed.end();
    if (found)
        model->primeShell(item->title, item->updatedAt, item->durationSeconds);
    const bool pendingNote = environment_.account.pendingTextNoteIds().contains(memoryId_);
    // Two sources can tell before the load that this is a text note: the account's pending ids and
    // the type in the memories list.
    model->setKnownTextNote(pendingNote || (found && item->type == MemoryType::textNote));

    tabState_->setViewModel(model);
    bind(model);

    // Only a model that has no creation state yet is marked as pending; any other state, left from
    // an earlier appearance, is not reset.
    if (pendingNote && model->creation().kind == MemoryDetailViewModel::NoteCreation::Kind::notNeeded)
        model->setCreation(MemoryDetailViewModel::NoteCreation::pending());
    // The note's creation is waited for here, so the load below does not start until it is over.
    if (model->creation().kind == MemoryDetailViewModel::NoteCreation::Kind::pending) {
        auto creating = model->ensureNoteCreated();
        co_await bound(std::move(creating));
        if (!current())
            co_return;
    }

    // What the memory suggests doing next is read alongside the load, on each appearance.
    auto loading = model->load();
    // QCoro tasks start running when called, so both requests are under way before the first
    // co_await; awaiting each call directly would run them one after the other.
    auto reloadingActions = model->reloadPotentialActions();
    // The memory's chat is set up once per tab: it is about this memory.
    if (!tabState_->chatDidConfigure())
        tabState_->openChat(client, sync ? sync->database() : nullptr, memoryId_);
    co_await bound(std::move(loading));
    if (!current())
        co_return;
    co_await bound(std::move(reloadingActions));
    if (!current())
        co_return;

    // The tab's own text wins only while it has some and the model's notes carry unsaved edits.
    const EditedText& notes = model->notes();
    // With local "ab" and base "a" there are unsaved edits, and a tab text of "abc" stays. With
    // local and base both "a", the tab takes "a".
    if (tabState_->localNotesText().isEmpty() || notes.local == notes.base)
        tabState_->setLocalNotesText(notes.local);

    auto refreshing = model->refresh();
    co_await bound(std::move(refreshing));
    if (!current())
        co_return;
    // A text note is saved once it has loaded, and the tab takes over the title if the save
    // returns one.
    if (model->isTextNote()) {
        auto saving = saveNoteAndRetitle(model, environment_.appState, tabId_, memoryId_);
        co_await bound(std::move(saving));
        if (!current())
            co_return;
    }
    // Last, because a queued action needs the loaded detail.
    runPendingMemoryAction();
}

void MacMemoryDetailView::bind(std::shared_ptr<MemoryDetailViewModel> model)
{
    // Coming back with the same model keeps the header, the tab content and the ask bar as they
    // are.
    if (model == boundViewModel_)
        return;
    if (boundViewModel_)
        disconnect(boundViewModel_.get(), nullptr, this, nullptr);
    // Kept until what shows it is gone.
    const std::shared_ptr<MemoryDetailViewModel> previous = std::exchange(boundViewModel_, std::move(model));
    if (!boundViewModel_) {
        pages_->setCurrentWidget(progress_);
        return;
    }
    // What holds on to a model is made for each model: the header, the tab and the ask bar.
    delete std::exchange(header_, nullptr);
    delete std::exchange(tabContent_, nullptr);
    // These pointed into the tab content that has just been deleted.
    transcriptTab_ = nullptr;
    summaryTab_ = nullptr;
    // Otherwise rebuildContent could take the same tab for already built and leave the content
    // page empty.
    contentBuiltFor_.reset();
    // At once: the bar must not outlive the model it shows.
    if (std::exchange(askBar_, nullptr))
        static_cast<DetailBodyLayers*>(body_->parentWidget())->removeBar();
    header_ = new MacMemoryDetailHeader(*boundViewModel_, *tabState_, environment_, memoryId_, tabId_, boundPage_);
    // The header has written the setting and redrawn its toggle before it emits, so only the
    // summary tab and the bar's inset are left to update.
    connect(header_, &MacMemoryDetailHeader::sidebarOpenChanged, this, [this](bool open) {
        if (summaryTab_)
            summaryTab_->setSidebarOpen(open);
        refreshAskBar();
    });
    boundColumn_->insertWidget(0, header_);
    header_->show();
    watchModel(*boundViewModel_);
    pages_->setCurrentWidget(boundPage_);
    // Called by hand, because a reused model may have loaded long ago and need not send any signal
    // now.
    refreshBanner();
    refreshBody();
    refreshConfirmation();
}

void MacMemoryDetailView::watchModel(MemoryDetailViewModel& model)
{
    for (auto changed : {&MemoryDetailViewModel::detailChanged, &MemoryDetailViewModel::errorChanged,
                         &MemoryDetailViewModel::didTimeoutChanged, &MemoryDetailViewModel::knownTextNoteChanged,
                         &MemoryDetailViewModel::isLoadingChanged})
        connect(&model, changed, this, &MacMemoryDetailView::refreshBody);
    // Copies each change of the notes into the tab state, which outlives this screen, so that the
    // text is there for the tab's next one.
    connect(&model, &MemoryDetailViewModel::notesChanged, this, [this] {
        tabState_->setLocalNotesText(boundViewModel_ ? boundViewModel_->notes().local : QString());
    });
    connect(&model, &MemoryDetailViewModel::isImprovingNotesChanged, this, [this] {
        if (boundViewModel_ && boundViewModel_->isImprovingNotes())
            stopDictation();
    });
    connect(&model, &MemoryDetailViewModel::isDeletedChanged, this, [this] {
        if (!boundViewModel_ || !boundViewModel_->isDeleted())
            return;
        // After the model's own change has been told everyone: closing the tab takes this screen down.
        QMetaObject::invokeMethod(
            &environment_.appState,
            [appState = &environment_.appState, tabId = tabId_, memoryId = memoryId_] {
                // Runs later from the event loop, with the app state as context and the ids
                // captured by copy, so it does not need this screen to exist any more.
                appState->closeTab(tabId, MacSection::memories, memoryId);
            },
            Qt::QueuedConnection);
    });
    connect(&model, &MemoryDetailViewModel::retranscribeNeedsConfirmationChanged, this,
            &MacMemoryDetailView::refreshConfirmation);
}

// Starts only the load, on the model the tab holds now; the outcome comes back through the model's
// signals to refreshBody.
void MacMemoryDetailView::retry()
{
    if (const std::shared_ptr<MemoryDetailViewModel> model = tabState_->viewModel())
        detach([model]() { return model->load(); }, detailViewTag);
}

// ---- Queued actions and saving -----------------------------------------------------------------

void MacMemoryDetailView::runPendingMemoryAction()
{
    // Checked before the action is taken from the account, so one that arrives during loading
    // stays queued until bindAndLoad calls this again at its end.
    if (!boundViewModel_ || !boundViewModel_->detail())
        return;
    const std::optional<MacMemoryActionKind> action = environment_.account.takePendingMemoryAction(memoryId_);
    if (!action)
        return;
    const std::shared_ptr<MemoryDetailViewModel> model = boundViewModel_;
    switch (*action) {
    case MacMemoryActionKind::retranscribe:
        selectTab(MacMemoryTab::transcript);
        // False marks the first attempt; confirmationClosed calls with true once the user has
        // agreed to lose the edits.
        detach([model]() { return model->retranscribe(false); }, detailViewTag);
        break;
    case MacMemoryActionKind::regenerateSummary:
        detach([model]() { return model->summarize(); }, detailViewTag);
        break;
    }
}

// The coroutine holds the model through its own shared pointer, so a save started while the screen
// goes away can finish. When the flush gives no title, the tab keeps the one it has. The app state
// is a reference and must outlive the wait.
QCoro::Task<void> MacMemoryDetailView::saveNoteAndRetitle(std::shared_ptr<MemoryDetailViewModel> model,
                                                          AppState& appState, QString tabId, QString memoryId)
{
    auto flushing = model->flushNotes();
    const std::optional<QString> title = co_await std::move(flushing);
    if (title)
        appState.updateTab(tabId, MacSection::memories, memoryId, memoryId, *title, std::nullopt);
}

void MacMemoryDetailView::saveNoteNow()
{
    if (!isTextNote())
        return;
    // The delayed save is dropped first, since the one started below writes the same notes.
    screen_->notesSave.stop();
    if (!boundViewModel_)
        return;
    detach([model = boundViewModel_, appState = &environment_.appState, tabId = tabId_, memoryId = memoryId_]() {
        return saveNoteAndRetitle(model, *appState, tabId, memoryId);
    }, detailViewTag);
}

// ---- Retranscribe confirmation -----------------------------------------------------------------

void MacMemoryDetailView::refreshConfirmation()
{
    const bool needed = boundViewModel_ && boundViewModel_->retranscribeNeedsConfirmation();
    // The dialog follows the model's flag: raising it again while the dialog is open does not
    // bring up a second one.
    if (needed && !confirmation_) {
        confirmation_ = new QMessageBox(QMessageBox::Warning, tr("Replace your edits?"),
                                        tr("This transcript has been edited. Retranscribing rebuilds the speakers and "
                                           "lines from the recording and replaces your edits."),
                                        QMessageBox::NoButton, this);
        confirmation_->setObjectName(QStringLiteral("memory-retranscribe-confirmation"));
        // The dialog's own title line, since a window title is not shown everywhere.
        confirmation_->setInformativeText(confirmation_->text());
        confirmation_->setText(tr("Replace your edits?"));
        QPushButton* replace = confirmation_->addButton(tr("Retranscribe and Replace"), QMessageBox::DestructiveRole);
        replace->setObjectName(QStringLiteral("memory-retranscribe-replace"));
        QPushButton* cancel = confirmation_->addButton(tr("Cancel"), QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("memory-retranscribe-cancel"));
        // Pressing Return keeps the edits; replacing them takes a deliberate click.
        confirmation_->setDefaultButton(cancel);
        QMessageBox* dialog = confirmation_;
        // The buttons are custom ones, so the clicked button is compared instead of using the
        // signal's result code. Cancel and Escape both give false.
        connect(dialog, &QDialog::finished, this, [this, dialog, replace] {
            confirmationClosed(dialog->clickedButton() == replace);
        });
        // Returns at once and leaves the event loop running; the answer arrives through finished.
        confirmation_->open();
    } else if (!needed && confirmation_) {
        // Gone from the model: the dialog goes without acting.
        QMessageBox* dialog = std::exchange(confirmation_, nullptr);
        // Closing emits finished, which would otherwise reach confirmationClosed and be handled as
        // an answer from the user.
        disconnect(dialog, &QDialog::finished, this, nullptr);
        dialog->close();
        dialog->deleteLater();
    }
}

void MacMemoryDetailView::confirmationClosed(bool replace)
{
    // Cleared before the flag is lowered below: that change leads back to refreshConfirmation,
    // which then finds no dialog to close. The deletion is put off because this runs inside the
    // dialog's own signal.
    if (QMessageBox* dialog = std::exchange(confirmation_, nullptr))
        dialog->deleteLater();
    const std::shared_ptr<MemoryDetailViewModel> model = tabState_->viewModel();
    if (!model)
        return;
    model->setRetranscribeNeedsConfirmation(false);
    if (replace)
        detach([model]() { return model->retranscribe(true); }, detailViewTag);
}

// ---- What shows --------------------------------------------------------------------------------

void MacMemoryDetailView::refreshBanner()
{
    if (!boundViewModel_)
        return;
    delete banner_;
    banner_ = ThreadUpdateNoteBanner::forMemory(environment_.account, memoryId_, boundPage_);
    if (banner_) {
        banner_->setObjectName(QStringLiteral("memory-thread-update"));
        // Index 1 puts it between the header at 0 and the body, which moves down.
        boundColumn_->insertWidget(1, banner_);
        banner_->show();
    }
}

void MacMemoryDetailView::refreshBody()
{
    // Done before the check for a model, since a pending note counts as a text note without one.
    saveNote_->setEnabled(isTextNote());
    if (!boundViewModel_)
        return;
    const MemoryDetailViewModel& model = *boundViewModel_;
    // Content comes before failure: once a memory has its detail, a later error does not take it
    // off the screen, and a text note shows its notes even with no detail.
    if (model.detail() || model.isTextNote()) {
        // The page has to be current before rebuildContent, which does nothing while another page
        // shows.
        body_->setCurrentWidget(contentPage_);
        rebuildContent();
    } else if (model.error()) {
        failureText_->setText(*model.error());
        body_->setCurrentWidget(failure_);
    } else {
        body_->setCurrentWidget(skeleton_);
    }
    // The notice is part of the skeleton page, so it is seen only while that page is current,
    // whatever its own setting.
    syncingNotice_->setVisible(model.didTimeout());
    refreshAskBar();
}

void MacMemoryDetailView::rebuildContent()
{
    if (!boundViewModel_ || body_->currentWidget() != contentPage_)
        return;
    const bool textNote = isTextNote();
    const MacMemoryTab tab = textNote ? MacMemoryTab::notes : tabState_->selectedTab();
    // The kind is part of the key: when a memory on its notes tab turns out to be a text note,
    // {notes, false} becomes {notes, true} and the tab is made anew. An equal key returns early,
    // so the model's many signals do not rebuild the tab under the user's hands.
    const std::pair<MacMemoryTab, bool> wanted{tab, textNote};
    if (contentBuiltFor_ == wanted)
        return;
    contentBuiltFor_ = wanted;
    delete tabContent_;
    transcriptTab_ = nullptr;
    tabContent_ = makeTabContent(*boundViewModel_, tab);
    contentColumn_->addWidget(tabContent_, 1);
    tabContent_->show();
    fade::to(tabContent_, 0, 0);
    fade::to(tabContent_, 1, 200);
}

void MacMemoryDetailView::refreshAskBar()
{
    auto* layers = body_ ? static_cast<DetailBodyLayers*>(body_->parentWidget()) : nullptr;
    if (!layers)
        return;
    // Wanted for a recording's summary and transcript alike, so switching between those two keeps
    // the same bar and what it shows.
    const bool wanted = boundViewModel_ && body_->currentWidget() == contentPage_ && !isTextNote()
                        && tabState_->selectedTab() != MacMemoryTab::notes;
    if (wanted && !askBar_) {
        askBar_ = makeAskBar(*boundViewModel_);
        askBar_->setParent(layers);
        askBar_->show();
        layers->setBar(askBar_);
    } else if (!wanted && askBar_) {
        // The pointer is only dropped here: the layers let the bar fall and fade, and delete it
        // themselves.
        askBar_ = nullptr;
        layers->setBar(nullptr);
    }
    // Set even when there is no bar, so the next one appears with the right room beside the
    // sidebar.
    layers->setTrailingInset(isInsightsSidebarShown() ? detailSidebarAllowance : 0);
}

QWidget* MacMemoryDetailView::makeTabContent(MemoryDetailViewModel& model, MacMemoryTab tab)
{
    switch (tab) {
    case MacMemoryTab::summary:
        return makeSummaryTab(model);
    case MacMemoryTab::transcript:
        transcriptTab_ = new MacMemoryTranscriptTab(model, *tabState_, tabState_->audioPlayer(), memoryId_,
                                                    &environment_, contentPage_);
        transcriptTab_->setIsAskAIMinimized(isAskAIMinimized());
        return transcriptTab_;
    // Leaves the switch for the return below it, which gives every path through the function a
    // widget.
    case MacMemoryTab::notes:
        break;
    }
    return makeNotesTab(model);
}

QWidget* MacMemoryDetailView::makeSummaryTab(MemoryDetailViewModel& model)
{
    summaryTab_ = new MacMemorySummaryTab(model, *tabState_, *screen_, environment_.defaults, &environment_,
                                          contentPage_);
    summaryTab_->setIsAskAIMinimized(isAskAIMinimized());
    return summaryTab_;
}

QWidget* MacMemoryDetailView::makeNotesTab(MemoryDetailViewModel& model)
{
    auto* tab = new MacMemoryNotesTab(model, *tabState_, *screen_, &environment_, contentPage_);
    // The screen's own save covers the whole screen; a second one in the tab would make the key
    // ambiguous, and neither would fire.
    for (QAction* action : tab->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Save))
            tab->removeAction(action);
    // The tab's own save request takes the same path as the shortcut, which includes dropping the
    // delayed save.
    connect(tab, &MacMemoryNotesTab::saveNoteRequested, this, &MacMemoryDetailView::saveNoteNow);
    return tab;
}

QWidget* MacMemoryDetailView::makeAskBar(MemoryDetailViewModel& model)
{
    // Made without a parent; refreshAskBar puts it into the layers right after.
    MacMinimizableChatBar* bar =
        MacMemoryAskAIBar::makeFloating(model, *tabState_, *screen_, environment_.defaults, &environment_, nullptr);
    bar->setObjectName(QStringLiteral("memory-ask-bar"));
    connect(bar, &MacMinimizableChatBar::minimizedChanged, this, [this, bar] {
        const bool minimized = bar->minimized();
        if (transcriptTab_)
            transcriptTab_->setIsAskAIMinimized(minimized);
        if (summaryTab_)
            summaryTab_->setIsAskAIMinimized(minimized);
        // Folding changes the bar's height, and arrange reads the size hint anew.
        if (auto* layers = static_cast<DetailBodyLayers*>(body_->parentWidget()))
            layers->arrange();
    });
    return bar;
}

QWidget* MacMemoryDetailView::makeProgress()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("memory-progress"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(new ProgressSpinner(Palette::secondaryText(), page, 20), 0, Qt::AlignCenter);
    return page;
}

QWidget* MacMemoryDetailView::makeSkeleton()
{
    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("memory-skeleton"));
    // The inner widget follows the width of the view, which the bars' fractions are measured
    // against.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("memory-skeleton-content"));
    detailFillBackground(*inner, &Palette::pageBackground);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(48, 24, 48, 24);
    column->setSpacing(12);
    column->addWidget(new DetailSkeletonBars(inner));

    syncingNotice_ = new QWidget(inner);
    syncingNotice_->setObjectName(QStringLiteral("memory-syncing"));
    auto* row = new QHBoxLayout(syncingNotice_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(PaletteWidgets::symbol(QStringLiteral("clock"), 12, &Palette::faintInk, syncingNotice_));
    row->addWidget(detailText(QStringLiteral("memory-syncing-text"), tr("Still syncing this memory…"),
                              Fonts::system(12), &Palette::mutedInk, syncingNotice_));
    QPushButton* retry = detailRetryButton(QStringLiteral("memory-syncing-retry"), true, syncingNotice_);
    connect(retry, &QPushButton::clicked, this, &MacMemoryDetailView::retry);
    row->addWidget(retry);
    row->addStretch(1);
    // Hidden until refreshBody finds that the model has timed out.
    syncingNotice_->hide();
    column->addWidget(syncingNotice_);
    column->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

QWidget* MacMemoryDetailView::makeFailure()
{
    auto* page = new QWidget(body_);
    page->setObjectName(QStringLiteral("memory-failure"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle"), 32, &Palette::secondaryText, page), 0,
                      Qt::AlignHCenter);
    column->addWidget(detailText(QStringLiteral("memory-failure-title"), tr("Failed to load memory"),
                                 Fonts::named(QStringLiteral("Charter-Bold"), 17), &Palette::primaryText, page),
                      0, Qt::AlignHCenter);
    // Left empty here; refreshBody puts the model's error into it before it shows this page.
    failureText_ = detailText(QStringLiteral("memory-failure-text"), QString(), Fonts::system(13), &Palette::mutedInk, page);
    failureText_->setWordWrap(true);
    failureText_->setAlignment(Qt::AlignCenter);
    column->addWidget(failureText_, 0, Qt::AlignHCenter);
    QPushButton* retry = detailRetryButton(QStringLiteral("memory-failure-retry"), false, page);
    connect(retry, &QPushButton::clicked, this, &MacMemoryDetailView::retry);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace keldra
