/*
 * Lays out a memory's header once, in the constructor, and afterwards only re-applies values to
 * the same widgets. Signals of the model, the tab state and the account lead to the apply methods,
 * which read the current values anew, so it does not matter which signal comes first. The Share
 * and More menus are filled as they open, and the memory actions in More look up the tab's model
 * only when chosen, then run as detached tasks. A rename goes to the backend first and to the
 * tab's title afterwards.
 */
#include "memories/views/MacMemoryDetailHeader.h"

#include "api/APIClient.h"
#include "api/catalog/MemoryEndpoints.h"
#include "app/AppState.h"
#include "app/MacWindowDefaults.h"
#include "app/AccountState.h"
#include "core/Detached.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryShareMenuItems.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/EditableTitlePopover.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The first length that can be summarised: 139 characters are too few, 140 are enough.
constexpr int headerShortestSummarizable = 140;

// A symbol and its text, 4 points apart: one fact of the metadata row.
QWidget* headerChip(const QString& objectName, const QString& symbol, QLabel*& text, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    chip->setObjectName(objectName);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(PaletteWidgets::symbol(symbol, 11, &Palette::faintInk, chip));
    // Handed back through the reference parameter without any text; the caller keeps the pointer
    // and fills it in later, as applyMetadata does.
    text = PaletteWidgets::text(objectName + QStringLiteral("-text"), Fonts::system(12), &Palette::mutedInk, chip);
    row->addWidget(text);
    return chip;
}

// A borderless 28-point button showing only its symbol; a menu, when given, opens on click.
QToolButton* headerIconButton(const QString& objectName, const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setIconSize(QSize(14, 14));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         " QToolButton::menu-indicator { image: none; width: 0; }"));
    // The icon keeps the ink of the moment it was made, so a change of appearance needs a new one.
    // With the button as context, the connection ends when the button is deleted and the captured
    // pointer is not used after that.
    const auto paint = [button, symbol] { button->setIcon(Symbols::icon(symbol, 14, Palette::mutedInk())); };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, button, paint);
    return button;
}

// A menu that is rebuilt each time it opens, so that its entries show the state of that moment.
void headerMenuButton(QToolButton& button, const std::function<void(QMenu&)>& build)
{
    auto* menu = new QMenu(&button);
    // An entry's tool tip says why it is off, or what it does.
    menu->setToolTipsVisible(true);
    // The build function is captured by copy, since the reference parameter ends with this call
    // while the menu opens much later.
    QObject::connect(menu, &QMenu::aboutToShow, &button, [menu, build] {
        // Without this, each opening would add another set of entries below the old ones.
        menu->clear();
        build(*menu);
    });
    button.setMenu(menu);
    button.setPopupMode(QToolButton::InstantPopup);
}

} // namespace

MacMemoryDetailHeader::MacMemoryDetailHeader(MemoryDetailViewModel& model, MemoryTabState& state,
                                             const MacViewEnvironment& environment, QString memoryId, QString tabId,
                                             QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , state_(state)
    , environment_(environment)
    , memoryId_(std::move(memoryId))
    , tabId_(std::move(tabId))
{
    setObjectName(QStringLiteral("memory-header"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(24, 16, 24, 0);
    padded->setSpacing(0);
    outer->addLayout(padded);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 12);
    top->setSpacing(0);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(6);
    // The popover only ever hands over a trimmed title that differs from the shown one.
    title_ = new EditableTitlePopover(
        titleText(), tr("Untitled"),
        [client = environment_.apiClient(), appState = &environment_.appState, tabId = tabId_,
         memoryId = memoryId_](QString newTitle) {
            // Uses captured copies of the client and the ids instead of the header, so a rename
            // still waiting when the header is deleted does not touch it. The client is the one
            // the environment had when the header was built.
            return renameMemory(client, *appState, tabId, memoryId, std::move(newTitle));
        },
        this);
    title_->setObjectName(QStringLiteral("memory-header-title"));
    titleColumn->addWidget(title_);
    auto* metadata = new QHBoxLayout;
    metadata->setSpacing(12);
    metadata->addWidget(headerChip(QStringLiteral("memory-header-date"), QStringLiteral("clock"), dateText_, this));
    // The whole chip is kept as well as its label, because applyMetadata hides symbol and text
    // together for a text note.
    durationChip_ = headerChip(QStringLiteral("memory-header-duration"), QStringLiteral("timer"), durationText_, this);
    metadata->addWidget(durationChip_);
    metadata->addStretch(1);
    titleColumn->addLayout(metadata);
    top->addLayout(titleColumn, 1);
    top->addStretch(0);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    auto* share = headerIconButton(QStringLiteral("memory-header-share"), QStringLiteral("square.and.arrow.up"),
                                   tr("Share"), this);
    headerMenuButton(*share, [this](QMenu& menu) { buildShareMenu(menu); });
    actions->addWidget(share);
    sidebarToggle_ = headerIconButton(QStringLiteral("memory-header-sidebar"), QStringLiteral("sidebar.right"),
                                      QString(), this);
    connect(sidebarToggle_, &QToolButton::clicked, this, &MacMemoryDetailHeader::toggleSidebar);
    // headerIconButton has already connected a repaint in the muted ink. Slots run in the order
    // they were connected, so this later one has the last word and gives an open sidebar's icon
    // its accent colour back.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoryDetailHeader::applySidebarToggle);
    actions->addWidget(sidebarToggle_);
    auto* more = headerIconButton(QStringLiteral("memory-header-more"), QStringLiteral("ellipsis"), tr("More"), this);
    headerMenuButton(*more, [this](QMenu& menu) { buildMoreMenu(menu); });
    actions->addWidget(more);
    top->addLayout(actions);
    top->setAlignment(actions, Qt::AlignTop);
    padded->addLayout(top);

    tabBarRow_ = new QWidget(this);
    tabBarRow_->setObjectName(QStringLiteral("memory-header-tab-row"));
    auto* tabRow = new QHBoxLayout(tabBarRow_);
    tabRow->setContentsMargins(0, 0, 0, 0);
    const auto& tabs = mac_memory_tab::allCases();
    tabBar_ = new MacPillTabBar<MacMemoryTab>(
        std::vector<MacMemoryTab>(tabs.begin(), tabs.end()), state_.selectedTab(),
        [](const MacMemoryTab& tab) { return mac_memory_tab::label(tab); },
        [](const MacMemoryTab& tab) -> std::optional<QString> { return mac_memory_tab::symbol(tab); },
        [this](const MacMemoryTab& tab) { selectTab(tab); }, tabBarRow_);
    tabBar_->setObjectName(QStringLiteral("memory-header-tabs"));
    tabRow->addStretch(1);
    tabRow->addWidget(tabBar_);
    tabRow->addStretch(1);
    padded->addWidget(tabBarRow_);
    QWidget* divider = PaletteWidgets::divider(&Palette::separator, this);
    divider->setObjectName(QStringLiteral("memory-header-divider"));
    outer->addWidget(divider);

    // Each of these signals re-applies all three parts, because the title's fallback, the duration
    // chip and the tab bar depend on isTextNote as well as on their own values.
    for (auto changed : {&MemoryDetailViewModel::detailChanged, &MemoryDetailViewModel::givenTitleChanged,
                         &MemoryDetailViewModel::shellChanged, &MemoryDetailViewModel::knownTextNoteChanged}) {
        connect(&model_, changed, this, [this] {
            applyTitle();
            applyMetadata();
            applyTabBar();
        });
    }
    connect(&state_, &MemoryTabState::selectedTabChanged, this, &MacMemoryDetailHeader::applyTabBar);
    connect(&environment_.account, &AccountState::pendingTextNoteIdsChanged, this, [this] {
        applyTitle();
        applyMetadata();
        applyTabBar();
    });
    // The widget pointers have no initial value in the class, so these calls must come after every
    // widget has been made. They also give the header its first contents, without waiting for a
    // signal.
    applyTitle();
    applyMetadata();
    applySidebarToggle();
    applyTabBar();
}

MacMemoryDetailHeader::~MacMemoryDetailHeader() = default;

bool MacMemoryDetailHeader::isTextNote() const
{
    return model_.isTextNote();
}

// Only a text note gets a substitute for an empty title; a recording's empty title is handed on as
// it is.
QString MacMemoryDetailHeader::titleText() const
{
    const QString title = model_.displayTitle();
    if (title.isEmpty() && isTextNote())
        return tr("Untitled note");
    return title;
}

QWidget* MacMemoryDetailHeader::tabBar() const
{
    return tabBar_;
}

// A title that arrives while the user is typing is not applied, so it cannot overwrite the text
// being edited; the next call reads it from the model again.
void MacMemoryDetailHeader::applyTitle()
{
    if (!title_->isEditing())
        title_->setTitle(titleText());
}

void MacMemoryDetailHeader::applyMetadata()
{
    dateText_->setText(model_.dateLine());
    durationText_->setText(model_.durationText());
    // The dashes stand for a length not known yet; spoken, they would be read out as marks.
    durationText_->setAccessibleName(model_.durationText() == QStringLiteral("--:--") ? tr("Length unknown") : QString());
    durationChip_->setVisible(!isTextNote());
}

void MacMemoryDetailHeader::applySidebarToggle()
{
    const bool open = mac_window_defaults::memorySidebarOpen.read(environment_.defaults);
    const QString help = open ? tr("Hide sidebar") : tr("Show sidebar");
    sidebarToggle_->setToolTip(help);
    sidebarToggle_->setAccessibleName(help);
    sidebarToggle_->setIcon(
        Symbols::icon(QStringLiteral("sidebar.right"), 14, open ? Palette::accent() : Palette::mutedInk()));
    // The wash is the accent colour at a tenth of its opacity. It needs the HexArgb form below,
    // since the default form of QColor::name leaves the alpha out and would give a solid
    // background.
    QColor wash = Palette::accent();
    wash.setAlphaF(0.1f);
    // This replaces the whole sheet set by headerIconButton, including its menu-indicator rule,
    // which a button without a menu does not need.
    sidebarToggle_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 6px; background: %1; }")
            .arg(open ? wash.name(QColor::HexArgb) : QStringLiteral("transparent")));
}

// The setting is written before applySidebarToggle, which reads it back, and before the signal,
// whose receivers may read it too. From open, this writes false, shows "Show sidebar" and emits
// false.
void MacMemoryDetailHeader::toggleSidebar()
{
    const bool open = !mac_window_defaults::memorySidebarOpen.read(environment_.defaults);
    mac_window_defaults::memorySidebarOpen.write(environment_.defaults, open);
    applySidebarToggle();
    emit sidebarOpenChanged(open);
}

// For a text note the bar is set to the notes without writing to the tab state, so the tab's own
// selection is left as it was.
void MacMemoryDetailHeader::applyTabBar()
{
    const bool textNote = isTextNote();
    tabBarRow_->setVisible(!textNote);
    tabBar_->setSelection(textNote ? MacMemoryTab::notes : state_.selectedTab());
}

void MacMemoryDetailHeader::selectTab(MacMemoryTab tab)
{
    state_.setSelectedTab(tab);
    // A click on the selected pill changes nothing, so the bar is put back in step by hand.
    applyTabBar();
}

void MacMemoryDetailHeader::buildShareMenu(QMenu& menu)
{
    const std::shared_ptr<ShapeSyncManager> sync = environment_.shapeSyncManager();
    // Without a sync manager the entries are built with a null database.
    MacMemoryShareMenuItems{memoryId_, sync ? sync->database() : nullptr}.addTo(menu, this);
}

void MacMemoryDetailHeader::buildMoreMenu(QMenu& menu)
{
    // Each action works on the model the tab holds when it is chosen, and on none when it holds none.
    MemoryTabState* state = &state_;
    // Wraps a model call in a slot that fetches the model when triggered, not when the menu is
    // built. The closure handed to detach shares ownership of the model, so the tab letting go of
    // it does not by itself delete it. The state is captured by address and must outlive the menu.
    const auto onModel = [state](QString tag, std::function<QCoro::Task<void>(MemoryDetailViewModel&)> run) {
        return [state, tag, run] {
            const std::shared_ptr<MemoryDetailViewModel> model = state->viewModel();
            if (!model)
                return;
            detach([model, run]() -> QCoro::Task<void> { co_await run(*model); }, tag);
        };
    };
    if (!isTextNote()) {
        // An empty transcript does not count as too short, so without any text the entry is
        // enabled unless a summary is already being made.
        const bool tooShort = isTooShortToSummarize(model_.transcriptText());
        QAction* summarize = MacMenuItemLabel{tr("Regenerate Summary"), QStringLiteral("sparkles")}.addTo(menu);
        summarize->setObjectName(QStringLiteral("memory-regenerate-summary"));
        summarize->setEnabled(!model_.isSummarizing() && !tooShort);
        summarize->setToolTip(tooShort ? tr("This recording is too short to summarize.")
                                       : tr("Regenerate the summary from the transcript"));
        connect(summarize, &QAction::triggered, this,
                onModel(QStringLiteral("MacMemoryDetailHeader.summarize"),
                        [](MemoryDetailViewModel& model) { return model.summarize(); }));

        QAction* retranscribe = MacMenuItemLabel{tr("Retranscribe"), QStringLiteral("waveform")}.addTo(menu);
        retranscribe->setObjectName(QStringLiteral("memory-retranscribe"));
        retranscribe->setEnabled(!model_.isRetranscribing());
        const auto run = onModel(QStringLiteral("MacMemoryDetailHeader.retranscribe"),
                                 [](MemoryDetailViewModel& model) { return model.retranscribe(false); });
        // The model is checked before the tab is switched: with none, the click leaves the
        // selected tab alone. Otherwise the transcript is selected first and the work starts after
        // it.
        connect(retranscribe, &QAction::triggered, this, [state, run] {
            if (!state->viewModel())
                return;
            state->setSelectedTab(MacMemoryTab::transcript);
            run();
        });
        menu.addSeparator();
    }
    QAction* trash = MacMenuItemLabel{tr("Move to Trash"), QStringLiteral("trash"), true}.addTo(menu);
    trash->setObjectName(QStringLiteral("memory-move-to-trash"));
    connect(trash, &QAction::triggered, this,
            onModel(QStringLiteral("MacMemoryDetailHeader.delete"),
                    [](MemoryDetailViewModel& model) { return model.deleteMemory(); }));
}

// The arguments taken by value live in the coroutine's frame, so the caller may be gone by the
// time the backend answers. The app state is a reference and must outlive the wait.
QCoro::Task<void> MacMemoryDetailHeader::renameMemory(std::shared_ptr<APIClient> client, AppState& appState,
                                                      QString tabId, QString memoryId, QString newTitle)
{
    if (!client)
        co_return;
    try {
        auto saving = MemoryEndpoints(*client).setMemoryTitle(memoryId, newTitle);
        co_await std::move(saving);
    } catch (...) {
        // Not stored: the tab keeps the title the memory still has.
        co_return;
    }
    // Reached only when the save returned without throwing.
    appState.updateTab(tabId, MacSection::memories, memoryId, memoryId, newTitle, std::nullopt);
}

// Counts graphemes, so an emoji made of several code units counts once, and stops at 140 so that a
// long transcript is not walked to its end. "Hi" has boundaries at 1 and 2, then -1: the count is
// 2 and the result true. An empty text gives -1 at once, count 0 and false.
bool MacMemoryDetailHeader::isTooShortToSummarize(const QString& transcriptText)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, transcriptText);
    int count = 0;
    while (graphemes.toNextBoundary() != -1 && count < headerShortestSummarizable)
        ++count;
    return count >= 1 && count < headerShortestSummarizable;
}

} // namespace keldra
