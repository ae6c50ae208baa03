/*
 * Shows one import as content above a footer of buttons and keeps both in step with the
 * coordinator. Four coordinator signals lead to one refresh, which compares a snapshot for the
 * content and a text key for the footer with the last ones and renews only the part that differs.
 * A newer version of a draft goes to the draft pane already shown instead of into a new one. A
 * rebuilt part gets the focus back by object name. Buttons call the coordinator, and the pane
 * changes only when its signals arrive.
 */
#include "imports/views/ImportItemPane.h"

#include "core/Detached.h"
#include "imports/ImportCoordinator.h"
#include "imports/views/ImportComponents.h"
#include "imports/views/ImportDraftPane.h"
#include "imports/views/ImportPreviewForm.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

// Everything of an import and its prepared content that the pane shows.
struct ImportItemPane::Shown {
    ImportItem::Stage stage;
    QString sourceName;
    QString title;
    std::optional<ImportKind> kind;
    std::optional<ImportRefusal> refusal;
    std::optional<StagedImportFile> staged;
    std::optional<ImportDraft> draft;
    std::optional<ImportDraftDetail> detail;
    // Compares member by member, so a field added above takes part by itself; its type needs an
    // equality operator.
    bool operator==(const Shown&) const = default;
};

namespace {

using Kind = ImportItem::Stage::Kind;

// The name of the control inside `part` that has the window's focus; empty when it is elsewhere.
QString focusedName(const QWidget* part)
{
    // A window remembers its focus widget while it is inactive, so the control is found even when
    // another window is in front.
    const QWidget* focused = part ? part->window()->focusWidget() : nullptr;
    return focused && part->isAncestorOf(focused) ? focused->objectName() : QString();
}

// Hands the focus back to the control of that name in a part built anew. Left to itself, the focus
// moves on to the next control: from the review page, which a save rebuilds, to the Discard button.
void refocus(QWidget& part, const QString& name)
{
    // The focus was elsewhere or on a control without a name, and stays where it is. A null name
    // must not reach findChild, which would match the first child widget it meets.
    if (name.isEmpty())
        return;
    QWidget* again = part.findChild<QWidget*>(name);
    // The new part may lack the control or have it disabled, as the save button is while a save
    // runs; the focus is then not moved.
    if (!again || !again->isEnabled())
        return;
    // A widget added to a visible parent is shown only later, from the event loop, and a hidden
    // one can't take the focus at once.
    part.show();
    again->setFocus(Qt::OtherFocusReason);
}

} // namespace

ImportItemPane::ImportItemPane(ImportCoordinator& coordinator, QString id, std::vector<WorkspaceItem> workspaces,
                               QWidget* parent)
    : QWidget(parent)
    , coordinator_(coordinator)
    , id_(std::move(id))
    , workspaces_(std::move(workspaces))
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The content has a layout of its own, so a rebuilt one returns to its place above the
    // divider, while a rebuilt footer is appended to the outer layout below it.
    contentLayout_ = new QVBoxLayout;
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(contentLayout_, 1);
    layout_->addWidget(PaletteWidgets::divider(Palette::separator, this));
    // The handler works out for itself what differs, so it does not matter which signal fires or
    // whether several fire for one change.
    for (auto signal : {&ImportCoordinator::itemsChanged, &ImportCoordinator::detailsChanged,
                        &ImportCoordinator::savingChanged, &ImportCoordinator::presentedIdsChanged})
        connect(&coordinator_, signal, this, &ImportItemPane::refresh);
    // Builds the first content and footer: no snapshot is stored and the footer key is empty, so
    // both comparisons differ.
    refresh();
}

// Defined here, where Shown is complete, because the unique_ptr needs the whole type to delete it.
ImportItemPane::~ImportItemPane() = default;

// What the content shows: a change of any part rebuilds or redraws it, a change elsewhere leaves it.
// A preview's title and workspace are its own form's edits and stay out, so typing rebuilds nothing.
ImportItemPane::Shown ImportItemPane::shown(const ImportItem& item) const
{
    // Filled by position, so this order must follow the members of Shown.
    Shown shown{item.stage, item.sourceName, {}, item.kind, item.refusal, item.staged, item.draft, std::nullopt};
    // Of the contents built here only the upload message quotes the title, so the title counts in
    // that stage alone.
    if (item.stage.kind == Kind::uploading)
        shown.title = item.title;
    if (const auto detail = coordinator_.details().find(item.id); detail != coordinator_.details().end())
        shown.detail = detail->second;
    return shown;
}

void ImportItemPane::refresh()
{
    const std::optional<ImportItem> item = coordinator_.item(id_);
    // The import may have left the coordinator while this pane still stands; the pane then keeps
    // what it shows.
    if (!item)
        return;
    Shown now = shown(*item);
    if (!shown_ || now != *shown_) {
        // Stored before anything is rebuilt, so a refresh with the same state arriving meanwhile
        // finds nothing left to do.
        shown_ = std::make_unique<Shown>(std::move(now));
        // A newer version of the draft is shown in place; what is typed and played there stays.
        if (draftPane_ && item->stage.kind == Kind::server && item->draft)
            draftPane_->redraw(*item->draft);
        else
            rebuildContent(*item);
    }
    const auto error = coordinator_.saveErrors().find(id_);
    // Joins what decides the footer's buttons, labels and enabled states. A choice in
    // rebuildFooter that comes to depend on something else needs it added here, or the footer
    // keeps its old look. The number of presented imports counts only as below two or not: going
    // from one to two turns 0 into 1 and brings the Remove button, going from two to three changes
    // nothing.
    const QString actions = QStringList{QString::number(int(item->stage.kind)),
                                        item->draft ? rawValue(item->draft->state) : QString(),
                                        item->kind ? rawValue(*item->kind) : QString(),
                                        coordinator_.savingId().value_or(QStringLiteral("-")),
                                        error == coordinator_.saveErrors().end() ? QString() : error->second,
                                        QString::number(coordinator_.presentedIds().size() >= 2),
                                        QString::number(item->canUpload())}
                                .join(u'\n');
    if (actions != footerKey_) {
        footerKey_ = actions;
        rebuildFooter(*item);
    }
}

void ImportItemPane::rebuildContent(const ImportItem& item)
{
    namespace components = import_components;
    // Read before the old content is hidden, since hiding a focused widget takes the focus from
    // it.
    const QString focused = focusedName(content_);
    if (content_) {
        // Leaving the review page saves a title typed there.
        content_->hide();
        // The hidden content takes no room in the layout beside its successor until the event loop
        // deletes it.
        content_->deleteLater();
    }
    // The draft pane goes with the content just given up. Null tells refresh to rebuild instead of
    // redraw, and saveToMemories that there is no typed title.
    draftPane_ = nullptr;
    switch (item.stage.kind) {
    case Kind::staging:
        content_ = new VantleImportMessage(QStringLiteral("doc.badge.ellipsis"), QStringLiteral("Reading ") + item.sourceName,
                                           QString(), true, this);
        break;
    case Kind::preview:
        content_ = new ImportPreviewForm(coordinator_, item, workspaces_, this);
        break;
    case Kind::uploading:
        content_ = new VantleImportMessage(QStringLiteral("arrow.up.circle"), QStringLiteral("Uploading ") + item.title,
                                           QStringLiteral("Keep Keldra open until the upload finishes."), true, this);
        content_->setObjectName(QStringLiteral("import-uploading"));
        break;
    case Kind::server:
        // Without a draft an empty widget stands in, as the lines after the switch need a content.
        // draftPane_ stays null then, so a draft that arrives later leads to a rebuild.
        if (item.draft)
            content_ = draftPane_ = new ImportDraftPane(coordinator_, *item.draft, workspaces_, this);
        else
            content_ = new QWidget(this);
        break;
    case Kind::failed:
        content_ = new VantleImportMessage(QStringLiteral("exclamationmark.triangle"),
                                           QStringLiteral("Can't import ") + item.sourceName, item.stage.message, false, this);
        content_->setObjectName(QStringLiteral("import-error"));
        break;
    }
    contentLayout_->addWidget(content_);
    refocus(*content_, focused);
}

// The warning sign, then the text in at most two lines; it reads as the text alone.
QWidget* ImportItemPane::saveError(const QString& text)
{
    auto* view = new QWidget(footer_);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QLabel* sign = PaletteWidgets::symbol(QStringLiteral("exclamationmark.circle.fill"), 12, Palette::accent, view);
    accessibility::setHidden(sign, true);
    row->addWidget(sign, 0, Qt::AlignTop);
    auto* label = new LineLimitedLabel(2, view);
    label->setObjectName(QStringLiteral("import-save-error"));
    label->setFont(Fonts::system(12));
    PaletteWidgets::followTextColour(*label, Palette::accent);
    label->setFullText(text);
    // The whole text, so a screen reader also gets what the two-line limit cuts off.
    label->setAccessibleName(text);
    row->addWidget(label, 1);
    return view;
}

// Appends a button to the current footer, so buttons stand from left to right in the order of the
// calls. The footer and its layout must exist already. The pane is the context of the connection,
// which ends with it.
QPushButton* ImportItemPane::addAction(const QString& title, const QString& objectName, std::function<void()> action)
{
    QPushButton* button = Labels::plainButton(objectName, title, Fonts::system(13, QFont::Medium), footer_);
    // Return is the default action's alone, also while another button has the focus.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(action));
    footerLayout_->addWidget(button);
    return button;
}

void ImportItemPane::rebuildFooter(const ImportItem& item)
{
    const QString focused = focusedName(footer_);
    if (footer_) {
        footer_->hide();
        // Deleted later, not at once: the click of a button in this footer may still be running
        // when a coordinator signal leads here.
        footer_->deleteLater();
    }
    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("import-footer"));
    PaletteWidgets::followBackground(*footer_, Palette::pageBackground);
    footerLayout_ = new QHBoxLayout(footer_);
    footerLayout_->setContentsMargins(24, 12, 24, 12);
    footerLayout_->setSpacing(8);
    const auto error = item.draft ? coordinator_.saveErrors().find(item.draft->id) : coordinator_.saveErrors().end();
    if (error != coordinator_.saveErrors().end()) {
        footerLayout_->addWidget(saveError(error->second), 1);
    } else {
        // Takes the width the error text would have, so the buttons stay at the right edge either
        // way.
        footerLayout_->addStretch(1);
    }
    // The actions keep a copy of the id and a reference to the coordinator, not the item, which is
    // a local of refresh and gone by the time a button is clicked.
    const QString id = item.id;
    ImportCoordinator& coordinator = coordinator_;
    const auto close = [&coordinator] { coordinator.sheetDidClose(); };
    // The button that Return triggers. It stays null where no action leads on, as for a discarded
    // draft, and no default is set then.
    QPushButton* main = nullptr;
    if (item.isLocalOnly()) {
        // Remove needs at least two presented imports, so a single one has only Cancel; it is also
        // left out while the file is still being read.
        if (item.stage.kind != Kind::staging && coordinator_.presentedIds().size() >= 2)
            addAction(QStringLiteral("Remove"), QStringLiteral("import-remove"), [&coordinator, id] { coordinator.remove(id); });
        addAction(QStringLiteral("Cancel"), QStringLiteral("import-cancel"), close);
        main = addAction(item.kind == ImportKind::audio ? QStringLiteral("Prepare Transcript") : QStringLiteral("Prepare"),
                         QStringLiteral("import-prepare"), [&coordinator, id] { coordinator.startUpload(id); });
        main->setEnabled(item.canUpload());
    } else if (item.stage.kind == Kind::uploading || !item.draft) {
        addAction(QStringLiteral("Close"), QStringLiteral("import-close"), close);
    } else {
        // Never null here: the branch before took the case without a draft.
        const ImportDraft& draft = *item.draft;
        switch (draft.state) {
        case ImportDraftState::uploading:
        case ImportDraftState::preparing:
            addAction(QStringLiteral("Close"), QStringLiteral("import-close"), close);
            // Only a recording offers to go on in the background; the other kinds have just Close,
            // and no default button, at this point.
            if (draft.kind == ImportKind::audio)
                main = addAction(QStringLiteral("Continue in Background"), QStringLiteral("import-continue-background"),
                                 [&coordinator, id] { coordinator.continueInBackground(id); });
            break;
        case ImportDraftState::ready:
            addAction(QStringLiteral("Discard"), QStringLiteral("import-discard"), [&coordinator, id] { coordinator.discard(id); });
            addAction(QStringLiteral("Close"), QStringLiteral("import-close"), close);
            // The label changes only for the import being saved, but the button is disabled while
            // any save runs, so no second publish starts from here.
            main = addAction(coordinator_.savingId() == id ? QStringLiteral("Saving…") : QStringLiteral("Save to Memories"),
                             QStringLiteral("import-save"), [this] { saveToMemories(); });
            main->setEnabled(!coordinator_.savingId());
            break;
        case ImportDraftState::failed:
            addAction(QStringLiteral("Discard"), QStringLiteral("import-discard"), [&coordinator, id] { coordinator.discard(id); });
            addAction(QStringLiteral("Close"), QStringLiteral("import-close"), close);
            main = addAction(QStringLiteral("Retry"), QStringLiteral("import-retry"), [&coordinator, id] { coordinator.retry(id); });
            break;
        case ImportDraftState::published:
            main = addAction(QStringLiteral("Open Memory"), QStringLiteral("import-open-memory"),
                             [&coordinator, id] { coordinator.openPublished(id); });
            break;
        case ImportDraftState::discarded:
            addAction(QStringLiteral("Close"), QStringLiteral("import-close"), close);
            break;
        }
    }
    if (main)
        main->setDefault(true);
    layout_->addWidget(footer_);
    refocus(*footer_, focused);
}

// A title typed without Return is saved first, so the memory gets it and the publish carries the
// revision that save made.
void ImportItemPane::saveToMemories()
{
    // The title is read first and then dropped from the pane: the publish carries it from here on,
    // and the pane would otherwise save it once more when it closes.
    const std::optional<QString> typed = draftPane_ ? draftPane_->typedTitle() : std::nullopt;
    if (draftPane_)
        draftPane_->forgetTypedTitle();
    const QString id = id_;
    // Works with copies of the id and title and with the coordinator, not with this pane, which
    // may be deleted before the publish ends.
    detach(&coordinator_, [id, typed, &coordinator = coordinator_](Bound) { return coordinator.publish(id, typed); },
           QStringLiteral("import publish"));
}

} // namespace keldra
