/*
 * Shows one task of a tab and lets the user complete, rename, date, prioritise, start or trash it.
 * The screen keeps no copy of the task: refresh looks it up in the tab's model by id and builds
 * the whole content anew, as a page, a spinner or a "not found" state. Controls write to the
 * model, and its change signals lead back to refresh, so a handler must expect its page to be
 * replaced. Only the easing of the completion box is carried from one page to the next, through
 * completionBox_ and completionFrom_.
 */
#include "tasks/views/MacTaskDetailView.h"

#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "core/Detached.h"
#include "core/PlainTextFromMarkdown.h"
#include "logging/AppLink.h"
#include "storage/AppDatabase.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/TaskDueText.h"
#include "tasks/TaskTabState.h"
#include "tasks/TasksViewModel.h"
#include "ui/Appearance.h"
#include "ui/CachedDropShadow.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

const QColor mediumAmber(251, 191, 36);

// Plain text format shows a title or tag containing markup literally. The colour sits in the
// palette rather than a style sheet, so setTaskTitleColour can change it at each animation step.
QLabel* text(const QString& shown, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(shown, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAccessibleName(shown);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A symbol at its point size in a label of its own.
QLabel* symbol(const QString& name, int pointSize, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Drawn for the label's device pixel ratio, so that the symbol keeps its point size and stays
    // sharp on a dense screen.
    label->setPixmap(Symbols::pixmap(name, pointSize, colour, label->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString priorityName(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return MacTaskDetailView::tr("High");
    case TaskPriority::medium:
        return MacTaskDetailView::tr("Medium");
    case TaskPriority::low:
        return MacTaskDetailView::tr("Low");
    // The switch has no default, so a compiler can warn when a priority is added without a name;
    // until then such a value would read as "No Priority".
    case TaskPriority::none:
        break;
    }
    return MacTaskDetailView::tr("No Priority");
}

QColor priorityColour(TaskPriority priority)
{
    if (priority == TaskPriority::high)
        return Palette::rose();
    // Low and none share the faint ink; only their names tell them apart.
    return priority == TaskPriority::medium ? mediumAmber : Palette::faintInk();
}

QString categoryName(TaskCategory category)
{
    switch (category) {
    case TaskCategory::product:
        return MacTaskDetailView::tr("Product");
    case TaskCategory::finance:
        return MacTaskDetailView::tr("Finance");
    case TaskCategory::engineering:
        return MacTaskDetailView::tr("Engineering");
    case TaskCategory::design:
        return MacTaskDetailView::tr("Design");
    case TaskCategory::research:
        return MacTaskDetailView::tr("Research");
    case TaskCategory::personal:
        break;
    }
    return MacTaskDetailView::tr("Personal");
}

QColor dueColour(TaskDueText::Tone tone)
{
    switch (tone) {
    case TaskDueText::Tone::unset:
        return Palette::faintInk();
    case TaskDueText::Tone::today:
        return Palette::accent();
    case TaskDueText::Tone::overdue:
        return Palette::rose();
    // Upcoming dates leave the switch for the muted ink below, the one tone without a signal
    // colour of its own.
    case TaskDueText::Tone::upcoming:
        break;
    }
    return Palette::mutedInk();
}

// The completion box: a rounded square, filled with a white check once the task is done. Between
// the two it shows a blend, as far towards done as its shown doneness.
class CompletionBox : public QPushButton {
public:
    CompletionBox(bool done, QWidget* parent)
        : QPushButton(parent)
        , shownDone_(done ? 1 : 0)
    {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        // A click flips the checked state at once, but painting goes by shownDone_ alone, so the
        // box does not jump ahead of the animation.
        setCheckable(true);
        setChecked(done);
        setAccessibleName(done ? MacTaskDetailView::tr("Completed") : MacTaskDetailView::tr("Complete"));
    }

    qreal shownDone() const { return shownDone_; }
    void setShownDone(qreal done)
    {
        shownDone_ = done;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 is half the pen's width of 2: the square is 22 wide in a 24 wide button,
        // and its outline reaches exactly to the edge without being clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(motion::between(Palette::border(), Palette::accent(), shownDone_), 2));
        painter.setBrush(motion::between(Palette::cardBackground(), Palette::accent(), shownDone_));
        painter.drawRoundedRect(box, 6, 6);
        if (shownDone_ <= 0)
            return;
        // The check fades in along with the fill, so at a doneness of 0.5 it is half opaque.
        painter.setOpacity(std::min<qreal>(shownDone_, 1));
        const QPixmap check = Symbols::pixmap(QStringLiteral("checkmark"), 13, Qt::white, devicePixelRatioF());
        // Centring needs the size in points, not pixels: a check of 26 pixels at ratio 2 counts as
        // 13 and starts at (24 - 13) / 2 = 5.5.
        const QSizeF size = check.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), check);
    }

private:
    qreal shownDone_;
};

void setTaskTitleColour(QLabel& title, const QColor& colour)
{
    QPalette palette = title.palette();
    palette.setColor(QPalette::WindowText, colour);
    title.setPalette(palette);
}

// The fixed widths line up the values of all rows: each starts at 16 + 8 + 60 + 8 = 92. Adding the
// value to the layout makes it a child of the row, whatever parent it was created with.
QWidget* propertyRow(const QString& symbolName, const QString& label, QWidget* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel* mark = symbol(symbolName, 12, Palette::faintInk(), row);
    mark->setFixedWidth(16);
    auto* name = text(label, Fonts::system(12, QFont::Medium), Palette::faintInk(), row);
    name->setFixedWidth(60);
    line->addWidget(mark);
    line->addWidget(name);
    line->addWidget(value);
    line->addStretch();
    return row;
}

} // namespace

MacTaskDetailView::MacTaskDetailView(const MacViewEnvironment& env, QString taskId, QString tabId,
                                     std::shared_ptr<MacTabSession> session, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , taskId_(std::move(taskId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("task-detail"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connectModel();
    // Colours are copied into palettes, style sheets and pixmaps while the page is built, so a
    // change of appearance reaches them only through a rebuild.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacTaskDetailView::refresh);
    // Comes last, so that the first screen is built from a model that already has its client and,
    // if there is one, its database.
    refresh();
}

// The model hangs off the tab's session, not off this view; holding session_ is what keeps the
// reference usable here.
TasksViewModel& MacTaskDetailView::model() const
{
    return session_->state<TaskTabState>().detailViewModel();
}

// Returns a copy, so callers keep a steady snapshot even if the model's list changes while they
// work. None means that no task in the list has this id, which refresh splits into loading and
// missing.
std::optional<TaskItem> MacTaskDetailView::task() const
{
    for (const TaskItem& item : model().tasks()) {
        if (item.id == taskId_)
            return item;
    }
    return std::nullopt;
}

// The client goes in at once; the database when the account has one, and again when it comes.
void MacTaskDetailView::connectModel()
{
    TasksViewModel& tasks = model();
    tasks.setApiClient(env_.apiClient());
    connect(&tasks, &TasksViewModel::tasksChanged, this, &MacTaskDetailView::refresh);
    // Loading matters as well as the tasks: if it ends without this task turning up, only this
    // signal turns the spinner into "Task not found".
    connect(&tasks, &TasksViewModel::isLoadingChanged, this, &MacTaskDetailView::refresh);
    if (const std::shared_ptr<ShapeSyncManager> sync = env_.shapeSyncManager())
        connect(sync.get(), &ShapeSyncManager::databaseChanged, this, &MacTaskDetailView::bindDatabase);
    bindDatabase();
}

// Runs once at construction and again whenever the sync manager reports a database change. While
// there is no database it leaves the model as it is. The database is handed over before observing
// starts, since observing depends on it.
void MacTaskDetailView::bindDatabase()
{
    const std::shared_ptr<ShapeSyncManager> sync = env_.shapeSyncManager();
    if (!sync || !sync->database())
        return;
    model().setDatabase(sync->database());
    model().startObserving();
}

void MacTaskDetailView::refresh()
{
    // The old content leaves the tree at once; one of its menus may still be running.
    if (content_) {
        layout_->removeWidget(content_);
        discardWidget(content_);
    }
    // One snapshot serves both header and body, so the two cannot disagree within a page.
    const std::optional<TaskItem> current = task();
    auto* screen = new QWidget(this);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(current));
    auto* divider = new QFrame(screen);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("task-detail-divider"));
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Palette::border().name()));
    column->addWidget(divider);
    // A task in hand takes precedence over loading, so a reload in the background does not replace
    // the page with a spinner.
    if (current) {
        auto* scroll = new QScrollArea(screen);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The body is made without a parent; the scroll area takes ownership of it here.
        scroll->setWidget(body(*current));
        column->addWidget(scroll, 1);
    } else if (model().isLoading()) {
        auto* loading = new ProgressSpinner(Palette::secondaryLabel(), screen);
        loading->setObjectName(QStringLiteral("task-detail-loading"));
        loading->setAccessibleName(tr("Loading"));
        column->addWidget(loading, 1, Qt::AlignCenter);
    } else {
        column->addWidget(missing(), 1, Qt::AlignCenter);
    }
    content_ = screen;
    layout_->addWidget(screen);
    // A child created after its parent is on screen starts hidden, so it is shown explicitly and
    // the swap does not wait for the layout.
    screen->show();
}

// Built in every state of the screen: without a task the crumb reads "Task", and the close button
// still works while the task is loading or missing.
QWidget* MacTaskDetailView::header(const std::optional<TaskItem>& task)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(6);
    auto* close = new QToolButton(row);
    close->setObjectName(QStringLiteral("task-detail-close"));
    close->setIcon(Symbols::icon(QStringLiteral("checkmark.square"), 12, Palette::accent()));
    close->setIconSize(QSize(12, 12));
    close->setAutoRaise(true);
    close->setAccessibleName(tr("Close Task"));
    connect(close, &QToolButton::clicked, this, &MacTaskDetailView::closeFromBreadcrumb);
    line->addWidget(close);
    line->addWidget(symbol(QStringLiteral("chevron.right"), 9, Palette::faintestInk(), row));
    auto* title = text(task ? task->title : tr("Task"), Fonts::system(12, QFont::Medium), Palette::mutedInk(), row);
    title->setObjectName(QStringLiteral("task-detail-crumb"));
    line->addWidget(title);
    line->addStretch();
    return row;
}

QWidget* MacTaskDetailView::missing()
{
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("task-detail-missing"));
    auto* column = new QVBoxLayout(state);
    column->setSpacing(8);
    column->addWidget(symbol(QStringLiteral("checkmark.square"), 28, Palette::accent(), state), 0, Qt::AlignHCenter);
    column->addWidget(text(tr("Task not found"), Fonts::named(QStringLiteral("Charter-Bold"), 15), Palette::strongInk(), state),
                      0, Qt::AlignHCenter);
    column->addWidget(text(tr("This task may have been deleted."), Fonts::system(13), Palette::faintInk(), state), 0,
                      Qt::AlignHCenter);
    return state;
}

// The source line and the tags are left out entirely when the task has none, so no empty block
// adds spacing. The widgets are children of the page and go with it at the next refresh.
QWidget* MacTaskDetailView::body(const TaskItem& task)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(titleRow(task, page));
    if (task.sourceMemoryTitle)
        column->addWidget(sourceLine(*task.sourceMemoryTitle, page));
    column->addWidget(properties(task, page));
    if (!task.tags.empty())
        column->addWidget(tags(task, page));
    column->addWidget(actions(task, page));
    column->addStretch();
    return page;
}

QWidget* MacTaskDetailView::sourceLine(const QString& memoryTitle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("task-detail-source"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(symbol(QStringLiteral("brain"), 12, Palette::faintInk(), row));
    auto* title = new LineLimitedLabel(2, row);
    title->setObjectName(QStringLiteral("task-detail-source-title"));
    title->setFont(Fonts::system(13));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Palette::mutedInk());
    title->setPalette(palette);
    // The label shows text as it is, so Markdown marks are removed beforehand or they would appear
    // in the line.
    title->setFullText(plainTextFromMarkdown(memoryTitle));
    line->addWidget(title, 1);
    return row;
}

QWidget* MacTaskDetailView::titleRow(const TaskItem& task, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // A page made again while the box eases goes on from what the old box shows.
    if (completionBox_ && motion::running(completionBox_, "done") && !completionFrom_)
        completionFrom_ = static_cast<CompletionBox*>(completionBox_.data())->shownDone();
    auto* box = new CompletionBox(task.isCompleted, row);
    completionBox_ = box;
    box->setObjectName(QStringLiteral("task-detail-complete"));
    connect(box, &QPushButton::clicked, this, [this, box] {
        // Stored before the toggle, because the model may report the change within the call and so
        // rebuild the page; a value stored afterwards would miss the new box. The id is used for
        // the toggle, so it does not depend on the snapshot this page was built from.
        completionFrom_ = box->shownDone();
        model().toggleCompleted(taskId_);
    });
    line->addWidget(box, 0, Qt::AlignTop);
    QFont serif = Fonts::named(QStringLiteral("Charter-Bold"), 22);
    serif.setStrikeOut(task.isCompleted);
    auto* title = text(plainTextFromMarkdown(task.title), serif, task.isCompleted ? Palette::faintInk() : Palette::strongInk(), row);
    title->setObjectName(QStringLiteral("task-detail-title"));
    title->setWordWrap(true);
    line->addWidget(title, 1);
    // The page is made again for the changed task: the new box goes on from what the clicked one
    // showed, and the title's colour with it; the stroke through the title comes at once.
    if (const std::optional<qreal> from = std::exchange(completionFrom_, std::nullopt)) {
        // The exchange has emptied completionFrom_, so a later refresh for another reason draws
        // the final state without easing. Completing an open task runs from 0 to 1; a second click
        // while the box shows 0.6 runs from 0.6 back to 0 instead of jumping to 1 first.
        const qreal to = task.isCompleted ? 1 : 0;
        // The constructor set the box to its end state; this puts it back to the starting value
        // before it can be painted.
        box->setShownDone(*from);
        // The start value is captured by copy because the optional ends with this block. Box and
        // title are plain pointers, both children of the same row, so they belong to the same
        // page.
        motion::animate(box, "done", motion::standard, Easing::easeInOut(), [box, title, from = *from, to](qreal progress) {
            const qreal done = motion::between(from, to, progress);
            box->setShownDone(done);
            setTaskTitleColour(*title, motion::between(Palette::strongInk(), Palette::faintInk(), done));
        });
    }
    return row;
}

QWidget* MacTaskDetailView::properties(const TaskItem& task, QWidget* parent)
{
    auto* box = new QFrame(parent);
    // The name is also the style sheet's selector, which keeps the background and border on this
    // frame and off the widgets inside it; renaming one means renaming the other.
    box->setObjectName(QStringLiteral("task-detail-properties"));
    box->setStyleSheet(QStringLiteral("#task-detail-properties { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(Palette::taskPanel().name(), Palette::border().name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // The wording and tone are worked out against the current time, in the system's time zone and
    // locale, when the page is built. They do not move on by themselves at midnight but with the
    // next refresh.
    const TaskDueText due = TaskDueText::of(task.dueDate, timestamp::fromQDateTime(QDateTime::currentDateTimeUtc()),
                                            QTimeZone::systemTimeZone(), QLocale());
    auto* dueButton = new QPushButton(due.text, box);
    dueButton->setObjectName(QStringLiteral("task-detail-due"));
    dueButton->setFlat(true);
    dueButton->setFont(Fonts::system(13, QFont::Medium));
    dueButton->setCursor(Qt::PointingHandCursor);
    dueButton->setAccessibleName(due.text);
    dueButton->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; color: %1; }")
                                 .arg(dueColour(due.tone).name()));
    // The button is passed along only as the place to open the picker under.
    connect(dueButton, &QPushButton::clicked, this, [this, dueButton] { showDuePicker(dueButton); });
    column->addWidget(propertyRow(QStringLiteral("calendar"), tr("Due"), dueButton, box));
    auto* priority = text(priorityName(task.priority), Fonts::system(13, QFont::Medium), priorityColour(task.priority), box);
    priority->setObjectName(QStringLiteral("task-detail-priority"));
    column->addWidget(propertyRow(QStringLiteral("flag"), tr("Priority"), priority, box));
    column->addWidget(propertyRow(QStringLiteral("folder"), tr("Category"), text(categoryName(task.category), Fonts::system(13, QFont::Medium),
                                                      Palette::mutedInk(), box), box));
    if (task.sourceMemoryTitle)
        column->addWidget(propertyRow(QStringLiteral("brain"), tr("Source"), text(*task.sourceMemoryTitle, Fonts::system(13, QFont::Medium),
                                                        Palette::mutedInk(), box), box));
    return box;
}

QWidget* MacTaskDetailView::tags(const TaskItem& task, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("task-detail-tags"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QFont heading = Fonts::system(11, QFont::DemiBold);
    // Absolute spacing adds 1.5 between the letters whatever the font size, where the percentage
    // type would scale with it.
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    column->addWidget(text(tr("TAGS"), heading, Palette::faintInk(), block));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString& tag : task.tags) {
        auto* chip = text(tag, Fonts::system(12), Palette::mutedInk(), block);
        chip->setContentsMargins(10, 6, 10, 6);
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 0.5px solid %2; border-radius: 6px; }")
                                .arg(Palette::mutedSurface().name(), Palette::border().name()));
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);
    return block;
}

QWidget* MacTaskDetailView::actions(const TaskItem& task, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* start = new QPushButton(tr("Start Task"), row);
    start->setIcon(Symbols::icon(QStringLiteral("play.fill"), 14, Qt::white));
    start->setIconSize(QSize(14, 14));
    start->setObjectName(QStringLiteral("task-detail-start"));
    start->setAccessibleName(tr("Start Task"));
    start->setCursor(Qt::PointingHandCursor);
    start->setFont(Fonts::system(14, QFont::DemiBold));
    // The corner radius of 16 is repeated in the shape drawn for the shadow below, so the two must
    // change together or the shadow will show at the corners.
    start->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 16px; "
                                        "padding: 12px 20px; }")
                             .arg(Palette::accent().name()));
    // A soft warm shadow under the pill: radius 12, 4 down, sRGB (20, 10, 0) at 6 %.
    new CachedDropShadow({QStringLiteral("task-start"), 12, QPointF(0, 4), QColor(20, 10, 0, qRound(0.06 * 255)),
                          [](QPainter& painter, const QRectF& area) {
                              painter.setPen(Qt::NoPen);
                              painter.setBrush(Qt::black);
                              painter.drawRoundedRect(area, 16, 16);
                          }},
                         start);
    connect(start, &QPushButton::clicked, this, &MacTaskDetailView::startTask);
    line->addWidget(start);
    line->addStretch();
    auto* more = new QToolButton(row);
    more->setObjectName(QStringLiteral("task-detail-more"));
    more->setIcon(Symbols::icon(QStringLiteral("ellipsis.circle"), 20, Palette::faintInk()));
    more->setIconSize(QSize(20, 20));
    more->setAccessibleName(tr("More"));
    more->setAutoRaise(true);
    more->setFixedSize(36, 36);
    more->setPopupMode(QToolButton::InstantPopup);
    // Assigned before fillMoreMenu, which adds its items to moreMenu_. The button is the menu's
    // parent because setMenu does not take ownership; each rebuild thus makes a new menu, and the
    // old one goes with its button.
    moreMenu_ = new QMenu(more);
    fillMoreMenu(task);
    more->setMenu(moreMenu_);
    line->addWidget(more);
    return row;
}

void MacTaskDetailView::fillMoreMenu(const TaskItem& task)
{
    connect(MacMenuItemLabel{tr("Rename..."), QStringLiteral("pencil")}.addTo(*moreMenu_), &QAction::triggered, this,
            &MacTaskDetailView::askRename);
    // The label names what the click will do, not the present state: a favourite offers
    // "Unfavorite". The entry is right for as long as the menu is, because a change to the task
    // builds a new one.
    const MacMenuItemLabel favorite = task.isFavorite ? MacMenuItemLabel{tr("Unfavorite"), QStringLiteral("star.slash")}
                                                      : MacMenuItemLabel{tr("Favorite"), QStringLiteral("star")};
    connect(favorite.addTo(*moreMenu_), &QAction::triggered, this, [this] { model().toggleFavorite(taskId_); });
    QMenu* priorities = moreMenu_->addMenu(tr("Priority"));
    for (TaskPriority priority : {TaskPriority::high, TaskPriority::medium, TaskPriority::low, TaskPriority::none}) {
        const bool raised = priority == TaskPriority::high || priority == TaskPriority::medium;
        const MacMenuItemLabel item{priorityName(priority), raised ? QStringLiteral("bolt.fill") : QStringLiteral("minus")};
        // The priority is captured by value, as the loop variable is gone by the time an item is
        // chosen.
        connect(item.addTo(*priorities), &QAction::triggered, this,
                [this, priority] { model().setPriority(priority, taskId_); });
    }
    connect(MacMenuItemLabel{tr("Copy Link"), QStringLiteral("link")}.addTo(*moreMenu_), &QAction::triggered, this,
            [this] { copyAppLink(QStringLiteral("tasks"), taskId_); });
    moreMenu_->addSeparator();
    connect(MacMenuItemLabel{tr("Trash"), QStringLiteral("trash"), true}.addTo(*moreMenu_), &QAction::triggered, this,
            &MacTaskDetailView::askTrash);
}

void MacTaskDetailView::startTask()
{
    // Looked up again so that the tab gets the task's present title; if the task has gone
    // meanwhile, the click does nothing. The id passed second equals taskId_, since task() matches
    // on it, so the tab stays on the same task and gets the default view hint.
    const std::optional<TaskItem> current = task();
    if (!current)
        return;
    env_.appState.retargetTab(tabId_, MacSection::tasks, taskId_, MacSection::tasks, current->id, current->title,
                              MacViewHint::default_);
}

void MacTaskDetailView::closeFromBreadcrumb()
{
    // Goes by the tab's id alone, as the user is looking at the tab; trash, which may finish
    // later, also names the task it expects there.
    env_.appState.closeTab(tabId_);
}

// A frameless popup: "Done" stores the picked day at the time of day the date had, "Remove" clears
// it; closing it otherwise saves nothing.
void MacTaskDetailView::showDuePicker(QWidget* anchor)
{
    const std::optional<TaskItem> current = task();
    if (!current)
        return;
    // Converted to local time so that the calendar selects the day the user sees: 23:30 UTC on the
    // 3rd is 01:30 on the 4th at UTC+2, and the 4th is selected. Without a due date, today and the
    // present time of day are the start.
    const QDateTime start = current->dueDate ? timestamp::toQDateTime(*current->dueDate).toLocalTime() : QDateTime::currentDateTime();
    // The parent is the view, not the page: storing a date may rebuild the page, and the popover
    // has to survive that for the close call that follows.
    auto* popover = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    popover->setObjectName(QStringLiteral("task-due-popover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* calendar = new QCalendarWidget(popover);
    calendar->setAccessibleName(tr("Due Date"));
    calendar->setSelectedDate(start.date());
    calendar->setFixedWidth(260);
    column->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    // Without a due date there is nothing to clear, so the button is not made.
    if (current->dueDate) {
        auto* remove = new QPushButton(tr("Remove"), popover);
        remove->setFlat(true);
        remove->setObjectName(QStringLiteral("task-due-remove"));
        remove->setFont(Fonts::system(13));
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(Palette::rose().name()));
        connect(remove, &QPushButton::clicked, this, [this, popover] {
            model().setDueDate(std::nullopt, taskId_);
            popover->close();
        });
        buttons->addWidget(remove);
    }
    buttons->addStretch();
    auto* done = new QPushButton(tr("Done"), popover);
    done->setFont(Fonts::system(13));
    connect(done, &QPushButton::clicked, this, [this, popover, calendar, start] {
        // Only the day is replaced in the copy. Continuing the example, picking the 10th gives
        // 01:30 local time on the 10th, stored as 23:30 UTC on the 9th. For a task that had no
        // date, the time is the moment the picker was opened.
        QDateTime picked = start;
        picked.setDate(calendar->selectedDate());
        model().setDueDate(timestamp::fromQDateTime(picked), taskId_);
        popover->close();
    });
    buttons->addWidget(done);
    column->addLayout(buttons);
    popover->adjustSize();
    popover->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    popover->show();
}

void MacTaskDetailView::askRename()
{
    const std::optional<TaskItem> current = task();
    if (!current)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Rename Task"));
    dialog.setLabelText(tr("Enter a new name for this task."));
    dialog.setTextValue(current->title);
    // QInputDialog has no setter for a placeholder, so its line edit is looked up among its
    // children; if none is found, only the hint is lost.
    if (auto* field = dialog.findChild<QLineEdit*>())
        field->setPlaceholderText(tr("Title"));
    dialog.setOkButtonText(tr("Rename"));
    // exec runs an event loop, so the task may change while the dialog is open; the snapshot only
    // fills the field, and the new title is written by id.
    if (dialog.exec() == QDialog::Accepted)
        rename(dialog.textValue());
}

void MacTaskDetailView::rename(const QString& text)
{
    model().setTitle(text, taskId_);
}

// One plain text: an informative text would read a title such as "<img src=…>" as markup.
std::unique_ptr<QMessageBox> MacTaskDetailView::trashQuestion()
{
    const std::optional<TaskItem> current = task();
    auto dialog = std::make_unique<QMessageBox>(this);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setWindowTitle(tr("Move to Trash?"));
    // The title is joined on outside tr, so it can never be taken for part of a translation key or
    // a placeholder. If the task has gone, the question is asked without it.
    dialog->setText(current ? tr("Move to Trash?") + QStringLiteral("\n\n") + current->title + tr(" will be moved to the trash.")
                            : tr("Move to Trash?"));
    // askTrash recognises the button by this name, which stays the same in every language, unlike
    // its text.
    dialog->addButton(tr("Trash"), QMessageBox::DestructiveRole)->setObjectName(QStringLiteral("task-trash-confirm"));
    dialog->addButton(tr("Cancel"), QMessageBox::RejectRole);
    return dialog;
}

void MacTaskDetailView::askTrash()
{
    const std::unique_ptr<QMessageBox> dialog = trashQuestion();
    dialog->exec();
    // With custom buttons exec's return value does not identify the choice, so the clicked button
    // is asked for. Cancelling, or closing without any button, trashes nothing.
    if (dialog->clickedButton() && dialog->clickedButton()->objectName() == QLatin1String("task-trash-confirm"))
        trash();
}

// The job outlives the screen: it holds the tab's session for the model and closes the tab,
// whatever the reply, if the tab still shows this task.
void MacTaskDetailView::trash()
{
    // Everything is captured by value and nothing through this, because the view may be destroyed
    // during the wait. The app state is held as a plain pointer and must outlive the job. The
    // captures live in the lambda object rather than the coroutine's frame, so detach has to keep
    // that object until the job ends.
    detach([session = session_, state = &env_.appState, tabId = tabId_, taskId = taskId_]() -> QCoro::Task<void> {
        co_await session->state<TaskTabState>().detailViewModel().deleteTask(taskId);
        state->closeTab(tabId, MacSection::tasks, taskId);
    }, QStringLiteral("MacTaskDetailView"));
}

} // namespace keldra
