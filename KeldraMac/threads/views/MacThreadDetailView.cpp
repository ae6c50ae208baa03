/*
 * Draws the frame of a Thread screen, a toolbar row above a stacked body, and keeps it in step
 * with the screen controller it owns. The controller's body state selects a skeleton, a failure
 * view or the loaded content, each built when first needed. The loaded content offers slots that
 * are filled from outside through setSection(), while the recap, status card and notices are drawn
 * here from the model. The update methods for these return early until the loaded content exists,
 * and building it runs them all to catch up. watchModel() moves the connections to each new model,
 * and show and hide events tell the controller when the screen appears and disappears.
 */
#include "threads/views/MacThreadDetailView.h"

#include "app/MacWindowDefaults.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/views/MacThreadSkeletonView.h"
#include "threads/views/ThreadReportedNoticeView.h"
#include "threads/views/ThreadStatusCardView.h"
#include "threads/views/ThreadTimelineSection.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/MarkdownText.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/Unfold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int toolbarHeight = 48;
constexpr int columnMaxWidth = 760;
constexpr int recapBadgeSide = 24;

QFrame* makeDivider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // applyColors() finds the dividers by this shared name, so a divider made here is recoloured
    // with the others and need not be registered anywhere.
    line->setObjectName(QStringLiteral("thread-divider"));
    return line;
}

// Changes one role in a copy of the widget's palette. Without autoFillBackground a plain child
// widget would not paint that colour. The colour is fixed at the time of the call, so this must
// run again when the appearance changes.
void fillBackground(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// The rounded square with the sparkles that marks the recap.
class RecapBadge : public QWidget {
public:
    explicit RecapBadge(QWidget* parent) : QWidget(parent) { setFixedSize(recapBadgeSide, recapBadgeSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Asks Palette for the colours at each paint, which is why the badge has no part in
        // applyColors().
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::orangeTint());
        painter.drawRoundedRect(rect(), 6, 6);
        const QPixmap icon = Symbols::pixmap(QStringLiteral("sparkles"), 11, Palette::accent(), devicePixelRatioF());
        const QSizeF size = icon.deviceIndependentSize();
        // The pixmap is rendered for the screen's pixel ratio, so centring uses its
        // device-independent size. At a ratio of 2, an icon 22 pixels wide counts as 11, and lands
        // at (24 - 11) / 2 = 6.5 from the left.
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), icon);
    }
};

// A label whose text is the model's, never markup.
QLabel* textLabel(const QString& name, const QFont& font, QWidget* parent)
{
    QLabel* label = Labels::plainText(name, font, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Builds just the toolbar row and an empty stack. The defaults are held by reference and must
// outlive the view.
MacThreadDetailView::MacThreadDetailView(Defaults& defaults, std::unique_ptr<ThreadDetailScreenController> controller,
                                         QWidget* parent)
    : QWidget(parent), defaults_(defaults), controller_(std::move(controller))
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    toolbarRow_ = makeToolbarRow();
    frame->addWidget(toolbarRow_);
    frame->addWidget(makeDivider(Qt::Horizontal, this));
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("thread-body"));
    frame->addWidget(body_, 1);


    connect(controller_.get(), &ThreadDetailScreenController::bodyStateChanged, this,
            &MacThreadDetailView::applyBodyState);
    connect(controller_.get(), &ThreadDetailScreenController::modelChanged, this, &MacThreadDetailView::watchModel);
    connect(controller_.get(), &ThreadDetailScreenController::foldsChanged, this,
            &MacThreadDetailView::updateStatusCard);
    connect(controller_.get(), &ThreadDetailScreenController::isPuttingBackChanged, this,
            &MacThreadDetailView::updateStatusNotes);
    connect(controller_.get(), &ThreadDetailScreenController::highlightedEntryIdsChanged, this,
            &MacThreadDetailView::applyHighlight);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacThreadDetailView::applyColors);
    applyColors();
    // Comes last because it draws the first state: it needs body_ to exist, and the signals
    // connected above report later changes alone.
    watchModel();
}

// When ~QWidget hides the widget, this class's hideEvent() is no longer called, so the controller
// is told here. After an earlier hide this is a second disappear() in a row, which the controller
// has to accept.
MacThreadDetailView::~MacThreadDetailView()
{
    controller_->disappear();
}

const QString& MacThreadDetailView::threadId() const
{
    return controller_->threadId();
}

const QString& MacThreadDetailView::tabId() const
{
    return controller_->tabId();
}

const std::shared_ptr<MacTabSession>& MacThreadDetailView::session() const
{
    return controller_->session();
}

// Reads the stored setting at each call; the view keeps no copy that could drift from it.
bool MacThreadDetailView::sidebarOpen() const
{
    return mac_window_defaults::threadSidebarOpen.read(defaults_);
}

void MacThreadDetailView::setSidebarOpen(bool open)
{
    // Must be written before the two updates, since both read the setting back through
    // sidebarOpen().
    mac_window_defaults::threadSidebarOpen.write(defaults_, open);
    updateSidebar(true);
    updateSkeleton();
}

// Takes over the widget and replaces what the slot held. Null empties the slot.
void MacThreadDetailView::setSection(Section section, QWidget* widget)
{
    // The slots below the toolbar belong to the loaded content, made on the first section it holds.
    if (section != Section::toolbar && !loaded_) {
        // Clearing a slot that was never built needs no work, and returning here keeps a screen
        // without a model from building the whole loaded content.
        if (!widget)
            return;
        ensureLoadedContent();
    }
    // Looked up after ensureLoadedContent(), which is what fills in the slots below the toolbar.
    // The section's enum value is the index.
    QWidget* slot = slots_.at(static_cast<std::size_t>(section));
    // The old widget may be running the call that replaces it: let it finish first.
    for (QWidget* old : slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        discardWidget(old);
    if (widget)
        slot->layout()->addWidget(widget);
    // An empty slot takes no room, not even the column's spacing.
    if (section == Section::sidebar)
        updateSidebar();
    else if (section != Section::toolbar)
        slot->setVisible(widget != nullptr);
    // A new timeline knows nothing of entries highlighted earlier, so the controller's present set
    // is handed to it again.
    if (section == Section::timeline)
        applyHighlight();
}

// Null both for an empty slot and for one not built yet. It relies on a slot having one direct
// child widget, its section.
QWidget* MacThreadDetailView::sectionWidget(Section section) const
{
    const QWidget* slot = slots_.at(static_cast<std::size_t>(section));
    return slot ? slot->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* MacThreadDetailView::currentBody() const
{
    return body_->currentWidget();
}

void MacThreadDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored. They
    // are left out here and in hideEvent(), so the controller hears of the program's own showing
    // and hiding, such as a switch of tab.
    if (!event->spontaneous())
        controller_->appear();
}

void MacThreadDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        controller_->disappear();
}

// Registers the toolbar slot during construction, so a toolbar can be placed while nothing is
// loaded.
QWidget* MacThreadDetailView::makeToolbarRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("thread-toolbar-row"));
    row->setFixedHeight(toolbarHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(6);
    auto* slot = new QWidget(row);
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slot);
    slots_.at(static_cast<std::size_t>(Section::toolbar)) = slot;
    return row;
}

// Made without a parent, since body_ adopts it when it is added. The object names given here are
// looked up again in applyFailureColors(), which uses the results directly, so a name must be
// changed in both places.
QWidget* MacThreadDetailView::makeFailureView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("thread-failure"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    auto* icon = new QLabel(view);
    // Gets no picture here: applyFailureColors() draws it, because the accent colour is part of
    // the pixmap.
    icon->setObjectName(QStringLiteral("thread-failure-icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = textLabel(QStringLiteral("thread-failure-title"), Fonts::named(QStringLiteral("Charter-Bold"), 17), view);
    title->setText(tr("Couldn't load this Thread"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    failureMessage_ = textLabel(QStringLiteral("thread-failure-message"), Fonts::system(14), view);
    failureMessage_->setAlignment(Qt::AlignHCenter);
    column->addWidget(failureMessage_);
    auto* retry = new QPushButton(tr("Retry"), view);
    retry->setObjectName(QStringLiteral("thread-retry"));
    retry->setCursor(Qt::PointingHandCursor);
    // Retry changes nothing in the view itself; the body switches when the controller reports a
    // new state through bodyStateChanged.
    connect(retry, &QPushButton::clicked, controller_.get(), &ThreadDetailScreenController::retry);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* MacThreadDetailView::makeLoadedContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("thread-content"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    scroll_ = new QScrollArea(content);
    scroll_->setObjectName(QStringLiteral("thread-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the viewport's width. Without it the page would keep its own size and
    // the column could not widen up to its cap.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(makeMainColumn());
    row->addWidget(scroll_, 1);

    // The divider comes and goes with the sidebar, sliding in from the trailing edge as one.
    sidebarPanel_ = new QWidget(content);
    sidebarPanel_->setObjectName(QStringLiteral("thread-sidebar-panel"));
    auto* panel = new QHBoxLayout(sidebarPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    sidebarDivider_ = makeDivider(Qt::Vertical, sidebarPanel_);
    panel->addWidget(sidebarDivider_);
    auto* sidebar = new QWidget(sidebarPanel_);
    sidebar->setObjectName(QStringLiteral("thread-sidebar-slot"));
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    slots_.at(static_cast<std::size_t>(Section::sidebar)) = sidebar;
    panel->addWidget(sidebar);
    // Starts hidden; updateSidebar() opens it once the setting is on and the slot holds a sidebar.
    sidebarPanel_->hide();
    row->addWidget(sidebarPanel_);
    return content;
}

// The sections in the order they are drawn; the column keeps its width cap and hugs the left edge.
QWidget* MacThreadDetailView::makeMainColumn()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("thread-page"));
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(48, 24, 48, 32);
    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("thread-column"));
    column->setMaximumWidth(columnMaxWidth);
    // The column takes the width up to its cap, and the spacer after it takes what is left. In a
    // viewport 1000 wide the margins leave 904: the column gets 760 and 144 stay empty on its
    // right.
    pageLayout->addWidget(column, 1);
    pageLayout->addStretch(0);

    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(16);
    // The error, the recap, the status card and the notes are not slots: this class fills them
    // itself. Their first visibility is set by the updates that ensureLoadedContent() runs after
    // building.
    moveError_ = textLabel(QStringLiteral("thread-move-error"), Fonts::system(13), column);
    sections->addWidget(moveError_);
    addSlot(Section::title, *sections, column);
    addSlot(Section::transcriptLinks, *sections, column);
    recap_ = makeRecap(column);
    sections->addWidget(recap_);
    addSlot(Section::timeline, *sections, column);
    addSlot(Section::newEmail, *sections, column);
    statusCardSlot_ = new QWidget(column);
    statusCardSlot_->setObjectName(QStringLiteral("thread-status-slot"));
    auto* cardLayout = new QVBoxLayout(statusCardSlot_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    sections->addWidget(statusCardSlot_);
    statusNote_ = textLabel(QStringLiteral("thread-status-note"), Fonts::named(QStringLiteral("Charter-Bold"), 15), column);
    sections->addWidget(statusNote_);
    // The button calls the controller, whose isPuttingBackChanged then brings the working state
    // back through updateStatusNotes().
    reportedNotice_ = new ThreadReportedNoticeView(QString(), false, [this] { controller_->putBack(); }, column);
    sections->addWidget(reportedNotice_);
    addSlot(Section::actions, *sections, column);
    addSlot(Section::workNotice, *sections, column);
    addSlot(Section::work, *sections, column);
    addSlot(Section::drafts, *sections, column);
    // The scroll area gives the page only its least height: no section may shrink below its own.
    for (int i = 0; i < sections->count(); ++i) {
        if (QWidget* widget = sections->itemAt(i)->widget()) {
            QSizePolicy policy = widget->sizePolicy();
            // Minimum makes the size hint the floor while still letting the widget grow. The
            // policy is a copy, so the horizontal part is kept and the result must be set back.
            policy.setVerticalPolicy(QSizePolicy::Minimum);
            widget->setSizePolicy(policy);
        }
    }
    // Added after the loop, it takes the spare height of a short page, which the sections would
    // otherwise share out among themselves.
    sections->addStretch(1);
    return page;
}

// Order of calls is order on screen. The slot starts hidden, so it takes neither room nor spacing
// until setSection() gives it a widget.
QWidget* MacThreadDetailView::addSlot(Section section, QVBoxLayout& column, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    slot->hide();
    column.addWidget(slot);
    slots_.at(static_cast<std::size_t>(section)) = slot;
    return slot;
}

// Makes just the badge and the heading; updateRecap() adds the text below them when there is a
// summary.
QWidget* MacThreadDetailView::makeRecap(QWidget* parent)
{
    auto* recap = new QWidget(parent);
    recap->setObjectName(QStringLiteral("thread-recap"));
    auto* column = new QVBoxLayout(recap);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new RecapBadge(recap));
    QLabel* word = Labels::plainText(QStringLiteral("thread-recap-title"), Fonts::system(11, QFont::Bold), recap);
    QFont tracked = word->font();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    word->setFont(tracked);
    word->setText(tr("Recap").toUpper());
    header->addWidget(word);
    header->addStretch(1);
    column->addLayout(header);
    return recap;
}

// Runs at construction and on each change of appearance. Parts not built yet are skipped by the
// two calls at the end and get their colours from the ensure methods instead.
void MacThreadDetailView::applyColors()
{
    fillBackground(*this, Palette::pageBackground());
    for (auto* divider : findChildren<QFrame*>(QStringLiteral("thread-divider")))
        Labels::setTextColor(*divider, Palette::separator());
    fillBackground(*toolbarRow_, Palette::windowBackground());
    applyFailureColors();
    applyLoadedColors();
}

void MacThreadDetailView::applyFailureColors()
{
    if (!failure_)
        return;
    auto* icon = failure_->findChild<QLabel*>(QStringLiteral("thread-failure-icon"));
    icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle"), 32, Palette::accent(),
                                    devicePixelRatioF()));
    Labels::setTextColor(*failure_->findChild<QLabel*>(QStringLiteral("thread-failure-title")), Palette::headingInk());
    Labels::setTextColor(*failureMessage_, Palette::mutedInk());
    // A bordered button tinted with the accent: its title in the accent on a wash of it.
    QColor wash = Palette::accent();
    // An alpha of 0.15 is about 38 of 255, so the wash is written as #26 followed by the colour.
    // HexArgb is needed for that: the plain name(), as used for the title, drops the alpha.
    wash.setAlphaF(0.15);
    failure_->findChild<QPushButton*>(QStringLiteral("thread-retry"))
        ->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                       " padding: 4px 12px; }")
                            .arg(Palette::accent().name(), wash.name(QColor::HexArgb)));
}

void MacThreadDetailView::applyLoadedColors()
{
    if (!loaded_)
        return;
    fillBackground(*scroll_->widget(), Palette::pageBackground());
    // Needed although applyColors() covers dividers by name: this one is built later than the
    // first run of that search.
    Labels::setTextColor(*sidebarDivider_, Palette::separator());
    Labels::setTextColor(*recap_->findChild<QLabel*>(QStringLiteral("thread-recap-title")), Palette::mutedInk());
    Labels::setTextColor(*statusNote_, Palette::accent());
    Labels::setTextColor(*moveError_, Palette::red());
}

// The skeleton, the failure view and the loaded content are each made the first time they show: a
// screen switched to while loading builds only the skeleton, one kept loaded in its tab never does.
void MacThreadDetailView::ensureSkeleton()
{
    if (skeleton_)
        return;
    skeleton_ = new MacThreadSkeletonView(sidebarOpen());
    body_->addWidget(skeleton_);
}

void MacThreadDetailView::ensureFailureView()
{
    if (failure_)
        return;
    failure_ = makeFailureView();
    body_->addWidget(failure_);
    // Has to follow the assignment of failure_, because applyFailureColors() returns while it is
    // null.
    applyFailureColors();
}

// Called by whichever comes first, the loaded state or the first section placed below the toolbar.
// In the second case the content is built and added to the stack without being switched to.
void MacThreadDetailView::ensureLoadedContent()
{
    if (loaded_)
        return;
    loaded_ = makeLoadedContent();
    body_->addWidget(loaded_);
    applyLoadedColors();
    // While loaded_ was null these methods returned without drawing, so what was signalled in the
    // meantime is picked up here. loaded_ has to be set before they run.
    updateSidebar();
    updateRecap();
    updateStatusCard();
    updateStatusNotes();
    updateMoveError();
}

void MacThreadDetailView::applyBodyState()
{
    switch (controller_->bodyState()) {
    case ThreadDetailScreenController::BodyState::loading:
        ensureSkeleton();
        body_->setCurrentWidget(skeleton_);
        break;
    case ThreadDetailScreenController::BodyState::failed:
        ensureFailureView();
        // Set on each failure, since the view is built once and would otherwise still show the
        // message of an earlier one.
        failureMessage_->setText(controller_->failureMessage().value_or(QString()));
        body_->setCurrentWidget(failure_);
        break;
    case ThreadDetailScreenController::BodyState::loaded:
        ensureLoadedContent();
        body_->setCurrentWidget(loaded_);
        break;
    }
}

void MacThreadDetailView::watchModel()
{
    // The old model may still be alive and emitting, so its connections are cut by hand.
    // Disconnecting one whose model is already gone does no harm.
    for (const auto& connection : modelConnections_)
        disconnect(connection);
    modelConnections_.clear();
    if (ThreadDetailViewModel* model = controller_->model()) {
        using M = ThreadDetailViewModel;
        modelConnections_ = {
            connect(model, &M::shellChanged, this, &MacThreadDetailView::updateRecap),
            connect(model, &M::statusPresentationChanged, this, &MacThreadDetailView::updateStatusCard),
            connect(model, &M::incomingMessagesChanged, this, &MacThreadDetailView::updateStatusCard),
            connect(model, &M::placementChanged, this, &MacThreadDetailView::updateStatusNotes),
            connect(model, &M::userStatusChanged, this, &MacThreadDetailView::updateStatusNotes),
            connect(model, &M::statusErrorChanged, this, &MacThreadDetailView::updateStatusCard),
            connect(model, &M::isRefreshingStatusChanged, this, &MacThreadDetailView::updateStatusCard),
            connect(model, &M::moveErrorChanged, this, &MacThreadDetailView::updateMoveError),
        };
    }
    // First, because it may build the loaded content. The updates after it matter when that
    // content already exists and still shows the previous model; right after a build they repeat
    // the same values.
    applyBodyState();
    updateRecap();
    updateStatusCard();
    updateStatusNotes();
    updateMoveError();
}

void MacThreadDetailView::updateMoveError()
{
    if (!loaded_)
        return;
    const ThreadDetailViewModel* model = controller_->model();
    // No model and no error are treated alike: the label is hidden and its text cleared.
    const std::optional<QString> error = model ? model->moveError() : std::nullopt;
    moveError_->setVisible(error.has_value());
    moveError_->setText(error.value_or(QString()));
}

// The skeleton takes its sidebar choice at construction, so a changed setting means building
// another. Nothing happens if none was made or it already matches.
void MacThreadDetailView::updateSkeleton()
{
    auto* skeleton = static_cast<MacThreadSkeletonView*>(skeleton_);
    if (!skeleton || skeleton->showsSidebar() == sidebarOpen())
        return;
    auto* fresh = new MacThreadSkeletonView(sidebarOpen());
    // Must be read before the removal, because the stack picks another current widget once the
    // shown one is taken out.
    const bool shown = body_->currentWidget() == skeleton_;
    body_->insertWidget(body_->indexOf(skeleton_), fresh);
    body_->removeWidget(skeleton_);
    // removeWidget() takes the skeleton out of the stack but does not delete it.
    skeleton_->deleteLater();
    skeleton_ = fresh;
    if (shown)
        body_->setCurrentWidget(skeleton_);
}

void MacThreadDetailView::updateRecap()
{
    if (!loaded_)
        return;
    const ThreadDetailViewModel* model = controller_->model();
    const QString summary = model ? model->shell().summary : QString();
    recap_->setVisible(!summary.isEmpty());
    auto* current = static_cast<MarkdownText*>(recapText_);
    // An empty summary hides the recap but keeps its text widget. If the same summary returns, or
    // the shell changes in some other way, the widget is used again and not rebuilt.
    if (summary.isEmpty() || (current && current->inputs().content == summary))
        return;
    if (current)
        current->deleteLater();
    auto* text = new MarkdownText({.content = summary, .useSerif = true, .lineSpacing = 6,
                                   .bodyFont = Fonts::named(QStringLiteral("Charter-Roman"), 15),
                                   .textColor = Palette::shared()[Palette::Entry::ink]},
                                  recap_);
    text->setObjectName(QStringLiteral("thread-recap-text"));
    recap_->layout()->addWidget(text);
    recapText_ = text;
}

// Hands the card a complete set of fields each time. The card is created once and later updated in
// place; without a presentation just its slot is hidden.
void MacThreadDetailView::updateStatusCard()
{
    if (!loaded_)
        return;
    const ThreadDetailViewModel* model = controller_->model();
    const bool shows = model && model->statusPresentation();
    statusCardSlot_->setVisible(shows);
    if (!shows)
        return;
    ThreadStatusCardView::Fields fields;
    fields.presentation = *model->statusPresentation();
    fields.onSelectEvidence = [this](const QString& entryId) { revealEntry(entryId); };
    // When the controller allows no action on the status, these three callbacks stay empty, while
    // evidence can still be selected.
    if (controller_->canActOnStatus()) {
        fields.onDismiss = [this] { controller_->hideStatus(); };
        fields.onRestore = [this] { controller_->showStatus(); };
        fields.onRefresh = [this] { controller_->refreshStatus(); };
    }
    fields.isRefreshing = model->isRefreshingStatus();
    fields.errorMessage = model->statusError();
    fields.isOutOfDate = model->isStatusOutOfDate();
    fields.isOpen = controller_->folds().isOpen(QStringLiteral("next-steps"));
    // The fold is kept by the controller: the toggle comes back as foldsChanged, which runs this
    // method again with the new isOpen. Both calls must use the same key.
    fields.onToggle = [this] { controller_->toggleFold(QStringLiteral("next-steps")); };
    if (statusCard_) {
        statusCard_->setFields(std::move(fields));
        return;
    }
    statusCard_ = new ThreadStatusCardView(std::move(fields), statusCardSlot_);
    statusCardSlot_->layout()->addWidget(statusCard_);
}

void MacThreadDetailView::revealEntry(const QString& entryId)
{
    // Done before the row is looked up, since revealing an entry may open the fold that holds it.
    // The id returned is that of the row to scroll to, which need not be the entry's own.
    const QString rowId = controller_->revealEntry(entryId);
    auto* timeline = qobject_cast<ThreadTimelineSection*>(sectionWidget(Section::timeline));
    const QPointer<QWidget> row = timeline ? timeline->rowView(rowId) : nullptr;
    // The fold just opened may have built the rows: measure once they are laid out.
    QTimer::singleShot(0, this, [this, row] {
        // Carries out pending layout work now, so the row's position is final when it is measured.
        // If the row is missing or has been destroyed since, the timeline slot is the target.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scrollToCentre(row ? row.data() : slots_.at(static_cast<std::size_t>(Section::timeline)));
    });
}

void MacThreadDetailView::scrollToCentre(QWidget* target)
{
    if (!target || !loaded_)
        return;
    // Aimed afresh at every step: a fold opening meanwhile moves the row and lengthens the page.
    const auto aim = [this, target = QPointer(target)] {
        QScrollBar* bar = scroll_->verticalScrollBar();
        // If the row is destroyed during the animation, the bar's present value becomes the aim,
        // so no dead widget is measured.
        if (!target)
            return bar->value();
        // Measured in the page's coordinates, so it does not depend on how far the view is
        // scrolled. A row 40 high at 1000 has its middle at 1020; a viewport of 600 gives 720. A
        // row at 100 gives -180, which is clamped to the top.
        const int middle = target->mapTo(scroll_->widget(), QPoint(0, target->height() / 2)).y();
        return std::clamp(middle - scroll_->viewport()->height() / 2, bar->minimum(), bar->maximum());
    };
    QScrollBar* bar = scroll_->verticalScrollBar();
    motion::animate(bar, "reveal", motion::settle, Easing::easeInOut(),
                    [bar, from = bar->value(), aim](qreal progress) {
                        // The start is fixed and the aim is asked for again at each step. From 0
                        // towards 720, half way is 360; if a fold adds 200 above the row, half way
                        // becomes 460 and the end still meets the row.
                        bar->setValue(qRound(motion::between(from, aim(), progress)));
                    });
}

// Does nothing while the timeline slot is empty; setSection() calls it again when a timeline
// arrives.
void MacThreadDetailView::applyHighlight()
{
    if (auto* timeline = qobject_cast<ThreadTimelineSection*>(sectionWidget(Section::timeline)))
        timeline->setHighlightedEntryIds(controller_->highlightedEntryIds());
}

void MacThreadDetailView::updateStatusNotes()
{
    if (!loaded_)
        return;
    const ThreadDetailViewModel* model = controller_->model();
    // Two separate texts: the user's status note shows just while the thread is placed under
    // action, whereas the model's status note goes to the reported notice whatever the placement.
    const bool showsNote = model && model->placement() == ThreadDetailViewModel::Placement::action
                           && model->userStatusNote();
    statusNote_->setVisible(showsNote);
    if (showsNote)
        statusNote_->setText(*model->userStatusNote());
    const std::optional<QString> reported = model ? model->statusNote() : std::nullopt;
    reportedNotice_->setVisible(reported.has_value());
    reportedNotice_->setNote(reported.value_or(QString()));
    reportedNotice_->setIsWorking(controller_->isPuttingBack());
}

void MacThreadDetailView::updateSidebar(bool animated)
{
    if (!loaded_)
        return;
    const int duration = animated ? motion::standard : 0;
    // The setting alone is not enough: with no sidebar in the slot the panel is closed, so an
    // empty strip with a divider does not appear.
    if (sidebarOpen() && sectionWidget(Section::sidebar))
        unfold::open(sidebarPanel_, duration, Qt::Horizontal);
    else if (!sidebarPanel_->isHidden() || unfold::moving(sidebarPanel_))
        unfold::close(sidebarPanel_, duration, {}, Qt::Horizontal);
}

} // namespace keldra
