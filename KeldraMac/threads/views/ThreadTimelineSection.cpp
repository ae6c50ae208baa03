/*
 * Keeps the timeline's widgets in step with the evidence state of the detail view model. A change
 * there runs refresh, which picks one content widget for the state and, for loaded rows, matches
 * the new rows against slots_ to reuse their views. Origin and highlight marks are laid over the
 * views afterwards by markRows, so they can change without rebuilding a row. Folding detaches the
 * whole body and clears what belongs to it, and unfolding builds it again from the model. Clicks
 * and the add-update button leave through the hooks.
 */
#include "threads/views/ThreadTimelineSection.h"

#include "core/Detached.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadSignalModel.h"
#include "threads/views/ThreadAddUpdateButton.h"
#include "threads/views/ThreadTimelineEntryRow.h"
#include "threads/views/ThreadTimelinePieceRow.h"
#include "threads/views/ThreadUserUpdateRow.h"
#include "threads/views/ThreadWorkSnapshotRow.h"
#include "threads/views/ThreadWorkUpdateRow.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"
#include "ui/Unfold.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace keldra {

namespace {

using TimelineRowKind = ThreadTimelineBuilder::Row::Kind;
using SheetRole = ThreadTimelineBuilder::Piece::Role;

const QString timelineSymbol = QStringLiteral("text.line.first.and.arrowtriangle.forward");

// Consecutive pieces of one source touch and read as one torn sheet; the sheet is set off from its
// neighbours.
QMargins rowPadding(const ThreadTimelineBuilder::Row& row)
{
    const ThreadTimelineBuilder::Piece* piece = row.piece();
    if (!piece)
        return {0, 4, 0, 4};
    const bool opens = piece->role == SheetRole::single || piece->role == SheetRole::top;
    const bool closes = piece->role == SheetRole::single || piece->role == SheetRole::bottom;
    return {0, opens ? 4 : 0, 0, closes ? 4 : 0};
}

QWidget* emptyState(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("thread-timeline-empty"));
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 40, 0, 40);
    stack->setSpacing(8);
    stack->addWidget(PaletteWidgets::symbol(timelineSymbol, 28, Palette::accent, holder), 0, Qt::AlignHCenter);
    QLabel* title = Labels::plainText(QString(), Fonts::system(16, QFont::DemiBold), holder);
    title->setText(QStringLiteral("No timeline items"));
    PaletteWidgets::followTextColour(*title, Palette::headingInk);
    stack->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* detail = Labels::plainText(QString(), Fonts::system(15), holder);
    detail->setText(QStringLiteral("No evidence found for this Thread yet."));
    PaletteWidgets::followTextColour(*detail, Palette::faintInk);
    stack->addWidget(detail, 0, Qt::AlignHCenter);
    return holder;
}

QWidget* failedState(const QString& message, QWidget* parent)
{
    QLabel* label = Labels::plainText(QStringLiteral("thread-timeline-failed"), Fonts::system(13), parent);
    label->setText(message);
    label->setWordWrap(true);
    PaletteWidgets::followTextColour(*label, Palette::faintInk);
    return label;
}

QWidget* loadingState(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("thread-timeline-loading"));
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 24, 0, 24);
    stack->addWidget(PaletteWidgets::spinner(Palette::faintInk, 16, holder), 0, Qt::AlignHCenter);
    return holder;
}

// A transcript's tab title: the event's title, else its file name without ".json".
QString transcriptTitle(const ThreadTimelineBuilder::Entry& entry, const APIFileMetadata& file)
{
    if (entry.sourceTitle)
        return *entry.sourceTitle;
    if (file.file_name)
        return QString(*file.file_name).remove(QStringLiteral(".json"));
    return QStringLiteral("Transcript");
}

// The signal model may go while the update is being created; it then answers nothing.
QCoro::Task<void> createUpdateInto(QPointer<ThreadSignalModel> signalModel, std::optional<QString>& noteId)
{
    if (signalModel)
        noteId = co_await signalModel->createUpdate();
}

} // namespace

// The section starts open, so the body is built and filled here. The openURL hook gets a default
// and can be called without a test; the other hooks may stay empty and are tested before each
// call.
ThreadTimelineSection::ThreadTimelineSection(ThreadDetailViewModel* model, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks))
{
    if (!hooks_.openURL)
        hooks_.openURL = [](const QUrl& url) { ExternalLinks::open(url); };

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const Palette& palette = Palette::shared();
    header_ = new CollapsibleSectionHeader(
        QStringLiteral("Timeline"), timelineSymbol, palette[Palette::Entry::strongBlue],
        palette[Palette::Entry::blueTint], std::nullopt, isOpen_,
        [this] {
            // A click on the header does not fold anything by itself: isOpen_ changes only when
            // setOpen is called.
            if (hooks_.toggleFold)
                hooks_.toggleFold();
        },
        QStringLiteral("thread-timeline"), this);
    stack->addWidget(header_);

    connect(model, &ThreadDetailViewModel::evidenceStateChanged, this, &ThreadTimelineSection::refresh);
    connect(model, &ThreadDetailViewModel::lastResponseChanged, this, &ThreadTimelineSection::refreshAddUpdate);
    connect(model, &ThreadDetailViewModel::placementChanged, this, &ThreadTimelineSection::refreshAddUpdate);
    buildBody();
    refresh();
}

ThreadTimelineSection::~ThreadTimelineSection() = default;

void ThreadTimelineSection::setOpen(bool isOpen)
{
    // Without this return, a repeated "closed" call would reach the folding branch with body_
    // already null.
    if (isOpen_ == isOpen)
        return;
    isOpen_ = isOpen;
    header_->setOpen(isOpen);
    if (isOpen) {
        // The body is built and filled before it unfolds, so the animation starts with the real
        // content in place.
        buildBody();
        refresh();
        unfold::open(body_, motion::standard);
    } else {
        // The body folds away before it goes; a reopening meanwhile builds a new one.
        QWidget* leaving = body_;
        // The new name keeps a lookup of "thread-timeline-body" from finding the body that is on
        // its way out.
        leaving->setObjectName(QStringLiteral("thread-timeline-body-leaving"));
        // Forgetting the body before the animation starts lets a refresh during the fold stop at
        // its null test, and lets a quick reopening build a second body beside the leaving one.
        dropBody();
        unfold::leave(leaving, motion::standard);
    }
}

void ThreadTimelineSection::setHighlightedEntryIds(QSet<QString> ids)
{
    if (highlightedEntryIds_ == ids)
        return;
    highlightedEntryIds_ = std::move(ids);
    markRows();
}

void ThreadTimelineSection::setSignals(ThreadSignalModel* signalModel)
{
    // The connection to the previous model has to go first, or its changes would keep refreshing
    // the button for a Thread signal model no longer held here.
    if (signals_)
        disconnect(signals_, nullptr, this, nullptr);
    signals_ = signalModel;
    if (signalModel)
        connect(signalModel, &ThreadSignalModel::changed, this, &ThreadTimelineSection::refreshAddUpdate);
    refreshAddUpdate();
}

// Searches the rows in display order and returns the first match. While the section is folded, or
// shows a state other than rows, slots_ is empty and the answer is null.
QWidget* ThreadTimelineSection::rowView(const QString& rowId) const
{
    for (const Slot& slot : slots_)
        if (slot.row.id() == rowId)
            return slot.view;
    return nullptr;
}

std::vector<QWidget*> ThreadTimelineSection::rowViews() const
{
    std::vector<QWidget*> views;
    views.reserve(slots_.size());
    for (const Slot& slot : slots_)
        views.push_back(slot.view);
    return views;
}

// Brings header, content and button up to date with the model. The header comes before the body
// test, so a folded section still shows the current count.
void ThreadTimelineSection::refresh()
{
    refreshHeader();
    if (!body_ || !model_)
        return;
    const ThreadDetailViewModel::EvidenceState& state = model_->evidenceState();
    // A loaded timeline without rows shows the empty state; a state that is neither loaded nor
    // failed counts as loading.
    if (const ThreadTimelineBuilder::Timeline* timeline = state.loaded()) {
        showContent(timeline->rows.empty() ? Body::empty : Body::rows, QString());
        if (!timeline->rows.empty())
            applyRows(*timeline);
    } else if (const auto* failed = state.failed()) {
        showContent(Body::failed, failed->message);
    } else {
        showContent(Body::loading, QString());
    }
    refreshAddUpdate();
}

void ThreadTimelineSection::refreshHeader()
{
    const ThreadTimelineBuilder::Timeline* timeline = model_ ? model_->evidenceState().loaded() : nullptr;
    // The count is of rows, not of entries, and is absent unless the timeline is loaded, so a
    // loaded empty timeline gives 0 while loading gives no number.
    header_->setCount(timeline ? std::optional(int(timeline->rows.size())) : std::nullopt);
}

// Creates the body with just the add-update button in it, hidden until refreshAddUpdate decides;
// showContent later puts the content above it. Does nothing when a body exists.
void ThreadTimelineSection::buildBody()
{
    if (body_)
        return;
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("thread-timeline-body"));
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 12, 0, 0);
    bodyLayout_->setSpacing(0);
    addUpdate_ = new ThreadAddUpdateButton([this] { addThreadUpdate(); }, body_);
    addUpdate_->setContentsMargins(0, 8, 0, 0);
    addUpdate_->hide();
    bodyLayout_->addWidget(addUpdate_);
    layout()->addWidget(body_);
}

// Forgets the body without deleting it: these pointers all lead into the widget tree that setOpen
// hands to the fold animation. They must be cleared together, since the next body starts from
// Body::none with no slots.
void ThreadTimelineSection::dropBody()
{
    body_ = nullptr;
    bodyLayout_ = nullptr;
    contentView_ = nullptr;
    rowsLayout_ = nullptr;
    addUpdate_ = nullptr;
    content_ = Body::none;
    slots_.clear();
    shownTimeline_.reset();
}

// Swaps the content widget for one of the given kind. Row views live inside that widget, so they
// carry over only while the kind stays Body::rows; passing through loading, empty or failed
// discards them, and slots_ with them.
void ThreadTimelineSection::showContent(Body kind, const QString& failure)
{
    // A failure is rebuilt even after another failure, because its message may differ.
    if (content_ == kind && kind != Body::failed)
        return;
    delete contentView_;
    contentView_ = nullptr;
    rowsLayout_ = nullptr;
    slots_.clear();
    shownTimeline_.reset();
    content_ = kind;
    switch (kind) {
    case Body::rows:
        contentView_ = new QWidget(body_);
        contentView_->setObjectName(QStringLiteral("thread-timeline-rows"));
        rowsLayout_ = new QVBoxLayout(contentView_);
        rowsLayout_->setContentsMargins(0, 0, 0, 0);
        rowsLayout_->setSpacing(0);
        break;
    case Body::empty:
        contentView_ = emptyState(body_);
        break;
    case Body::failed:
        contentView_ = failedState(failure, body_);
        break;
    case Body::loading:
        contentView_ = loadingState(body_);
        break;
    case Body::none:
        return;
    }
    // Index 0 keeps the content above the add-update button, which is already in the layout.
    bodyLayout_->insertWidget(0, contentView_);
}

// Fits the shown rows to the timeline, reusing views where it can. It needs rowsLayout_ and
// contentView_, so showContent(Body::rows) must come first.
void ThreadTimelineSection::applyRows(const ThreadTimelineBuilder::Timeline& timeline)
{
    // The origin and the id map are compared along with the rows, because a change in either can
    // move the origin mark while the rows stay equal.
    if (shownTimeline_ && shownTimeline_->rows == timeline.rows
        && shownTimeline_->originEntryId == timeline.originEntryId
        && shownTimeline_->rowIdByEntryId == timeline.rowIdByEntryId)
        return;

    // Unchanged rows keep their views; a row that changed, or is new, gets a new one.
    std::multimap<QString, std::size_t> reusable;
    // A multimap allows several old rows to share one id; each of them remains a separate
    // candidate.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        reusable.emplace(slots_[i].row.id(), i);
    std::vector<bool> kept(slots_.size(), false);
    std::vector<Slot> next;
    next.reserve(timeline.rows.size());
    for (const ThreadTimelineBuilder::Row& row : timeline.rows) {
        QWidget* view = nullptr;
        const auto [first, last] = reusable.equal_range(row.id());
        for (auto candidate = first; candidate != last; ++candidate) {
            // An equal id is not enough, the whole row must match. With old rows A, B, C and new
            // rows C, A and a changed B, the views of C and A are kept and only B gets a new one.
            if (slots_[candidate->second].row == row) {
                view = slots_[candidate->second].view;
                kept[candidate->second] = true;
                // Taking the candidate out keeps one view from serving two rows with the same id.
                // The erase invalidates the iterator, so the loop must end here.
                reusable.erase(candidate);
                break;
            }
        }
        next.push_back(Slot{row, view ? view : makeRowView(row)});
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!kept[i]) {
            // Deletion waits for the event loop, so the view is hidden now to keep it from showing
            // among the new rows.
            slots_[i].view->hide();
            slots_[i].view->deleteLater(); // it may be the row whose click led here
        }
    }
    slots_ = std::move(next);
    shownTimeline_ = timeline;

    std::vector<QWidget*> order;
    order.reserve(slots_.size());
    for (const Slot& slot : slots_)
        order.push_back(slot.view);
    // Order first, marks last: new views are made without any mark, and markRows reads both slots_
    // and shownTimeline_, set just above.
    placeRows(order);
    markRows();
}

// Leaves the layout alone when it already holds exactly these views in this order; otherwise it is
// emptied and filled again. This also drops the items of views that applyRows has just retired.
void ThreadTimelineSection::placeRows(const std::vector<QWidget*>& order)
{
    bool inPlace = rowsLayout_->count() == int(order.size());
    for (int i = 0; inPlace && i < rowsLayout_->count(); ++i)
        inPlace = rowsLayout_->itemAt(i)->widget() == order[std::size_t(i)];
    if (inPlace)
        return;
    // Deleting a layout item does not delete its widget, so the kept views survive and can be
    // added again.
    while (QLayoutItem* item = rowsLayout_->takeAt(0))
        delete item;
    for (QWidget* view : order)
        rowsLayout_->addWidget(view);
}

// An entry shown as part of another row is mapped to that row. If the origin "e7" maps to "e5",
// the mark goes to "e5"; with no mapping it goes to "e7" itself.
std::optional<QString> ThreadTimelineSection::originRowId() const
{
    if (!shownTimeline_ || !shownTimeline_->originEntryId)
        return std::nullopt;
    const QString& origin = *shownTimeline_->originEntryId;
    const auto mapped = shownTimeline_->rowIdByEntryId.find(origin);
    return mapped != shownTimeline_->rowIdByEntryId.end() ? mapped->second : origin;
}

// Sets both marks on each entry and piece row, clearing them where they do not apply; other kinds
// of row carry none. The static casts rely on makeRowView pairing each row kind with its view
// class.
void ThreadTimelineSection::markRows()
{
    const std::optional<QString> origin = originRowId();
    // A highlight that ends on its own goes softly; one taken over by another reveal goes at once.
    const int fadeMs = highlightedEntryIds_.isEmpty() ? motion::settle : 0;
    for (const Slot& slot : slots_) {
        if (const ThreadTimelineBuilder::Entry* entry = slot.row.entry()) {
            auto* view = static_cast<ThreadTimelineEntryRow*>(slot.view);
            // An empty optional never equals an id, so without an origin this clears the mark.
            view->setOrigin(origin == entry->id);
            view->setHighlighted(highlightedEntryIds_.contains(entry->id), fadeMs);
        } else if (const ThreadTimelineBuilder::Piece* piece = slot.row.piece()) {
            auto* view = static_cast<ThreadTimelinePieceRow*>(slot.view);
            view->setOrigin(origin == piece->entry.id);
            // A piece may stand for several entries, so a highlight on one of the ids it covers
            // lights the whole piece.
            view->setHighlighted(std::any_of(piece->coveredEntryIds.begin(), piece->coveredEntryIds.end(),
                                             [&](const QString& id) { return highlightedEntryIds_.contains(id); }),
                                 fadeMs);
        }
    }
}

// Makes the view for a row, unmarked, as a child of the current content widget; placing it in the
// layout is left to placeRows.
QWidget* ThreadTimelineSection::makeRowView(const ThreadTimelineBuilder::Row& row)
{
    ++rowsCreated_;
    QWidget* view = nullptr;
    switch (row.kind()) {
    case TimelineRowKind::entry: {
        const ThreadTimelineBuilder::Entry entry = *row.entry();
        // The callback holds its own copy of the entry, so it does not depend on the timeline or
        // the slot, which a reload replaces.
        view = new ThreadTimelineEntryRow(entry, false, false, [this, entry] { openTimelineSource(entry); },
                                          contentView_);
        break;
    }
    case TimelineRowKind::piece: {
        const ThreadTimelineBuilder::Entry entry = row.piece()->entry;
        view = new ThreadTimelinePieceRow(*row.piece(), false, false, [this, entry] { openTimelineSource(entry); },
                                          contentView_);
        break;
    }
    case TimelineRowKind::update:
        view = new ThreadWorkUpdateRow(*row.update(), contentView_);
        break;
    case TimelineRowKind::work:
        view = new ThreadWorkSnapshotRow(*row.work(), contentView_);
        break;
    case TimelineRowKind::userUpdate: {
        const APIThreadUserUpdate update = *row.userUpdate();
        view = new ThreadUserUpdateRow(update, [this, update] { openUserUpdate(update); }, contentView_);
        break;
    }
    }
    // The gap is set on the row widget itself, since the layout that holds the rows has no
    // spacing.
    view->setContentsMargins(rowPadding(row));
    return view;
}

// Shows the button only with an available signal model, a loaded response and a Thread that is not
// archived. It is called on changes of either model, and returns early while the section is
// folded.
void ThreadTimelineSection::refreshAddUpdate()
{
    if (!addUpdate_)
        return;
    const bool shown = signals_ && !signals_->isUnavailable() && model_ && model_->lastResponse()
        && !model_->isArchived();
    addUpdate_->setVisible(shown);
    if (!shown)
        return;
    addUpdate_->setWorking(signals_->isCreatingUpdate());
    addUpdate_->setError(signals_->error());
}

// Opens an e-mail through openURL and a transcript in a memory tab. An entry without a target is
// ignored.
void ThreadTimelineSection::openTimelineSource(const ThreadTimelineBuilder::Entry& entry)
{
    const std::optional<ThreadTimelineBuilder::SourceTarget> target = ThreadTimelineBuilder::sourceTarget(entry);
    if (!target)
        return;
    if (const auto* email = target->email()) {
        // Mail addresses come from the backend: only web addresses are opened.
        if (ExternalLinks::isOpenable(email->url))
            hooks_.openURL(email->url);
        // An e-mail ends here even when its address was refused, because the code below takes the
        // target for a transcript.
        return;
    }
    const APIFileMetadata* file = entry.metadata.transcript();
    if (!file || !hooks_.openMemoryTab)
        return;
    hooks_.openMemoryTab(target->transcript()->id, transcriptTitle(entry, *file));
}

void ThreadTimelineSection::openUserUpdate(const APIThreadUserUpdate& update)
{
    if (!model_)
        return;
    // The note is tied to the Thread before its tab opens; false says that the note existed
    // already.
    if (hooks_.noteThreadUpdate)
        hooks_.noteThreadUpdate(update.noteId, model_->shell().title, false);
    if (hooks_.openMemoryTab)
        hooks_.openMemoryTab(update.noteId, QStringLiteral("Your update"));
}

void ThreadTimelineSection::addThreadUpdate()
{
    if (!signals_ || !model_)
        return;
    detach(this, [this](Bound bound) { return startUpdate(bound); }, QStringLiteral("ThreadTimeline"));
}

// Creates the note, waits for its id, then records and opens it. If creation yields no id, no hook
// is called.
QCoro::Task<void> ThreadTimelineSection::startUpdate(Bound bound)
{
    std::optional<QString> noteId;
    QCoro::Task<void> creating = createUpdateInto(signals_, noteId);
    co_await bound(std::move(creating));
    // The view model can be destroyed during the wait, so it is tested again although
    // addThreadUpdate did so before starting.
    if (!noteId || !model_)
        co_return;
    // Reading the title after the wait picks up a rename made meanwhile.
    const QString title = model_->shell().title;
    if (hooks_.noteThreadUpdate)
        hooks_.noteThreadUpdate(*noteId, title, true);
    if (hooks_.openMemoryTab)
        hooks_.openMemoryTab(*noteId, QStringLiteral("Untitled note"));
}

} // namespace keldra
