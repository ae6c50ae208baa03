/*
 * Shows a build banner and a drop hint for a notebook while following two facts about it in the
 * local database. Being shown starts the notebook's sync and a coroutine that waits for each new
 * reading; being hidden or destroyed stops that coroutine through a shared stop source. Readings
 * that differ from the last go to the attachment first and are then announced by a signal. Without
 * dependencies, or without a sync manager and its database, the pane still appears but observes
 * nothing.
 */
#include "notebooks/views/NotebookPanePlaceholder.h"

#include "core/Detached.h"
#include "notebooks/SandcellService.h"
#include "notebooks/views/NotebookBuildBanner.h"
#include "storage/AppDatabase.h"
#include "storage/ValueObservation.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHideEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

using PaneFactsObservation = ValueObservation<NotebookPaneFacts>;

// Writes into the caller's variable, which must stay alive until this task ends. The observation
// is held by value, so the task itself keeps it alive while waiting.
QCoro::Task<void> nextPaneFacts(std::shared_ptr<PaneFactsObservation> observation,
                                std::shared_ptr<const NotebookPaneFacts>& value)
{
    auto next = observation->next();
    value = co_await std::move(next);
}

} // namespace

NotebookPanePlaceholder::NotebookPanePlaceholder(QString assetId, QString title,
                                                 std::optional<SandcellAttachment::Dependencies> deps, QWidget* parent)
    : QWidget(parent)
    , assetId_(std::move(assetId))
    , deps_(std::move(deps))
{
    setObjectName(QStringLiteral("notebook-pane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 24);
    column->addWidget(new NotebookBuildBanner(assetId_, deps_, nullptr, this));
    column->addStretch(1);
    QLabel* text = PaletteWidgets::text(QStringLiteral("notebook-pane-text"), Fonts::system(13), Palette::mutedInk, this);
    text->setText(tr("Drop files here to copy them into the notebook's work folder."));
    column->addWidget(text, 0, Qt::AlignCenter);
    column->addStretch(2);
    // The two false values match the defaults in facts_. This matters because apply() skips facts
    // equal to those, so a first reading of false and false never reaches the attachment.
    attachment_ = new SandcellAttachment(*this, assetId_, std::move(title), false, false, deps_);
}

NotebookPanePlaceholder::~NotebookPanePlaceholder()
{
    stopObserving();
}

NotebookPaneFacts NotebookPanePlaceholder::readFacts(SQLite::Database& db, const QString& assetId)
{
    // Both subqueries use ?1, so a single bind serves them. EXISTS yields 0 or 1 even when no rows
    // match, so a notebook with no cells or runs reads as false for both.
    SQLite::Statement query(db,
        "SELECT EXISTS (SELECT 1 FROM notebook_cell WHERE assetId = ?1 AND deletedAt IS NULL AND executable = 1 "
        "AND kind IN ('python', 'sql')), "
        "EXISTS (SELECT 1 FROM notebook_run WHERE assetId = ?1 AND status IN ('queued', 'claimed', 'running'))");
    query.bind(1, assetId.toStdString());
    NotebookPaneFacts facts;
    if (query.executeStep()) {
        facts.hasRunnableCells = query.getColumn(0).getInt() != 0;
        facts.hasActiveRuns = query.getColumn(1).getInt() != 0;
    }
    return facts;
}

void NotebookPanePlaceholder::setTitle(const QString& title)
{
    attachment_->setTitle(title);
}

void NotebookPanePlaceholder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startObserving();
}

void NotebookPanePlaceholder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance when the window is minimised;
    // the pane then goes on observing and syncing.
    if (event->spontaneous())
        return;
    stopObserving();
    // A notebook an agent is building keeps its rows coming.
    if (deps_ && deps_->sync && !SandcellService::shared().building().contains(assetId_))
        deps_->sync->stopNotebookSync(assetId_);
}

void NotebookPanePlaceholder::startObserving()
{
    // Show events can repeat without a hide that stopped anything, and a set observation_ keeps a
    // second observer from starting.
    if (observation_ || !deps_ || !deps_->sync || !deps_->sync->database())
        return;
    deps_->sync->startNotebookSync(assetId_);
    // Each start gets a fresh stop source, shared with its coroutine. An earlier observer that is
    // still winding down keeps its own stopped one and cannot be revived by this.
    observation_ = std::make_shared<std::stop_source>();
    detach(this, [this, database = deps_->sync->database(), stop = observation_](Bound bound) -> QCoro::Task<void> {
        co_await bound(observe(database, stop));
    }, QStringLiteral("NotebookPane"));
}

void NotebookPanePlaceholder::stopObserving()
{
    if (observation_)
        observation_->request_stop();
    // Clearing the member lets the next show event start again, while the coroutine's copy keeps
    // the stop request visible to it.
    observation_.reset();
}

QCoro::Task<void> NotebookPanePlaceholder::observe(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<std::stop_source> stop)
{
    // The read function captures this copy rather than the widget, so running it never touches the
    // pane.
    const QString id = assetId_;
    auto observation = std::make_shared<PaneFactsObservation>(
        database->dbQueue(), [id](SQLite::Database& db) { return readFacts(db, id); }, ObservationOptions{true});
    // A stop request cancels the observation at once, so the loop need not wait for another
    // database change. If the stop came earlier, the callback runs as it is constructed.
    const std::stop_callback stopping(stop->get_token(), [observation] { observation->cancel(); });
    const Bound bound(this);
    while (!stop->stop_requested()) {
        std::shared_ptr<const NotebookPaneFacts> value;
        std::exception_ptr failure;
        co_await bound(keepingFailure(nextPaneFacts(observation, value), failure));
        // A stop may arrive during the wait, so it is checked again before the value is applied. A
        // failure or a missing value also ends the loop.
        if (failure || !value || stop->stop_requested())
            co_return;
        apply(*value);
    }
}

void NotebookPanePlaceholder::apply(const NotebookPaneFacts& facts)
{
    if (facts == facts_)
        return;
    // Stored before the signal, so that a slot calling facts() sees the new values.
    facts_ = facts;
    attachment_->setHasRunnableCells(facts.hasRunnableCells);
    attachment_->setHasActiveRuns(facts.hasActiveRuns);
    emit factsChanged();
}

} // namespace keldra
