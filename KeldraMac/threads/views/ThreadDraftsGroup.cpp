/*
 * Draws a thread's drafts as two foldable sections of cards with the last delete error under them,
 * replacing the whole content widget each time instead of patching rows. The controller's signal
 * and a fold toggle go through refresh, which rebuilds only when a snapshot of the inputs differs
 * from the one drawn last; a change of appearance rebuilds at once. While rebuilding, addSection
 * compares the previous snapshot and rows with the current ones to choose which rows and sections
 * animate. The previous state in drawn_ and shownRows_ must therefore stay untouched until both
 * sections are built.
 */
#include "threads/views/ThreadDraftsGroup.h"

#include "core/Clock.h"
#include "api/models/AssetKindDefinition.h"
#include "threads/SentDraftStatus.h"
#include "threads/ThreadDraftsController.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/LeavingRows.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/RowMenu.h"
#include "ui/Symbols.h"
#include "ui/Unfold.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

namespace {

// A context-menu item of the row, named after its symbol.
QAction* addDraftMenuItem(QWidget& row, const QString& title, const QString& symbol, std::function<void()> run)
{
    auto* item = new QAction(Symbols::icon(symbol, 13, Palette::mutedInk()), Labels::menuText(title), &row);
    item->setObjectName(symbol);
    // The row is the context object as well as the parent, so the connection and the item both end
    // with the row when a rebuild discards it.
    QObject::connect(item, &QAction::triggered, &row, std::move(run));
    row.addAction(item);
    return item;
}

} // namespace

ThreadDraftsGroup::ThreadDraftsGroup(ThreadDraftsController* controller, OpenDraft openDraft, const Clock& clock,
                                     QWidget* parent)
    : QWidget(parent), controller_(controller), openDraft_(std::move(openDraft)), clock_(clock),
      column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("thread-drafts-group"));
    column_->setContentsMargins(0, 0, 0, 0);
    connect(controller_, &ThreadDraftsController::changed, this, &ThreadDraftsGroup::refresh);
    // Goes past refresh because the snapshot compared there holds no colours: with unchanged data
    // it would return early and leave the old appearance on screen.
    connect(&Appearance::shared(), &Appearance::changed, this, &ThreadDraftsGroup::rebuild);
    rebuild();
}

ThreadActionRow::Label ThreadDraftsGroup::rowLabel(const ActionDraft& draft) const
{
    // The lookup uses the lower-cased type. A type with no definition is no error: the label then
    // falls back to the generic symbol and noun.
    const std::optional<AssetKindDefinition> kind = AssetKindDefinition::definition(draft.assetType.toLower());
    ThreadActionRow::Label label;
    if (draft.listState == DraftListState::sent)
        label.symbol = QStringLiteral("paperplane");
    else
        label.symbol = kind ? kind->symbol : QStringLiteral("doc.fill");
    // A kind labelled "Memo" gives "Untitled memo" for a draft without a title, and an unknown
    // kind gives "Untitled document".
    label.title = !draft.title.isEmpty()
        ? draft.title
        : QStringLiteral("Untitled ") + (kind ? kind->label.toLower() : QStringLiteral("document"));
    // Only an active draft that is not marked as possibly out of date goes without a subtitle.
    if (draft.listState != DraftListState::active || draft.mayBeOutOfDate) {
        const SentDraftStatus status = sentDraftStatusText(draft, clock_.now());
        label.subtitle = status.text;
        label.isWarning = status.isWarning;
    }
    return label;
}

void ThreadDraftsGroup::refresh()
{
    // Must gather the same inputs as the snapshot in rebuild, since the two are compared whole.
    // The collapsed set is one of them, which is how a fold toggle gets past the comparison below.
    Drawn drawn{controller_->activeDrafts(), controller_->sentDrafts(), controller_->draftDeleteError(),
                controller_->removedDraftIds(), folds_.collapsed};
    // A change the rows do not show (the local row of a trashed draft going) keeps rows that are
    // folding away.
    if (drawn_ == drawn)
        return;
    rebuild();
}

void ThreadDraftsGroup::rebuild()
{
    // A row's menu item may be what asked for this: the row goes once control returns to the loop.
    discardWidget(content_);
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    column_->addWidget(content_);

    // This local snapshot is the new state; drawn_ still holds the previous one, which addSection
    // needs to tell what changed.
    Drawn drawn{controller_->activeDrafts(), controller_->sentDrafts(), controller_->draftDeleteError(),
                controller_->removedDraftIds(), folds_.collapsed};
    std::map<QString, std::vector<ActionDraft>> shown;
    const bool drafts = addSection(QStringLiteral("Drafts"), QStringLiteral("doc.text"), QStringLiteral("drafts"),
                                   QStringLiteral("thread-drafts"), drawn.active, shown);
    const bool sentOrArchived = addSection(QStringLiteral("Sent & archived"), QStringLiteral("paperplane"),
                                           QStringLiteral("sent-drafts"), QStringLiteral("thread-sent-drafts"),
                                           drawn.sent, shown);
    // Replaced only now, after both sections have read their previous rows from it. A section that
    // is folded or not drawn has no entry in the new map, so it has no rows to fold away next
    // time.
    shownRows_ = std::move(shown);
    setVisible(drafts || sentOrArchived || drawn.error);
    if (drawn.error) {
        QLabel* text = Labels::plainText(QStringLiteral("thread-draft-error"), Fonts::system(13), content_);
        text->setText(*drawn.error);
        text->setWordWrap(true);
        Labels::setTextColor(*text, Palette::red());
        stack->addWidget(text);
    }
    drawn_ = std::move(drawn);
}

bool ThreadDraftsGroup::addSection(const QString& title, const QString& icon, const QString& key,
                                   const QString& headerId, const std::vector<ActionDraft>& drafts,
                                   std::map<QString, std::vector<ActionDraft>>& shown)
{
    // A draft sent to Trash folds away where it stood; one the backend kept comes back.
    const QSet<QString>& hidden = controller_->removedDraftIds();
    // On the first build there is no earlier snapshot, so the current set stands in for it and no
    // row counts as having come back.
    const QSet<QString> hiddenBefore = drawn_ ? drawn_->hidden : hidden;
    // Each resulting row pairs a draft with a flag saying whether it is leaving. The previous rows
    // are passed in because a leaving draft may no longer be among the current ones.
    const auto rows = withLeavingRows(
        shownRows_[key], drafts, [](const ActionDraft& draft) { return draft.id; },
        [&](const ActionDraft& draft) { return hidden.contains(draft.id); });
    if (rows.empty())
        return false;
    auto* section = new QWidget(content_);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool isOpen = folds_.isOpen(key);
    // The four combinations matter: open and open draws plainly, closed to open unfolds, open to
    // closed draws the rows once more to fold them, and closed twice draws only the header. On the
    // first build both values are equal, so nothing animates.
    const bool wasOpen = drawn_ ? !drawn_->collapsed.contains(key) : isOpen;
    // The fold state flips at once, but the redraw is queued so that the header's click handler
    // finishes before rebuild replaces that header. The key is copied because the callback
    // outlives this call.
    auto toggle = [this, key] {
        folds_.toggle(key);
        QMetaObject::invokeMethod(this, &ThreadDraftsGroup::refresh, Qt::QueuedConnection);
    };
    // The count comes from the current drafts, not from the rows, so a row kept only for its
    // leaving animation is not included.
    column->addWidget(new CollapsibleSectionHeader(title, icon, Palette::shared()[Palette::Entry::accent],
                                                   Palette::shared()[Palette::Entry::orangeTint], int(drafts.size()),
                                                   isOpen, toggle, headerId, section));
    // The cast relies on rebuild having given content_ a QVBoxLayout before calling this method.
    static_cast<QVBoxLayout*>(content_->layout())->addWidget(section);
    // A folded section has no rows; one folding now keeps them until they are folded away.
    if (!isOpen && !wasOpen)
        return true;
    auto* body = new QWidget(section);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 12, 0, 0);
    list->setSpacing(8);
    column->addWidget(body);
    for (const auto& [draft, leaves] : rows) {
        QWidget* row = makeRow(draft, body);
        list->addWidget(row);
        // In a section that is itself folding, single rows do not animate; the refold of the whole
        // body below covers them.
        if (leaves && isOpen) {
            // The last row gone, the section goes with it.
            unfold::leave(row, motion::standard, [this, last = drafts.empty()] {
                // Calls rebuild and not refresh: the data still equals the last snapshot, so
                // refresh would keep the section with no rows in it. The next build finds neither
                // previous nor current rows and leaves the section out.
                if (last)
                    QMetaObject::invokeMethod(this, &ThreadDraftsGroup::rebuild, Qt::QueuedConnection);
            });
        } else if (hiddenBefore.contains(draft.id) && !hidden.contains(draft.id)) {
            unfold::open(row, motion::standard);
        }
    }
    unfold::refold(body, wasOpen, isOpen, motion::standard);
    // Stores the current drafts without the leaving ones, so a row that leaves in this build is
    // not among the previous rows of the next.
    if (isOpen)
        shown[key] = drafts;
    return true;
}

QWidget* ThreadDraftsGroup::makeRow(const ActionDraft& draft, QWidget* parent)
{
    auto* card = new ThreadActionCard(parent);
    auto* row = new ThreadActionRow(rowLabel(draft), QStringLiteral("thread-draft"), card);
    card->rows().addWidget(row);
    showActionsAsContextMenu(*row);
    // The draft is captured by value, since the reference passed in belongs to a list that does
    // not outlive the build.
    connect(row, &QAbstractButton::clicked, this, [this, draft] {
        if (openDraft_)
            openDraft_(draft.id, draft.title.isEmpty() ? QStringLiteral("Draft") : draft.title);
    });
    ThreadDraftsController* controller = controller_;
    // A draft in any other state, such as sent, gets neither archive item and offers only the move
    // to Trash.
    if (draft.listState == DraftListState::active)
        addDraftMenuItem(*row, QStringLiteral("Archive"), QStringLiteral("archivebox"),
                    [controller, draft] { controller->setDraftArchived(draft, true); });
    else if (draft.listState == DraftListState::archived)
        addDraftMenuItem(*row, QStringLiteral("Move back to drafts"), QStringLiteral("arrow.uturn.backward"),
                    [controller, draft] { controller->setDraftArchived(draft, false); });
    addDraftMenuItem(*row, QStringLiteral("Move to Trash"), QStringLiteral("trash"),
                [controller, draft] { controller->trashDraft(draft); });
    return card;
}

} // namespace keldra
