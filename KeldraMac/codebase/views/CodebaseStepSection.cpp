/*
 * Builds one plan step's codebase row from the controller's state and rebuilds it whole whenever
 * the controller signals stepsChanged. redraw() reads that state under the step's key and stacks
 * the header, the progress, the connection block or the note that replaces it, and the last
 * problem. Menu entries and buttons don't alter the row themselves: they call the controller, and
 * the row follows at its next signal. Work they start is detached on the controller rather than on
 * the section, because a redraw clears the very widgets that started it. Only the checks begun on
 * showing belong to the section, which stops them through checks_.
 */
#include "codebase/views/CodebaseStepSection.h"

#include "codebase/CodebaseDesignController.h"
#include "codebase/views/CodebaseRow.h"
#include "codebase/views/CodebaseViewText.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "ui/Fonts.h"
#include "ui/MenuPicker.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/StatusDot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace keldra {

namespace {

using Status = CodebaseConnectionStatus;

// The paragraph gets an empty object name here; callers that need one set it on the returned
// label.
QLabel* styled(const QString& text, int points, PaletteWidgets::Role colour, QWidget* parent)
{
    QLabel* label = PaletteWidgets::paragraph(QString(), text, Fonts::system(points), colour, parent);
    return label;
}

QLabel* note(const QString& objectName, const QString& text, QWidget* parent)
{
    QLabel* label = styled(text, 11, &Palette::secondaryLabel, parent);
    label->setObjectName(objectName);
    return label;
}

// The name column has a fixed width, so the values of rows stacked under each other start at the
// same place. The value's object name ends in the name as displayed, as in
// "codebase-detail-Folder".
QWidget* detailLine(const QString& name, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("codebase-detail"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QLabel* label = styled(name, 11, &Palette::tertiaryLabel, row);
    label->setFixedWidth(92);
    QLabel* shown = styled(value, 12, &Palette::label, row);
    shown->setObjectName(QStringLiteral("codebase-detail-") + name);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Top alignment keeps the name beside the first line of a value that wraps.
    line->addWidget(label, 0, Qt::AlignTop);
    line->addWidget(shown, 1);
    return row;
}

QPushButton* smallButton(const QString& objectName, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    // Inside a dialog Qt makes push buttons auto-default, and Return could then press one; this
    // keeps the button to deliberate clicks.
    button->setAutoDefault(false);
    button->setFont(Fonts::system(11));
    return button;
}

// Hands the layout back through line for the caller to fill; the returned widget owns it. Without
// margins the row lines up with its neighbours in the column.
QWidget* actionRow(QWidget* parent, QHBoxLayout*& line, int spacing = 8)
{
    auto* row = new QWidget(parent);
    line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return row;
}

// A named part of the row: a column 4 points apart.
QWidget* part(const QString& objectName, QWidget* parent, QVBoxLayout*& column)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(objectName);
    column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    return widget;
}

StatusMark progressMark(const CodebaseStepProgress& progress)
{
    // Running is tested first, so a run in progress shows as working even while isIncomplete or
    // failure is set. A run that is over counts as ready only with neither of them.
    if (progress.isRunning)
        return StatusMark::working;
    if (progress.isIncomplete || progress.failure)
        return StatusMark::failed;
    return StatusMark::ready;
}

QString codexNote()
{
    return PlatformWords::local(QStringLiteral(
        "Codex, installed on this Mac, works in this folder and sends relevant findings and excerpts to Keldra. It "
        "can't change any files, but nothing keeps it from reading files elsewhere on this Mac, so connect a "
        "codebase only if you're comfortable with Codex having that access."));
}

} // namespace

// key_ is computed from the member context_, not from the parameter, which has been moved from by
// then. This relies on context_ being declared before key_ in the class, since members are
// initialised in declaration order.
CodebaseStepSection::CodebaseStepSection(CodebaseDesignController& controller, CodebaseStepContext context,
                                         QWidget* parent)
    : QWidget(parent), controller_(controller), context_(std::move(context)), key_(context_.stepKey())
{
    parts_ = codebase_row::install(*this);
    // The widget that holds the parts layout becomes the parent handed to each part built in
    // redraw().
    column_ = parts_->parentWidget();
    // The signal only covers later changes, so the first picture needs the direct redraw() below.
    connect(&controller_, &CodebaseDesignController::stepsChanged, this, &CodebaseStepSection::redraw);
    redraw();
}

// A section can be destroyed without a hide event that stops the checks, so the stop is requested
// here as well.
CodebaseStepSection::~CodebaseStepSection()
{
    checks_.request_stop();
}

// Each time the row comes on screen Codex and the folders are checked again, for as long as it
// stays there. A window restored after being minimised is no new showing.
void CodebaseStepSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // A stopped source can't be used again, so a new showing stops the old checks and takes a
    // fresh source. At the first showing checks_ has no stop state and this request does nothing.
    checks_.request_stop();
    checks_ = std::stop_source();
    CodebaseDesignController* controller = &controller_;
    // The token is copied into the closure, so replacing checks_ later leaves these checks tied to
    // the showing that began them.
    detach(this, [controller, stop = checks_.get_token()](Bound bound) { return bound(controller->refreshChecks(stop)); },
           QStringLiteral("CodebaseStepSection"));
}

// Minimising the window sends a spontaneous hide, which leaves the checks running. They have to go
// on, because showEvent() ignores the matching restore and would not start them again.
void CodebaseStepSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        checks_.request_stop();
}

void CodebaseStepSection::redraw()
{
    // Nothing is updated in place: the menu, the buttons and the labels are made anew, so no state
    // may be kept in them between redraws.
    codebase_row::clear(*parts_);
    parts_->addWidget(header(column_));
    // A progress record that is neither running, finished with an asset nor failed adds no row;
    // isIncomplete alone is not enough to show one.
    const std::optional<CodebaseStepProgress> progress = controller_.progress(key_);
    if (progress && (progress->isRunning || progress->finishedAssetID || progress->failure))
        parts_->addWidget(progressRow(*progress, column_));
    // Writing without the codebase outranks a chosen connection: the header menu still names the
    // folder, but the note stands where the connection block would be. With no connection and no
    // such choice, neither appears.
    const std::optional<CodebaseConnection> chosen = controller_.connection(key_);
    if (chosen && !controller_.writesWithoutCodebase(key_))
        parts_->addWidget(connectionBlock(*chosen, column_));
    else if (controller_.writesWithoutCodebase(key_))
        parts_->addWidget(note(QStringLiteral("codebase-without"),
                               tr("This %1 will be written from your meetings and emails only, without reading the code.")
                                   .arg(context_.kindName),
                               column_));
    // The problem is independent of the branches above, so it can stand under a connection, under
    // the note or directly under the header.
    if (const std::optional<QString> problem = controller_.lastProblem(key_)) {
        QLabel* line = styled(*problem, 12, &Palette::red, column_);
        line->setObjectName(QStringLiteral("codebase-problem"));
        parts_->addWidget(line);
    }
}

// The menu offers the previous connection first, then the stored ones with the chosen one ticked,
// then a new folder, and last the way to drop the choice, which appears only when there is one.
QWidget* CodebaseStepSection::header(QWidget* parent)
{
    QHBoxLayout* line = nullptr;
    QWidget* row = actionRow(parent, line);
    const std::optional<CodebaseConnection> chosen = controller_.connection(key_);
    auto* menuButton = new MenuPicker(row);
    menuButton->setObjectName(QStringLiteral("codebase-menu"));
    menuButton->setChoice(codebase_row::label(), chosen ? chosen->displayName : tr("None"));
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menuButton->setFont(Fonts::system(13));
    PaletteWidgets::followTextColour(*menuButton, &Palette::label);
    const std::optional<CodebaseStepProgress> progress = controller_.progress(key_);
    // A step's codebase can't be switched from the menu while its run is in progress.
    menuButton->setEnabled(!(progress && progress->isRunning));
    auto* menu = new QMenu(menuButton);
    CodebaseDesignController* controller = &controller_;
    const QString key = key_;
    // Captures the controller and a copy of the key instead of the section, so a selection goes on
    // when a redraw clears this menu or the section goes away.
    auto selecting = [controller, key](QUuid id) {
        detach(controller, [controller, key, id](Bound bound) { return bound(controller->select(id, key)); },
               QStringLiteral("CodebaseStepSection"));
    };
    if (const std::optional<CodebaseConnection> previous = controller_.previousConnection(key_)) {
        menu->addAction(tr("Use %1 again").arg(previous->displayName), menu, [selecting, id = previous->id] { selecting(id); });
        menu->addSeparator();
    }
    for (const CodebaseConnection& connection : controller_.store().connections()) {
        // The id is copied into the action because the reference to the connection ends with this
        // turn of the loop.
        QAction* item = menu->addAction(connection.displayName, menu, [selecting, id = connection.id] { selecting(id); });
        item->setCheckable(true);
        item->setChecked(chosen && chosen->id == connection.id);
    }
    if (!controller_.store().connections().empty())
        menu->addSeparator();
    menu->addAction(tr("Choose Folder…"), this, &CodebaseStepSection::chooseFolder);
    if (chosen)
        menu->addAction(tr("Don't Use a Codebase"), menu, [controller, key] { controller->clearChoice(key); });
    menuButton->setMenu(menu);
    line->addWidget(menuButton);
    // The hint is last on its row: given the free width it keeps to one line and wraps only when the row is
    // too narrow, where a wrapping label before a stretch would be held to its guessed wrapped width.
    if (!chosen && controller_.store().connections().empty())
        line->addWidget(note(QStringLiteral("codebase-hint"),
                             tr("Optional. Let this %1 read the project's code.").arg(context_.kindName), row), 1);
    else
        line->addStretch();
    return row;
}

// The left side is a mark, the right side the summary with whatever buttons the run's state
// allows: Stop while it can be stopped, or the two ways on after it ended badly.
QWidget* CodebaseStepSection::progressRow(const CodebaseStepProgress& progress, QWidget* parent)
{
    QHBoxLayout* line = nullptr;
    QWidget* row = actionRow(parent, line, 4);
    row->setObjectName(QStringLiteral("codebase-progress"));
    // A stopped run gets its own symbol because progressMark() doesn't look at wasStopped, and
    // would show a stopped run that is also incomplete as failed.
    if (progress.wasStopped)
        line->addWidget(PaletteWidgets::symbol(QStringLiteral("stop.circle"), 11, &Palette::secondaryLabel, row), 0, Qt::AlignTop);
    else
        line->addWidget(new StatusDot(progressMark(progress), progress.summary, 7, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(styled(progress.summary, 12, &Palette::label, row));
    CodebaseDesignController* controller = &controller_;
    const QString key = key_;
    if (progress.canStop) {
        QPushButton* stop = smallButton(QStringLiteral("codebase-stop"), tr("Stop"), row);
        connect(stop, &QPushButton::clicked, controller, [controller, key] {
            detach(controller, [controller, key](Bound bound) { return bound(controller->stop(key)); },
                   QStringLiteral("CodebaseStepSection"));
        });
        texts->addWidget(stop, 0, Qt::AlignLeft);
    }
    // These buttons are for a run that ended by itself without a full result. With isIncomplete
    // and wasStopped both true they stay away, since the user ended that run.
    if (!progress.isRunning && !progress.wasStopped && (progress.isIncomplete || progress.failure)) {
        QHBoxLayout* retry = nullptr;
        QWidget* retryRow = actionRow(row, retry);
        QPushButton* change = smallButton(QStringLiteral("codebase-change"), tr("Change Codebase…"), retryRow);
        connect(change, &QPushButton::clicked, this, &CodebaseStepSection::chooseFolder);
        QPushButton* without = smallButton(QStringLiteral("codebase-write-without"), tr("Write Without the Codebase"), retryRow);
        connect(without, &QPushButton::clicked, controller, [controller, key] { controller->writeWithoutCodebase(key); });
        retry->addWidget(change);
        retry->addWidget(without);
        retry->addStretch();
        texts->addWidget(retryRow);
    }
    line->addLayout(texts, 1);
    return row;
}

QWidget* CodebaseStepSection::connectionBlock(const CodebaseConnection& connection, QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QWidget* block = part(QStringLiteral("codebase-connection"), parent, column);
    // The status is held in a local because details points into it and is read until the end of
    // the branch below.
    const Status status = controller_.store().status(connection.id);
    const QString shown = codebase_text::shownPath(connection.folderPath);
    // Only a ready status carries the repository, branch and local changes. While checking there
    // is one line with the path, and in the remaining states just the folder, with the need panel
    // below to say what is wrong if the controller reports a need.
    if (const Status::Details* details = status.ready()) {
        column->addWidget(detailLine(tr("Repository"), details->repository, block));
        column->addWidget(detailLine(tr("Folder"), shown, block));
        column->addWidget(detailLine(tr("Branch"), details->branch.value_or(tr("No branch (detached)")), block));
        column->addWidget(detailLine(tr("Local changes"),
                                     details->hasLocalChanges ? tr("Yes: uncommitted work is part of what Codex will read")
                                                              : tr("None"),
                                     block));
        if (details->isLinkedWorktree)
            column->addWidget(note(QStringLiteral("codebase-worktree"),
                                   tr("This is a linked worktree. It is kept separate from other checkouts of the same "
                                      "repository."),
                                   block));
    } else if (std::holds_alternative<Status::Checking>(status.value)) {
        column->addWidget(note(QStringLiteral("codebase-checking"), tr("Checking %1…").arg(shown), block));
    } else {
        column->addWidget(detailLine(tr("Folder"), shown, block));
    }
    column->addWidget(note(QStringLiteral("codebase-codex-note"), codexNote(), block));
    if (const std::optional<CodebaseNeed> needed = controller_.need(key_))
        column->addWidget(needPanel(connection, *needed, block));
    return block;
}

// Shows the need's message, then the button or buttons that fit its kind, then the offer to write
// without the codebase, which is added for all kinds.
QWidget* CodebaseStepSection::needPanel(const CodebaseConnection& connection, const CodebaseNeed& need, QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QWidget* panel = part(QStringLiteral("codebase-need"), parent, column);
    QHBoxLayout* warning = nullptr;
    QWidget* warningRow = actionRow(panel, warning, 4);
    warning->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle.fill"), 11, &Palette::orange, warningRow),
                       0, Qt::AlignTop);
    QLabel* message = styled(need.message(), 12, &Palette::label, warningRow);
    message->setObjectName(QStringLiteral("codebase-need-message"));
    warning->addWidget(message, 1);
    column->addWidget(warningRow);

    QHBoxLayout* actions = nullptr;
    QWidget* actionsRow = actionRow(panel, actions);
    CodebaseDesignController* controller = &controller_;
    const QString key = key_;
    // Runs a controller task detached. The work is copied into the detached closure, so it doesn't
    // depend on the button whose click handler held it.
    const auto task = [controller](std::function<QCoro::Task<void>()> work) {
        detach(controller, [work](Bound bound) { return bound(work()); }, QStringLiteral("CodebaseStepSection"));
    };
    // Captures by reference, which holds because add is called only within this function. The
    // action it connects outlives the call, so it must capture by value. With the controller as
    // context, the connection ends if the controller is destroyed.
    const auto add = [&](const QString& objectName, const QString& title, std::function<void()> action) {
        QPushButton* button = smallButton(objectName, title, actionsRow);
        connect(button, &QPushButton::clicked, controller, std::move(action));
        actions->addWidget(button);
        return button;
    };
    // Passes no stop token, unlike the checks in showEvent(), so a recheck asked for by hand is
    // not stopped when the row leaves the screen.
    const auto recheck = [controller, task] { task([controller] { return controller->refreshChecks(); }); };
    if (std::holds_alternative<CodebaseNeed::Authorization>(need.value)) {
        QPushButton* authorize = add(QStringLiteral("codebase-authorize"), tr("Use This Codebase"),
                                     [controller, id = connection.id] { controller->authorize(id); });
        // Filled rather than made the default, which a Return would press.
        PaletteWidgets::followStyleSheet(*authorize, [] {
            return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                                  " padding: 3px 10px; }")
                .arg(Palette::accent().name());
        });
    } else if (const auto* folder = std::get_if<CodebaseNeed::Folder>(&need.value)) {
        // Moved, NotGit and Missing mean the stored path no longer leads to the repository, so the
        // user has to point to it: a Missing folder gets "Locate Folder…". Other folder states
        // keep the path and get "Check Again".
        const bool lost = std::holds_alternative<Status::Moved>(folder->status.value)
            || std::holds_alternative<Status::NotGit>(folder->status.value)
            || std::holds_alternative<Status::Missing>(folder->status.value);
        if (lost)
            add(QStringLiteral("codebase-locate"), tr("Locate Folder…"),
                [controller, task, connection] { task([controller, connection] { return controller->locate(connection); }); });
        else
            add(QStringLiteral("codebase-check"), tr("Check Again"), recheck);
    } else if (std::holds_alternative<CodebaseNeed::Codex>(need.value)) {
        add(QStringLiteral("codebase-choose-codex"), tr("Choose Codex…"),
            [controller, task] { task([controller] { return controller->chooseCodex(); }); });
        // Looks for Codex again through the locator only; unlike recheck it doesn't go through
        // refreshChecks().
        add(QStringLiteral("codebase-check"), tr("Check Again"), [controller, task] {
            task([controller] { return controller->locator().refresh(controller->checker()); });
        });
    } else {
        add(QStringLiteral("codebase-check"), tr("Check Again"), recheck);
    }
    add(QStringLiteral("codebase-write-without"), tr("Write Without the Codebase"),
        [controller, key] { controller->writeWithoutCodebase(key); });
    actions->addStretch();
    column->addWidget(actionsRow);
    return panel;
}

// A cancelled panel changes nothing. The section may be gone when the panel returns (a sign-out
// or an account switch closes the plan meanwhile): nothing of it is read after the panel, and a
// folder chosen for another account's step is not connected to this one's.
void CodebaseStepSection::chooseFolder()
{
    CodebaseDesignController* controller = &controller_;
    const QString key = key_;
    // The scope is noted before the panel opens and compared after it returns. The controller must
    // outlive the panel, as its scope is read straight afterwards.
    const std::optional<CodebaseServiceScope> scope = controller->scope();
    CodebasePicking* picker = controller->picker();
    // There is no panel to open until a picker has been set on the controller.
    if (!picker)
        return;
    const std::optional<QString> folder = picker->chooseFolder(CodebaseDesignController::chooseFolderMessage);
    if (!folder || controller->scope() != scope)
        return;
    detach(controller, [controller, key, folder = *folder](Bound bound) {
        return bound(controller->connectFolder(folder, key));
    }, QStringLiteral("CodebaseStepSection"));
}

} // namespace keldra
