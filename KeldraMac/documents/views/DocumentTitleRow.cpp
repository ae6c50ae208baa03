/*
 * Draws the head of a document screen: an optional breadcrumb above the badge, title, fact line
 * and action strip. The screen gathers a snapshot with fieldsOf and passes it to setFields, and
 * render then brings the widgets in line with it: facts first, then the strip, then the choice
 * between full labels and icons, which needs the finished strip to measure. Mail text, Gmail
 * catch-up, notebook chrome and the work list arrive separately and refresh the parts they affect.
 * Clicks leave through the callbacks in actions_, and the menu is filled anew when it opens.
 */
#include "documents/views/DocumentTitleRow.h"

#include "app/AppState.h"
#include "core/Timestamp.h"
#include "documents/AssetKindColors.h"
#include "api/models/AssetKindDefinition.h"
#include "documents/DocumentRowFollower.h"
#include "documents/DocumentTabState.h"
#include "documents/DraftNotice.h"
#include "documents/MacWriterAutosaveController.h"
#include "documents/NotebookDocument.h"
#include "documents/views/AssetKindBadge.h"
#include "email/GmailDraftSyncSetting.h"
#include "notebooks/NotebookChrome.h"
#include "notebooks/views/NotebookTitleButtons.h"
#include "notebooks/views/SandcellStatus.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/ButtonSpinner.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"
#include "work/PlanContainers.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"
#include "work/views/MacWorkBreadcrumb.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// These three decide when the strip loses its labels: 36 for the badge, 160 for the title and two
// gaps of 12 come to 220, and the strip's full width is added to that.
constexpr int titleRowBadgeSide = 36;
constexpr int titleRowMinTitleWidth = 160;
constexpr int titleRowSpacing = 12;
// The mini spinner of the fact line's saving state and of the Gmail button while it saves.
constexpr int titleRowSpinnerSide = 10;

// The opacity scales the colour's own alpha, so an opaque 10, 20, 30 at 0.1 gives "rgba(10, 20,
// 30, 0.1)" and a half-transparent one gives about 0.05.
QString titleRowRgba(const QColor& colour, double opacity = 1.0)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF() * opacity);
}

// Restyling is costly: only a changed style is set.
void titleRowStyle(QWidget& widget, const QString& style)
{
    if (widget.styleSheet() != style)
        widget.setStyleSheet(style);
}

// Giving the widget to the layout's constructor installs the layout on it. The margins are cleared
// because the style's defaults would push nested lines out of alignment.
QHBoxLayout* titleRowLine(QWidget* widget, int spacing)
{
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// A plain button that is only its symbol in a 28-point square.
QPushButton* titleRowIconButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the widgets once; later changes show, hide or restyle them, apart from the breadcrumb and
// the notebook widgets, which come and go. Without an app state there is no Gmail sync setting and
// no breadcrumb.
DocumentTitleRow::DocumentTitleRow(AppState* appState, QString assetId, QString tabId, Actions actions, QWidget* parent)
    : QWidget(parent), appState_(appState), assetId_(std::move(assetId)), tabId_(std::move(tabId)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("document-title-row"));
    // The row takes the width it is given and fits its strip to it, icons only where it is narrow.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column_ = new QVBoxLayout(this);
    // Otherwise the layout would impose the contents' minimum width on the row, and the row could
    // not become narrow enough to switch to icons.
    column_->setSizeConstraint(QLayout::SetNoConstraint);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(titleRowSpacing);

    auto* header = new QWidget(this);
    auto* row = titleRowLine(header, titleRowSpacing);
    badge_ = new AssetKindBadge(titleRowBadgeSide, header);
    row->addWidget(badge_, 0, Qt::AlignTop);
    auto* block = new QWidget(header);
    block->setMinimumWidth(titleRowMinTitleWidth);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    title_ = new EditableTitlePopover(QString(), tr("Untitled"), actions_.rename, block);
    title_->setObjectName(QStringLiteral("document-title"));
    lines->addWidget(title_);
    lines->addWidget(buildFactLine());
    // The title block takes the spare width, while the strip keeps to its own size.
    row->addWidget(block, 1, Qt::AlignTop);
    row->addWidget(buildActionStrip(), 0, Qt::AlignTop);
    column_->addWidget(header);

    if (appState_) {
        GmailDraftSyncSetting& sync = GmailDraftSyncSetting::shared(*appState_);
        connect(&sync, &GmailDraftSyncSetting::isOnChanged, this, &DocumentTitleRow::render);
        connect(&SharedWorkList::of(*appState_), &SharedWorkList::modelChanged, this, &DocumentTitleRow::watchWorkList);
        // Called once by hand, since a model that already exists sends no modelChanged for this
        // row.
        watchWorkList();
    }
    // Colours are baked into style sheets and pixmaps, so a change of appearance needs a full
    // render.
    connect(&Appearance::shared(), &Appearance::changed, this, &DocumentTitleRow::render);
    render();
}

QWidget* DocumentTitleRow::buildFactLine()
{
    auto* line = new QWidget(this);
    auto* row = titleRowLine(line, 8);
    // Kept so the notebook status can be inserted later. It goes in at position 2, behind the chip
    // and the date, so adding something before those two means changing that number.
    facts_ = row;
    kindChip_ = new QLabel(line);
    kindChip_->setObjectName(QStringLiteral("document-kind-chip"));
    // Keeps Qt from reading a label that looks like markup as rich text.
    kindChip_->setTextFormat(Qt::PlainText);
    kindChip_->setFont(Fonts::system(12, QFont::Medium));
    row->addWidget(kindChip_);
    date_ = PaletteWidgets::text(QStringLiteral("document-date"), Fonts::system(12), Palette::faintInk, line);
    row->addWidget(date_);

    saving_ = new QWidget(line);
    saving_->setObjectName(QStringLiteral("document-saving"));
    auto* savingRow = titleRowLine(saving_, 4);
    savingRow->addWidget(PaletteWidgets::spinner(Palette::faintInk, titleRowSpinnerSide, saving_));
    auto* savingText = PaletteWidgets::text(QStringLiteral("document-saving-text"), Fonts::system(11), Palette::faintInk, saving_);
    savingText->setText(tr("Saving..."));
    savingRow->addWidget(savingText);
    row->addWidget(saving_);
    notSaved_ = PaletteWidgets::text(QStringLiteral("document-not-saved"), Fonts::system(11, QFont::Medium), Palette::accent, line);
    notSaved_->setText(tr("Not saved"));
    notSaved_->setToolTip(tr("Couldn't save your changes. They are kept here and sent again."));
    row->addWidget(notSaved_);
    // Takes up the rest of the line, which keeps the facts together at the left.
    row->addStretch(1);
    return line;
}

QWidget* DocumentTitleRow::buildActionStrip()
{
    strip_ = new QWidget(this);
    // As tall as the badge, so the two line up along the top edge.
    strip_->setFixedHeight(36);
    auto* row = titleRowLine(strip_, 6);

    gmailSync_ = new QWidget(strip_);
    gmailSync_->setObjectName(QStringLiteral("gmail-sync-state"));
    auto* syncRow = titleRowLine(gmailSync_, 4);
    syncRow->setContentsMargins(0, 0, 4, 0);
    gmailSyncSymbol_ = new QLabel(gmailSync_);
    gmailSyncLabel_ = new QLabel(gmailSync_);
    gmailSyncLabel_->setObjectName(QStringLiteral("gmail-sync-label"));
    gmailSyncLabel_->setFont(Fonts::system(12, QFont::Medium));
    syncRow->addWidget(gmailSyncSymbol_);
    syncRow->addWidget(gmailSyncLabel_);
    row->addWidget(gmailSync_);

    gmailButton_ = new QPushButton(strip_);
    gmailButton_->setObjectName(QStringLiteral("open-in-gmail"));
    // Drawn on the Gmail button, in place of its icon while a save runs.
    gmailSpinner_ = new ButtonSpinner(*gmailButton_, titleRowSpinnerSide, Palette::primaryText);
    connect(gmailButton_, &QPushButton::clicked, this, [this] {
        // Callbacks may be left empty by the screen, and calling an empty std::function throws, so
        // each one is checked first.
        if (actions_.openInGmail)
            actions_.openInGmail();
    });
    row->addWidget(gmailButton_);

    editButton_ = new QPushButton(strip_);
    editButton_->setObjectName(QStringLiteral("document-edit-toggle"));
    connect(editButton_, &QPushButton::clicked, this, [this] {
        if (actions_.toggleEditing)
            actions_.toggleEditing();
    });
    row->addWidget(editButton_);

    stripDivider_ = PaletteWidgets::divider(Palette::border, strip_);
    // Separates the labelled buttons on the left from the symbol buttons on the right. Its place
    // in the layout also marks where the notebook buttons go in.
    stripDivider_->setFixedSize(1, 18);
    row->addWidget(stripDivider_);

    chatButton_ = titleRowIconButton(QStringLiteral("document-chat-toggle"), strip_);
    // Its face is a symbol alone; the help text (show or hide) is its description.
    chatButton_->setAccessibleName(tr("AI chat"));
    connect(chatButton_, &QPushButton::clicked, this, [this] {
        if (actions_.toggleChat)
            actions_.toggleChat();
    });
    row->addWidget(chatButton_);

    favorite_ = new QLabel(strip_);
    favorite_->setObjectName(QStringLiteral("document-favorite-mark"));
    favorite_->setFixedSize(28, 28);
    favorite_->setAlignment(Qt::AlignCenter);
    favorite_->setAccessibleName(tr("Favorite"));
    row->addWidget(favorite_);

    menuButton_ = new QToolButton(strip_);
    menuButton_->setObjectName(QStringLiteral("document-more-menu"));
    menuButton_->setAccessibleName(tr("More"));
    menuButton_->setAutoRaise(true);
    menuButton_->setFixedSize(28, 28);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    // Without this the arrow of a menu button would take room from the symbol in the small square.
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menu_ = new QMenu(menuButton_);
    menu_->setObjectName(QStringLiteral("document-menu"));
    // Entries added by the document's kind explain themselves in their tool tips.
    menu_->setToolTipsVisible(true);
    // Filling on opening keeps the entries true to the current state. Clearing first deletes the
    // previous entries along with the values they captured; without it they would pile up with
    // each opening.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        menu_->clear();
        if (actions_.fillMenu)
            actions_.fillMenu(*menu_);
    });
    menuButton_->setMenu(menu_);
    row->addWidget(menuButton_);
    return strip_;
}

// Gathers what the row shows into one value, so that rendering needs no access to the tab state.
// Without a loaded document the fields rest on a default one.
DocumentTitleRow::Fields DocumentTitleRow::fieldsOf(DocumentTabState& state, const DraftNoticeOverrides& overrides,
                                                    bool chatOpen, bool renaming, bool gmailSaving,
                                                    bool blockPreviewAllTypes, bool hasDesignReader)
{
    Fields fields;
    if (state.asset())
        fields.asset = *state.asset();
    fields.editable = supportsRichTextEditing(fields.asset, hasDesignReader);
    // Editing counts for the strip only if the document is editable, so an editing flag on a
    // read-only kind leaves the button's label alone. The save state and the text below go by the
    // raw flag.
    fields.editing = state.isEditing() && fields.editable;
    fields.notebook = isNotebookDocument(fields.asset, blockPreviewAllTypes);
    fields.chatOpen = chatOpen;
    const MacWriterAutosaveController& autosave = state.autosave();
    // Combines the raw editing flag and a running rename with the number of queued saves and
    // whether the autosave has a problem.
    fields.saveState = document_title_row::saveState(state.isEditing(), renaming, autosave.queuedSaveCount(),
                                                     autosave.problem().has_value());
    fields.gmailSaving = gmailSaving;
    // While editing, the local text is used, so the Gmail button judges what the user has typed
    // and not the last stored content.
    fields.text = state.isEditing() ? state.text().local : fields.asset.content.value_or(QString());
    fields.effectiveOutcome = effectiveDraftOutcome(fields.asset, overrides);
    return fields;
}

void DocumentTitleRow::setFields(Fields fields)
{
    fields_ = std::move(fields);
    render();
}

void DocumentTitleRow::setMailText(QString text)
{
    // Unchanged text ends here. New text is kept for every kind, but just the Gmail part is
    // redrawn, and only for an email, which spares a full render while typing.
    if (text == fields_.text)
        return;
    fields_.text = std::move(text);
    if (AssetKindDefinition::isEmail(fields_.asset.assetType))
        renderGmail();
}

void DocumentTitleRow::setGmailCatchUp(document_title_row::GmailCatchUp catchUp)
{
    if (catchUp == catchUp_)
        return;
    catchUp_ = std::move(catchUp);
    // A full render, because a new sync label can change the strip's width and with it the choice
    // between labels and icons.
    render();
}

void DocumentTitleRow::render()
{
    renderFacts();
    renderStrip();
    // Has to come last: it measures the strip, whose width depends on what the steps before have
    // shown or hidden.
    fitStrip();
}

void DocumentTitleRow::renderFacts()
{
    const QString& kind = fields_.asset.assetType;
    badge_->setKind(kind);
    // An unchanged title is not set again, so a render for some other reason leaves the title
    // control alone.
    if (title_->title() != fields_.asset.title)
        title_->setTitle(fields_.asset.title);
    // The colours are looked up by the lower-case kind. One colour serves the whole chip, in full
    // for the text and at a tenth for the background.
    const QColor first = assetKindColors(kind.toLower()).first.current();
    kindChip_->setText(AssetKindDefinition::labelFor(kind));
    titleRowStyle(*kindChip_, QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
                                  .arg(titleRowRgba(first), titleRowRgba(first, 0.1)));
    date_->setText(date_formatter::abbreviatedDateShortTime(fields_.asset.updatedAt, QTimeZone::systemTimeZone(),
                                                            QLocale::system()));
    renderNotebookStatus();
    // Both hints go by one state value, so at most one of them is visible.
    saving_->setVisible(fields_.saveState == document_title_row::SaveState::saving);
    notSaved_->setVisible(fields_.saveState == document_title_row::SaveState::notSaved);
}

// Swaps the notebook the row listens to; null takes the notebook's widgets away. The same chrome
// again changes nothing.
void DocumentTitleRow::setNotebookChrome(NotebookChrome* chrome)
{
    if (notebookChrome_ == chrome)
        return;
    // Cut first, or the old notebook would go on refreshing a status that now belongs to another.
    if (notebookChrome_)
        disconnect(notebookChrome_, nullptr, this, nullptr);
    // The buttons were built on the old chrome, so they are removed before the new one takes its
    // place. Deleting null does nothing, which covers the first call.
    delete notebookButtons_;
    notebookButtons_ = nullptr;
    notebookChrome_ = chrome;
    if (chrome) {
        connect(chrome, &NotebookChrome::hasRunnableCellsChanged, this, &DocumentTitleRow::renderNotebookStatus);
        connect(chrome, &NotebookChrome::hasActiveRunsChanged, this, &DocumentTitleRow::renderNotebookStatus);
        notebookButtons_ = new NotebookTitleButtons(*chrome, nullptr, strip_);
        // The cast holds because titleRowLine gave the strip a QHBoxLayout.
        auto* row = static_cast<QBoxLayout*>(strip_->layout());
        // Inserting at the divider's index pushes it to the right: after the sync state, Gmail and
        // edit button the divider stands at 3, so the buttons take 3 and it moves to 4.
        row->insertWidget(row->indexOf(stripDivider_), notebookButtons_);
    }
    render();
}

void DocumentTitleRow::renderNotebookStatus()
{
    const bool hasActiveRuns = notebookChrome_ && notebookChrome_->hasActiveRuns();
    // The status needs all three: a document treated as a notebook, a chrome, and at least one
    // cell that can run.
    const bool shown = fields_.notebook && notebookChrome_ && notebookChrome_->hasRunnableCells();
    // A status is made for one notebook id. When the document changes from A to B the old one is
    // deleted and a new one made for B; with the same id it stays and just its running state is
    // updated.
    if (notebookStatus_ && (!shown || notebookStatus_->notebookId() != fields_.asset.id)) {
        delete notebookStatus_;
        notebookStatus_ = nullptr;
    }
    if (!shown)
        return;
    if (!notebookStatus_) {
        notebookStatus_ = new SandcellStatus(fields_.asset.id, hasActiveRuns, this);
        facts_->insertWidget(2, notebookStatus_);
    }
    notebookStatus_->setHasActiveRuns(hasActiveRuns);
}

void DocumentTitleRow::renderStrip()
{
    const bool email = AssetKindDefinition::isEmail(fields_.asset.assetType);
    gmailButton_->setVisible(email);
    renderGmail();
    editButton_->setVisible(fields_.editable);
    const QColor accent = Palette::accent();
    titleRowStyle(*editButton_, QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                               " padding: 5px 10px; }")
                                    .arg(titleRowRgba(accent)));
    // The tool tip carries the full wording, which is the visible explanation left when the button
    // shrinks to its icon.
    const QString visible = fields_.editing ? tr("View preview") : document_title_row::editLabel(fields_.asset.assetType);
    editButton_->setToolTip(visible);
    // The notebook buttons go with the preview, so they are hidden while editing even if a chrome
    // is set.
    const bool notebookButtons = notebookButtons_ && fields_.notebook && !fields_.editing;
    if (notebookButtons_)
        notebookButtons_->setVisible(notebookButtons);
    // Shown only when something stands to its left. The sync state needs no mention, as it appears
    // for emails alone.
    stripDivider_->setVisible(email || fields_.editable || notebookButtons);

    const QColor chatInk = fields_.chatOpen ? accent : Palette::mutedInk();
    chatButton_->setIcon(Symbols::icon(QStringLiteral("sidebar.right"), 13, chatInk));
    chatButton_->setToolTip(fields_.chatOpen ? tr("Hide AI chat") : tr("Show AI chat"));
    favorite_->setVisible(fields_.asset.isFavorite);
    favorite_->setPixmap(Symbols::pixmap(QStringLiteral("star.fill"), 13, Palette::amber(), devicePixelRatioF()));
    menuButton_->setIcon(Symbols::icon(QStringLiteral("ellipsis"), 14, Palette::mutedInk()));
    renderBreadcrumb();
}

// Refreshes the sync state and the Gmail button except for the button's text, which applyCompact
// sets because it depends on the width.
void DocumentTitleRow::renderGmail()
{
    const bool email = AssetKindDefinition::isEmail(fields_.asset.assetType);
    const bool syncOn = appState_ && GmailDraftSyncSetting::shared(*appState_).isOn();
    // For other kinds the state is empty, which hides the whole group. Without an app state
    // syncing counts as off.
    const auto sync =
        email ? document_title_row::gmailSyncState(fields_.asset, syncOn, fields_.effectiveOutcome, catchUp_) : std::nullopt;
    gmailSync_->setVisible(sync.has_value());
    if (sync) {
        const QColor ink = sync->warns ? Palette::accent() : Palette::mutedInk();
        gmailSyncSymbol_->setPixmap(Symbols::pixmap(sync->symbol, 11, ink, devicePixelRatioF()));
        gmailSyncLabel_->setText(sync->label);
        gmailSync_->setAccessibleName(sync->label);
        titleRowStyle(*gmailSyncLabel_, QStringLiteral("color: %1;").arg(titleRowRgba(ink)));
        gmailSync_->setToolTip(sync->help);
    }
    const document_title_row::GmailButton button =
        document_title_row::gmailButton(fields_.asset, fields_.effectiveOutcome, fields_.gmailSaving, fields_.text);
    gmailSpinner_->setRunning(fields_.gmailSaving);
    // During a save the spinner has the icon's place. The render after the save puts the icon
    // back.
    if (!fields_.gmailSaving)
        gmailButton_->setIcon(Symbols::icon(button.symbol, 13, Palette::primaryText()));
    gmailButton_->setToolTip(button.help);
    gmailButton_->setEnabled(button.enabled);
}

// Full labels, or icons alone on the Gmail and Edit buttons and the symbol alone of the sync state.
void DocumentTitleRow::applyCompact(bool compact)
{
    // Remembered for resizeEvent, which acts only when the answer changes.
    compact_ = compact;
    gmailSyncLabel_->setVisible(!compact);
    const document_title_row::GmailButton gmail =
        document_title_row::gmailButton(fields_.asset, fields_.effectiveOutcome, fields_.gmailSaving, fields_.text);
    gmailButton_->setText(compact ? QString() : gmail.title);
    const QString editText = document_title_row::editLabel(fields_.asset.assetType);
    const QString previewText = tr("View preview");
    // An icon alone still reads as the label it stands for.
    gmailButton_->setAccessibleName(gmail.title);
    editButton_->setAccessibleName(fields_.editing ? previewText : editText);
    // Set before the measuring below, since the icon adds to the button's width.
    editButton_->setIcon(Symbols::icon(fields_.editing ? QStringLiteral("eye") : QStringLiteral("pencil"), 13, Qt::white));
    // Drops the minimum left by an earlier full layout, which would otherwise keep the icon-only
    // button as wide as its label.
    editButton_->setMinimumWidth(0);
    if (compact) {
        editButton_->setText(QString());
        return;
    }
    // The button keeps the width of the wider label, so it does not jump when editing starts.
    int wider = 0;
    // Tries both labels on the button itself, so font, icon and padding all count. If they need 96
    // and 118, the button gets a minimum of 118 in either state.
    for (const QString& text : {editText, previewText}) {
        editButton_->setText(text);
        wider = std::max(wider, editButton_->sizeHint().width());
    }
    editButton_->setText(fields_.editing ? previewText : editText);
    editButton_->setMinimumWidth(wider);
}

// The labels are put back before measuring, because a compact strip can't tell how wide the full
// one would be. With a full strip of 400 the row needs 220 + 400 = 620: at 620 the labels stay, at
// 619 they give way to icons.
void DocumentTitleRow::fitStrip()
{
    applyCompact(false);
    fullStripWidth_ = strip_->sizeHint().width();
    const int needed = titleRowBadgeSide + titleRowMinTitleWidth + 2 * titleRowSpacing + fullStripWidth_;
    if (width() < needed)
        applyCompact(true);
}

void DocumentTitleRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Uses the width stored by fitStrip, so resizing measures nothing anew.
    const int needed = titleRowBadgeSide + titleRowMinTitleWidth + 2 * titleRowSpacing + fullStripWidth_;
    // Acts just when the width crosses the limit, not on every step of a drag.
    if ((width() < needed) != compact_)
        applyCompact(width() < needed);
}

// Follows whichever model the shared list holds now. It uses appState_ unchecked, and may do so
// because the constructor calls and connects it only when there is one.
void DocumentTitleRow::watchWorkList()
{
    // Drops the connection to the previous model, if there was one, so its snapshots no longer
    // redraw this row.
    disconnect(workListConnection_);
    if (const std::shared_ptr<WorkListViewModel>& model = SharedWorkList::of(*appState_).model())
        workListConnection_ = connect(model.get(), &WorkListViewModel::snapshotChanged, this, &DocumentTitleRow::renderBreadcrumb);
    renderBreadcrumb();
}

// The breadcrumb stays while the document belongs to a work item and only shows the item's new
// path, so that its menu state, and the confirmation or error of an action that changed the item,
// live on.
void DocumentTitleRow::renderBreadcrumb()
{
    std::optional<WorkListItem> origin;
    // Without a work list model no item can be found, so the origin stays empty and an existing
    // breadcrumb is removed below.
    if (appState_ && SharedWorkList::of(*appState_).model())
        origin = PlanContainers(*appState_).planContainerItemForDocument(assetId_);
    if (breadcrumb_ && origin) {
        breadcrumb_->setPath(*origin, assetId_);
        return;
    }
    // Reached when there is no item, or no breadcrumb yet; deleting null does nothing in the
    // second case.
    delete breadcrumb_;
    breadcrumb_ = nullptr;
    if (!origin)
        return;
    breadcrumb_ = new MacWorkBreadcrumb(*appState_, *origin, assetId_, tabId_, actions_.workActions, this);
    // Position 0 puts it above the header, which the constructor added first. An origin is found
    // only with an app state, so the dereference before this holds.
    column_->insertWidget(0, breadcrumb_);
}

} // namespace keldra
