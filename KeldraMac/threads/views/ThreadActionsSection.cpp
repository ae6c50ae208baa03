/*
 * Keeps foldable blocks of actions in step with a controller by comparing snapshots. A change
 * signal, a fold or a new appearance leads to controllerChanged(), which refreshes the add row
 * and, if the new Shown differs from the last one, builds the blocks again from nothing. The
 * snapshot drawn before stays in before_, so that the rebuild can tell which bodies and rows to
 * animate. The add row is carried across rebuilds: it is set aside first and put into the new card
 * last. Clicks and typing go to the controller and aren't applied to the lists here.
 */
#include "threads/views/ThreadActionsSection.h"

#include "core/Detached.h"
#include "profile/views/SuccessPatternLinksView.h"
#include "threads/ThreadActionsController.h"
#include "threads/views/ThreadActionCard.h"
#include "ui/Appearance.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/LeavingRows.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/RowMenu.h"
#include "ui/Symbols.h"
#include "ui/Unfold.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int sendPoints = 22;

QLabel* addSectionText(QVBoxLayout& column, const QString& objectName, const QString& text, const QColor& color)
{
    QLabel* label = Labels::plainText(objectName, Fonts::system(13), nullptr);
    label->setText(text);
    label->setWordWrap(true);
    Labels::setTextColor(*label, color);
    column.addWidget(label);
    return label;
}

// The case of the status doesn't matter: "done" and "DONE" both count.
bool isDone(const APIThreadAction& action)
{
    return action.status.toUpper() == QStringLiteral("DONE");
}

} // namespace

// makeAddRow() runs inside the initializer list, so it may use just what is declared before
// addRow_: controller_ is already set, and field_ and send_ have had their null defaults, which
// therefore can't wipe the pointers it stores.
ThreadActionsSection::ThreadActionsSection(ThreadActionsController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller), column_(new QVBoxLayout(this)), addRow_(makeAddRow())
{
    setObjectName(QStringLiteral("thread-actions"));
    column_->setContentsMargins(0, 0, 0, 0);
    connect(controller_, &ThreadActionsController::changed, this, &ThreadActionsSection::controllerChanged);
    // Texts take their colours when made: a new appearance redraws everything.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        // An empty shown_ equals no snapshot, so the rebuild is forced; it also leaves before_
        // empty, so the redraw animates nothing.
        shown_.reset();
        controllerChanged();
    });
    // Draws the first state without waiting for a signal.
    controllerChanged();
}

QWidget* ThreadActionsSection::makeAddRow()
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    field_ = new QLineEdit(row);
    field_->setObjectName(QStringLiteral("thread-add-action-field"));
    field_->setPlaceholderText(QStringLiteral("Add your own action…"));
    field_->setFrame(false);
    field_->setFont(Fonts::system(14));
    // Plain style: the card shows through.
    field_->setAttribute(Qt::WA_TranslucentBackground);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // textEdited fires for the user's typing but not for setText(), so the text that
    // updateAddRow() writes isn't sent back to the controller.
    connect(field_, &QLineEdit::textEdited, controller_, &ThreadActionsController::setOwnActionText);
    connect(field_, &QLineEdit::returnPressed, controller_, &ThreadActionsController::addOwnAction);
    line->addWidget(field_, 1);
    send_ = new QToolButton(row);
    send_->setObjectName(QStringLiteral("thread-add-action"));
    send_->setAccessibleName(QStringLiteral("Add Action"));
    send_->setAutoRaise(true);
    send_->setIconSize(QSize(sendPoints, sendPoints));
    send_->setFixedSize(sendPoints, sendPoints);
    auto* spinner = new ProgressSpinner(Palette::mutedInk(), send_, sendPoints);
    spinner->setObjectName(QStringLiteral("thread-add-action-progress"));
    spinner->setGeometry(0, 0, sendPoints, sendPoints);
    connect(send_, &QToolButton::clicked, controller_, &ThreadActionsController::addOwnAction);
    line->addWidget(send_);
    return row;
}

// The add row is refreshed on each call, outside the comparison, because its text and progress
// aren't part of Shown. A change in those alone therefore leaves the lists standing.
void ThreadActionsSection::controllerChanged()
{
    updateAddRow();
    Shown shown{controller_->lists(), controller_->recommendedError(), controller_->actionDeleteError(), folds_,
                controller_->removedActionIds()};
    if (shown_ == shown)
        return;
    // The old snapshot has to leave shown_ before the new one takes its place, since rebuild()
    // reads both.
    before_ = std::move(shown_);
    shown_ = std::move(shown);
    rebuild();
}

void ThreadActionsSection::updateAddRow()
{
    const bool adding = controller_->isAddingAction();
    // setText() moves the cursor to the end and clears the undo history, so it runs only when the
    // controller's text really differs, as after it has been emptied.
    if (field_->text() != controller_->ownActionText())
        field_->setText(controller_->ownActionText());
    field_->setEnabled(!adding);
    send_->setEnabled(controller_->canAddOwnAction());
    // Text of nothing but spaces leaves the arrow faint.
    const bool hasText = !controller_->ownActionText().trimmed().isEmpty();
    send_->setIcon(adding ? QIcon()
                          : Symbols::icon(QStringLiteral("arrow.up.circle.fill"), sendPoints,
                                          hasText ? Palette::accent() : Palette::faintFill()));
    // The spinner is found by its type and used without a null check, so the button must keep the
    // one that makeAddRow() gave it.
    send_->findChild<ProgressSpinner*>()->setVisible(adding);
}

// Gives back a layout for the caller to fill, or null when the block was closed and stays closed.
// A block that is just closing still gets a full body, because there has to be something to fold
// away. Without an earlier snapshot wasOpen equals isOpen, so a first drawing counts as no change.
QVBoxLayout* ThreadActionsSection::addBlock(QVBoxLayout& column, const QString& title, const QString& icon,
                                            const QString& key, const QString& headerId, std::optional<int> count)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(0);
    const bool isOpen = shown_->folds.isOpen(key);
    const bool wasOpen = before_ ? before_->folds.isOpen(key) : isOpen;
    // Runs inside the header's own click, and the rebuild discards that header, so the redraw is
    // queued until the click has returned. The toggle itself takes effect at once in folds_;
    // shown_ still holds its older copy, and that difference is what triggers the rebuild.
    auto toggle = [this, key] {
        folds_.toggle(key);
        QMetaObject::invokeMethod(this, &ThreadActionsSection::controllerChanged, Qt::QueuedConnection);
    };
    block->addWidget(new CollapsibleSectionHeader(title, icon, Palette::shared()[Palette::Entry::accent],
                                                  Palette::shared()[Palette::Entry::orangeTint], count, isOpen, toggle,
                                                  headerId, content_));
    column.addLayout(block);
    if (!isOpen && !wasOpen)
        return nullptr;
    auto* body = new QWidget(content_);
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(0, 12, 0, 0);
    items->setSpacing(12);
    block->addWidget(body);
    bodies_.emplace_back(body, wasOpen, isOpen);
    return items;
}

void ThreadActionsSection::rebuild()
{
    // The field outlives the lists it sits under, and keeps the focus.
    const QPointer<QWidget> focused = setWidgetAside(*addRow_, *this);
    // A row's menu item may be what asked for this: the row goes once control returns to the loop.
    discardWidget(content_);
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    // The blocks stand in the screen's column as its sections do.
    column->setSpacing(16);
    column_->addWidget(content_);

    const Shown& shown = *shown_;
    if (QVBoxLayout* block = addBlock(*column, QStringLiteral("Suggested"), QStringLiteral("sparkles"),
                                      QStringLiteral("suggested"), QStringLiteral("thread-suggested"),
                                      shown.lists.first ? std::optional(1) : std::nullopt))
        addSuggested(*block, shown);
    // Unlike the blocks around it, this one goes away with its header when it has no actions.
    if (!shown.lists.rest.empty()) {
        if (QVBoxLayout* block = addBlock(*column, QStringLiteral("Other actions"),
                                          QStringLiteral("arrow.turn.down.right"), QStringLiteral("other-actions"),
                                          QStringLiteral("thread-other-ways"), int(shown.lists.rest.size())))
            addOtherActions(*block, shown);
    }
    // An empty list passes no count at all rather than a 0.
    const std::optional<int> ownCount = shown.lists.own.empty() ? std::nullopt : std::optional(int(shown.lists.own.size()));
    if (QVBoxLayout* block = addBlock(*column, QStringLiteral("Your actions"), QStringLiteral("checkmark.circle"),
                                      QStringLiteral("your-actions"), QStringLiteral("thread-your-actions"), ownCount))
        addOwnActions(*block, shown);
    // Filled, the bodies know their heights.
    for (const auto& [body, wasOpen, isOpen] : bodies_)
        unfold::refold(body, wasOpen, isOpen, motion::standard);
    // These are bare pointers into content_, which the next rebuild discards, so they mustn't
    // outlast this call.
    bodies_.clear();
    // Has to come last: the field returns to a card only in addOwnActions().
    restoreFocus(focused);
}

// The links hold the controller through a QPointer, so a click that comes after the controller is
// gone does nothing.
QWidget* ThreadActionsSection::makePatternLinks(const std::vector<APIAppliedPattern>& applied, QWidget* parent)
{
    return new SuccessPatternLinksView(applied, controller_->client(),
                                       [controller = QPointer(controller_)](const QString& threadId) {
                                           if (controller)
                                               controller->openThread(threadId);
                                       },
                                       parent);
}

void ThreadActionsSection::addSuggested(QVBoxLayout& block, const Shown& shown)
{
    if (const std::optional<APIRecommendedAction>& first = shown.lists.first) {
        auto* card = new ThreadActionCard(content_);
        auto* row = new ThreadActionRow({QStringLiteral("sparkles"), first->title, std::nullopt, false},
                                        QStringLiteral("thread-suggested-action"), card);
        // The row keeps its own copy of the action, because the snapshot it was read from is
        // replaced at a later change.
        connect(row, &QAbstractButton::clicked, this, [this, action = *first] { startSuggestion(action); });
        card->rows().addWidget(row);
        block.addWidget(card);
        block.addWidget(makePatternLinks(first->appliedPatterns, content_));
    } else {
        addSectionText(block, QStringLiteral("thread-suggested-empty"),
                       QStringLiteral("Nothing suggested for this Thread yet."), Palette::faintInk());
    }
    // Stands apart from the branch above, so an error can show below a suggestion as well as below
    // the empty text.
    if (shown.recommendedError)
        addSectionText(block, QStringLiteral("thread-recommended-error"), *shown.recommendedError, Palette::red());
}

void ThreadActionsSection::addOtherActions(QVBoxLayout& block, const Shown& shown)
{
    auto* card = new ThreadActionCard(content_);
    for (const APIRecommendedAction& action : shown.lists.rest) {
        // Asks the card, not the loop, whether something stands above: three actions get two
        // lines. No line is drawn between a row and its own links, so the links read as part of
        // it.
        if (card->rows().count() > 0)
            card->addDivider();
        auto* row = new ThreadActionRow({QStringLiteral("arrow.turn.down.right"), action.title, std::nullopt, false},
                                        QStringLiteral("thread-other-way"), card);
        connect(row, &QAbstractButton::clicked, this, [this, action] { startSuggestion(action); });
        card->rows().addWidget(row);
        if (!action.appliedPatterns.empty()) {
            QWidget* links = makePatternLinks(action.appliedPatterns, card);
            // Repeats the rows' side padding of 12, so that the links start where the row's
            // content does.
            links->setContentsMargins(12, 0, 12, 0);
            card->rows().addWidget(links);
        }
    }
    block.addWidget(card);
}

// Draws the user's actions from two snapshots, the one on screen until now and the new one, so
// that rows can fold out or in where they stand. The add row goes below them while the block is
// open.
void ThreadActionsSection::addOwnActions(QVBoxLayout& block, const Shown& shown)
{
    auto* card = new ThreadActionCard(content_);
    // An action sent to Trash folds away where it stood; one the backend kept comes back.
    const QSet<QString> hiddenBefore = before_ ? before_->hidden : shown.hidden;
    // If the block was closed, none of its rows were on screen, so there is nothing that could be
    // seen leaving.
    const std::vector<APIThreadAction> drawnBefore = before_ && before_->folds.isOpen(QStringLiteral("your-actions"))
        ? before_->lists.own
        : std::vector<APIThreadAction>{};
    const auto rows = withLeavingRows(
        drawnBefore, shown.lists.own, [](const APIThreadAction& action) { return action.taskId; },
        [&](const APIThreadAction& action) { return shown.hidden.contains(action.taskId); });
    for (const auto& [action, leaves] : rows) {
        // The row and the line under it come and go as one.
        auto* holder = new QWidget(card);
        auto* lines = new QVBoxLayout(holder);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        const QString symbol = isDone(action) ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        auto* row = new ThreadActionRow({symbol, action.title, std::nullopt, false},
                                        QStringLiteral("thread-own-action"), holder);
        // The init-capture makes a copy for the click; the loop's own action is a reference that
        // ends with the loop.
        connect(row, &QAbstractButton::clicked, this, [this, action = action] { controller_->openOwnAction(action); });
        showActionsAsContextMenu(*row);
        auto* trash = new QAction(Symbols::icon(QStringLiteral("trash"), 13, Palette::red()),
                                  QStringLiteral("Move to Trash"), row);
        trash->setObjectName(QStringLiteral("trash"));
        connect(trash, &QAction::triggered, this, [this, action = action] { controller_->trashOwnAction(action); });
        row->addAction(trash);
        lines->addWidget(row);
        // The last action gets a line too, since the add row follows it. With no actions the field
        // stands in the card without a line.
        lines->addWidget(ThreadActionCard::divider(holder));
        card->rows().addWidget(holder);
        // Say task "a" is hidden now and its row is marked as leaving: it folds away. If "a" was
        // hidden before and isn't any more, its row unfolds. Other rows, a newly added one
        // included, appear without motion, and so do all of them on a first drawing, where
        // hiddenBefore equals shown.hidden.
        if (leaves)
            unfold::leave(holder, motion::standard);
        else if (hiddenBefore.contains(action.taskId) && !shown.hidden.contains(action.taskId))
            unfold::open(holder, motion::standard);
    }
    // The field lives on: never in a body that folds away.
    if (shown.folds.isOpen(QStringLiteral("your-actions"))) {
        // From here the add row belongs to a card that the next rebuild discards, which is why
        // rebuild() sets it aside before anything else. Changing the parent hides a widget, so
        // show() has to follow.
        addRow_->setParent(card);
        card->rows().addWidget(addRow_);
        addRow_->show();
    }
    block.addWidget(card);
    if (shown.actionDeleteError)
        addSectionText(block, QStringLiteral("thread-action-delete-error"), *shown.actionDeleteError, Palette::red());
}

// The work is given the controller and a copy of the action, not this section or a row, because a
// rebuild can replace the row before the work ends.
void ThreadActionsSection::startSuggestion(const APIRecommendedAction& action)
{
    ThreadActionsController* controller = controller_;
    detach(
        controller, [controller, action](Bound bound) { return bound(controller->startSuggestion(action)); },
        QStringLiteral("ThreadActions"));
}

} // namespace keldra
