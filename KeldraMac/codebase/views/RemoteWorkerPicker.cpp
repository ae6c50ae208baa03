/*
 * Draws one step's computer menu, its running work and the state of the computer list, all read
 * from the shared RemoteCodebaseDesigns. The widget keeps none of that state: user actions call
 * into designs_, and its changed signal makes redraw throw the parts away and build them again
 * from the current values. Selections, progress and stop problems are looked up under key_, while
 * the list of computers is common to all steps. Showing the row resumes the step and may start
 * reading the list; hiding or destroying it asks that read to stop.
 */
#include "codebase/views/RemoteWorkerPicker.h"

#include "codebase/RemoteCodebaseDesigns.h"
#include "codebase/RemoteWorkerText.h"
#include "codebase/views/CodebaseRow.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "ui/Fonts.h"
#include "ui/MenuPicker.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlanButtons.h"
#include "ui/ProgressSpinner.h"
#include "ui/StatusDot.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr char pickerTag[] = "RemoteWorkerPicker";

QLabel* pickerLine(const QString& objectName, const QString& text, PaletteWidgets::Role colour, QWidget* parent)
{
    QLabel* label = PaletteWidgets::paragraph(objectName, text, Fonts::system(12), colour, parent);
    return label;
}

// Null when nothing is chosen or the chosen id is not in the list. The result points into the
// vector passed in, so it must not outlive it.
const CodebaseWorker* chosenWorker(const std::vector<CodebaseWorker>& workers, const std::optional<QString>& id)
{
    const auto found = std::find_if(workers.begin(), workers.end(), [&](const CodebaseWorker& w) { return w.id == id; });
    return id && found != workers.end() ? &*found : nullptr;
}

} // namespace

// key_ is computed from the member context_, not from the parameter that was moved into it, so
// context_ has to be declared before key_ in the class.
RemoteWorkerPicker::RemoteWorkerPicker(RemoteCodebaseDesigns& designs, CodebaseStepContext context, const Clock& clock,
                                       QWidget* parent)
    : QWidget(parent), designs_(designs), context_(std::move(context)), key_(context_.stepKey()), clock_(clock)
{
    parts_ = codebase_row::install(*this);
    column_ = parts_->parentWidget();
    connect(&designs_, &RemoteCodebaseDesigns::changed, this, &RemoteWorkerPicker::redraw);
    redraw();
}

RemoteWorkerPicker::~RemoteWorkerPicker()
{
    appearance_.request_stop();
}

// Each appearance picks up a run still going and reads the list while it is still loading; what a
// row that left the screen meanwhile read is dropped. A window restored after being minimised is
// no new showing.
void RemoteWorkerPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // A stop source cannot be reset once stopped, so each showing gets a fresh one, after the
    // previous showing's read has been told to stop.
    appearance_.request_stop();
    appearance_ = std::stop_source();
    RemoteCodebaseDesigns* designs = &designs_;
    const CodebaseStepContext context = context_;
    // The token is taken now and held by value: replacing appearance_ at a later showing leaves
    // this read tied to its own source.
    detach(this, [designs, context, stop = appearance_.get_token()](Bound bound) -> QCoro::Task<void> {
        designs->resume(context);
        // A list that has already loaded, failed or proved unavailable is not read again here; the
        // resume above happens at each showing regardless.
        if (std::holds_alternative<RemoteCodebaseDesigns::Workers::Loading>(designs->workers().value))
            co_await bound(designs->refreshWorkers(stop));
    }, QLatin1String(pickerTag));
}

void RemoteWorkerPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window hides the row spontaneously; the read goes on then, since restoring
    // the window does not start another.
    if (!event->spontaneous())
        appearance_.request_stop();
}

// Rebuilds from nothing, in a fixed order from top to bottom: menu, running work, stop problem,
// list state. An empty list gets no menu, and listState explains it instead. The stop problem does
// not depend on a run still going, so it can stand alone.
void RemoteWorkerPicker::redraw()
{
    codebase_row::clear(*parts_);
    const std::optional<CodebaseStepProgress> progress = designs_.progress(key_);
    const bool running = progress && progress->isRunning;
    if (const std::vector<CodebaseWorker>* workers = designs_.workers().loaded(); workers && !workers->empty())
        parts_->addWidget(workerMenu(*workers, running, column_), 0, Qt::AlignLeft);
    if (running)
        parts_->addWidget(runRow(*progress, column_));
    if (const auto problem = designs_.stopProblem().find(key_); problem != designs_.stopProblem().end())
        parts_->addWidget(pickerLine(QStringLiteral("codebase-problem"), problem->second, &Palette::red, column_));
    if (QWidget* state = listState(column_))
        parts_->addWidget(state);
}

QWidget* RemoteWorkerPicker::workerMenu(const std::vector<CodebaseWorker>& workers, bool running, QWidget* parent)
{
    const auto selection = designs_.selections().find(key_);
    const std::optional<QString> chosenID =
        selection == designs_.selections().end() ? std::nullopt : std::optional(selection->second);
    // The stored id and the listed computer are kept apart. If the id is "a" and the list holds
    // only "b", chosen is null and the button reads None, but the None item stays unticked because
    // its tick follows the id.
    const CodebaseWorker* chosen = chosenWorker(workers, chosenID);
    auto* button = new MenuPicker(parent);
    button->setObjectName(QStringLiteral("codebase-menu"));
    button->setChoice(codebase_row::label(), chosen ? chosen->label : tr("None"));
    button->setMarkColour(&Palette::faintInk);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    button->setFont(Fonts::system(13));
    PaletteWidgets::followTextColour(*button, &Palette::ink);
    // The computer cannot be changed while the step runs.
    button->setEnabled(!running);

    auto* menu = new QMenu(button);
    RemoteCodebaseDesigns* designs = &designs_;
    const QString key = key_;
    // The handlers hold a pointer to the designs and a copy of the key instead of this, so they do
    // not reach into the picker. With menu as their context, they are disconnected when it is
    // destroyed.
    QAction* none = menu->addAction(tr("None"), menu, [designs, key] { designs->select(std::nullopt, key); });
    none->setCheckable(true);
    none->setChecked(!chosenID);
    menu->addSeparator();
    // Read once, so every computer's status is worked out against the same moment.
    const Timestamp now = clock_.now();
    for (const CodebaseWorker& worker : workers) {
        QAction* item = menu->addAction(worker.label + QStringLiteral(" · ") + workerStatusText(worker, now), menu,
                                        [designs, key, id = worker.id] { designs->select(id, key); });
        item->setCheckable(true);
        item->setChecked(chosen && chosen->id == worker.id);
        // A paused computer stays in the list but cannot be picked; if it was chosen earlier, it
        // keeps its tick.
        item->setEnabled(worker.status != QLatin1String("paused"));
    }
    menu->addSeparator();
    menu->addAction(Symbols::icon(QStringLiteral("arrow.clockwise"), 13, Palette::label()), tr("Refresh Computers"), designs,
                    [designs] {
                        // Runs on the designs and passes no stop token, unlike the read started by
                        // showEvent, so hiding this row does not ask it to stop.
                        detach(designs, [designs](Bound bound) { return bound(designs->refreshWorkers()); },
                               QLatin1String(pickerTag));
                    });
    button->setMenu(menu);
    return button;
}

QWidget* RemoteWorkerPicker::runRow(const CodebaseStepProgress& progress, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("codebase-progress"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The row sits on the summary's first baseline: the dot's square ends on it, as does the Stop
    // button's title; whichever reaches highest above it sets the row's top.
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* dot = new StatusDot(StatusMark::working, progress.summary, 7, block);
    QLabel* summary = pickerLine(QStringLiteral("codebase-summary"), progress.summary, &Palette::label, block);
    const int summaryBaseline = QFontMetrics(summary->font()).ascent();
    PlanSecondaryButton* stop = nullptr;
    if (progress.canStop) {
        RemoteCodebaseDesigns* designs = &designs_;
        const QString key = key_;
        stop = new PlanSecondaryButton(tr("Stop"), [designs, key] {
            // Tied to the designs as well, so the request does not hang on this button, which the
            // next redraw removes.
            detach(designs, [designs, key](Bound bound) { return bound(designs->stop(key)); }, QLatin1String(pickerTag));
        }, block);
        stop->setObjectName(QStringLiteral("codebase-stop"));
        stop->setAccessibleName(stop->text());
    }
    // A button's title is centred in its height.
    int stopBaseline = 0;
    // With a button 24 high and a font 15 high with an ascent of 12, the title's baseline lies at
    // (24 - 15) / 2 + 12 = 16. Without a button the value stays 0 and has no effect on the maximum
    // below.
    if (stop) {
        const QFontMetrics metrics(stop->font());
        stopBaseline = (stop->sizeHint().height() - metrics.height()) / 2 + metrics.ascent();
    }
    // The lowest of the three baselines, measured from each widget's top, is shared by all. For 7,
    // 11 and 16 it is 16, and the dot, summary and button are moved down by 9, 5 and 0.
    const int baseline = std::max({dot->sizeHint().height(), summaryBaseline, stopBaseline});
    // Puts the widget in a column of its own with the drop as top margin. The stretch beneath
    // holds it at the top, so a summary that wraps to more lines does not pull the dot or the
    // button down.
    const auto dropped = [&line](QWidget* widget, int drop, int stretch = 0) {
        auto* place = new QVBoxLayout;
        place->setContentsMargins(0, drop, 0, 0);
        place->addWidget(widget);
        place->addStretch();
        line->addLayout(place, stretch);
    };
    dropped(dot, baseline - dot->sizeHint().height());
    // The summary alone stretches, taking the width the dot and the button leave.
    dropped(summary, baseline - summaryBaseline, 1);
    if (stop)
        dropped(stop, baseline - stopBaseline);
    column->addLayout(line);
    column->addWidget(pickerLine(QStringLiteral("codebase-leave-note"),
                                 tr("This usually takes about 10 minutes. You can leave or close Keldra: you'll get a "
                                    "notification when it's ready, and it will be in Documents."),
                                 &Palette::secondaryLabel, block));
    return block;
}

// Returns null when the list has computers in it, as the menu stands for it then.
QWidget* RemoteWorkerPicker::listState(QWidget* parent)
{
    using Workers = RemoteCodebaseDesigns::Workers;
    const Workers::Value& state = designs_.workers().value;
    if (const auto* failed = std::get_if<Workers::Failed>(&state))
        return pickerLine(QStringLiteral("codebase-list-state"), tr("Couldn't list your computers: ") + failed->message,
                          &Palette::secondaryLabel, parent);
    if (std::holds_alternative<Workers::Unavailable>(state))
        return pickerLine(QStringLiteral("codebase-list-state"), tr("Codebase designs aren't available on this server."),
                          &Palette::secondaryLabel, parent);
    if (std::holds_alternative<Workers::Loading>(state)) {
        QWidget* spinner = PaletteWidgets::spinner(&Palette::secondaryLabel, 12, parent);
        spinner->setObjectName(QStringLiteral("codebase-list-loading"));
        return spinner;
    }
    // Dereferenced without a check, which relies on the three states above being ruled out first.
    // A new state without a loaded list would need its own branch before this.
    if (designs_.workers().loaded()->empty())
        return pickerLine(QStringLiteral("codebase-list-state"),
                          PlatformWords::local(tr("No computer is connected. Run `keldra worker serve` in a checkout "
                                                  "on your Mac to use its code here.")),
                          &Palette::secondaryLabel, parent);
    return nullptr;
}

} // namespace keldra
