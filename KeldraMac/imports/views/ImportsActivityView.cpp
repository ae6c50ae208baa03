/*
 * Shows the activity popover: a header with an import button, and below it one row for each
 * stopped upload and each draft that is not discarded. Signals from the coordinator rebuild the
 * rows as a whole, and the row buttons call the coordinator with the id of their import. The
 * popover is a window of its own that closes itself on Escape, on a press outside it, or when it
 * or the program stops being active. Each way of closing ends in hideEvent, whose closed signal
 * lets the owner tell the coordinator. The view deletes itself when closed, so it is used for one
 * opening.
 */
#include "imports/views/ImportsActivityView.h"

#include "api/models/ImportFormatting.h"
#include "imports/ImportCoordinator.h"
#include "imports/views/ImportComponents.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// The order of the groups in the list, lowest first: what waits for the user, then what is
// running, then failures, then what is done.
int rank(ImportDraftState state)
{
    switch (state) {
    case ImportDraftState::ready:
        return 0;
    case ImportDraftState::preparing:
    case ImportDraftState::uploading:
        return 1;
    case ImportDraftState::failed:
        return 2;
    case ImportDraftState::published:
        return 3;
    case ImportDraftState::discarded:
        break;
    }
    return 4;
}

// One line of a row's text, ended with an ellipsis where it does not fit, so that no title widens the
// popover past its width.
QLabel* rowLine(const QString& text, const QFont& font, PaletteWidgets::Role colour, QWidget* parent)
{
    auto* label = new LineLimitedLabel(1, parent);
    label->setFont(font);
    PaletteWidgets::followTextColour(*label, colour);
    label->setFullText(text);
    return label;
}

// The platform's small control size, so that a row's texts keep their room.
QPushButton* smallButton(const QString& title, const QString& objectName, QWidget* parent)
{
    return Labels::plainButton(objectName, title, Fonts::system(11), parent);
}

// The second line of a draft's row, shaped by its state: progress, a ready mark, the error, or
// "Saved". Discarded drafts would also end at "Saved", but visibleImportDrafts has filtered them
// out before rows are made.
QWidget* statusLine(const ImportDraft& draft, QWidget* parent)
{
    const QFont font = Fonts::system(11);
    switch (draft.state) {
    case ImportDraftState::uploading:
    case ImportDraftState::preparing: {
        auto* line = new QWidget(parent);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Without a percentage, or at 0, there is no bar and the stage text stands alone.
        if (draft.progressPct && *draft.progressPct >= 1) {
            auto* bar = new QProgressBar(line);
            bar->setRange(0, 100);
            // Clamped while still 64 bits wide and only then narrowed, so a value such as 130
            // shows as a full bar of 100.
            bar->setValue(int(std::clamp<qint64>(*draft.progressPct, 0, 100)));
            bar->setTextVisible(false);
            bar->setFixedWidth(80);
            row->addWidget(bar);
        }
        // One line that shortens: the bar and the stage text must leave the row's actions inside the
        // popover's width.
        row->addWidget(rowLine(importStageText(draft), font, Palette::mutedInk, line), 1);
        return line;
    }
    case ImportDraftState::ready: {
        QLabel* ready = PaletteWidgets::text(QString(), font, Palette::successGreen, parent);
        ready->setText(QStringLiteral("Ready to review"));
        return ready;
    }
    case ImportDraftState::failed: {
        auto* failure = new LineLimitedLabel(2, parent);
        failure->setFont(font);
        PaletteWidgets::followTextColour(*failure, Palette::accent);
        // The draft's own message when it has one, limited to two lines so that a long error does
        // not stretch the row.
        failure->setFullText(draft.error ? draft.error->message : QStringLiteral("Failed"));
        return failure;
    }
    case ImportDraftState::published:
    case ImportDraftState::discarded:
        break;
    }
    QLabel* saved = PaletteWidgets::text(QString(), font, Palette::faintInk, parent);
    saved->setText(QStringLiteral("Saved"));
    return saved;
}

} // namespace

// Returns a sorted copy and leaves the coordinator's entries as they are. Groups come first, then
// the later updatedAt within a group: a failed draft from 12:00, a ready one from 9:00 and a ready
// one from 10:00 come out as ready 10:00, ready 9:00, failed 12:00.
std::vector<ImportDraft> visibleImportDrafts(const std::vector<ImportDraft>& entries)
{
    std::vector<ImportDraft> visible;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(visible),
                 [](const ImportDraft& draft) { return draft.state != ImportDraftState::discarded; });
    // The sort is stable, so drafts equal in both respects keep their order and do not swap places
    // between rebuilds.
    std::stable_sort(visible.begin(), visible.end(), [](const ImportDraft& a, const ImportDraft& b) {
        if (rank(a.state) != rank(b.state))
            return rank(a.state) < rank(b.state);
        return a.updatedAt > b.updatedAt;
    });
    return visible;
}

ImportsActivityView::ImportsActivityView(ImportCoordinator& coordinator, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
    , coordinator_(coordinator)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("imports-activity"));
    setAccessibleName(QStringLiteral("Imports"));
    // Closing deletes the view, so whoever keeps a pointer to it needs a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(380);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    QLabel* title = PaletteWidgets::text(QString(), Fonts::named(QStringLiteral("Charter-Bold"), 16), Palette::ink, this);
    title->setText(QStringLiteral("Imports"));
    header->addWidget(title);
    header->addStretch(1);
    QPushButton* importButton = smallButton(QStringLiteral("Import…"), QStringLiteral("imports-activity-import"), this);
    connect(importButton, &QPushButton::clicked, this, [this] {
        // A local reference, because closing the activity closes this view, and the launcher
        // should not be reached through it afterwards. The popover is closed first so that it is
        // out of the way when the launcher opens. The launcher callback may be unset.
        ImportCoordinator& imports = coordinator_;
        imports.setActivityOpen(false);
        if (imports.presentImportLauncher)
            imports.presentImportLauncher();
    });
    header->addWidget(importButton);
    layout_->addLayout(header);
    layout_->addWidget(PaletteWidgets::divider(Palette::separator, this));
    for (auto signal : {&ImportCoordinator::itemsChanged, &ImportCoordinator::serverDraftsChanged,
                        &ImportCoordinator::interruptedUploadsChanged})
        connect(&coordinator_, signal, this, &ImportsActivityView::rebuild);
    // The first rows are built here, so that popUp has a real height to measure.
    rebuild();
    // Installed on the application, so that presses on widgets in its other windows are seen too.
    // Qt drops the filter when the view is destroyed.
    qApp->installEventFilter(this);
    // A press in another program never reaches the filter, so leaving the program closes the
    // popover here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            close();
    });
}

// Places the popover below the anchor's bottom left corner, then pushes it back inside the
// screen's available area.
void ImportsActivityView::popUp(const QWidget& anchor)
{
    // The size has to be settled first, since the limits below use width and height.
    adjustSize();
    QPoint place = anchor.mapToGlobal(QPoint(0, anchor.height()));
    if (const QScreen* screen = anchor.screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is the last column inside, hence the + 1. On a screen from 0 to 1439 a
        // popover 380 wide may start at 1440 - 380 = 1060 at most, so an anchor at 1300 is moved
        // to 1060. The inner max keeps the upper limit from falling below the lower one, which
        // std::clamp does not allow, when the popover is larger than the screen.
        place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
        place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    }
    move(place);
    show();
    raise();
    activateWindow();
}

void ImportsActivityView::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Sent from hiding and not from the single places that close the view, so that none of them
    // can leave the coordinator believing the activity is still open.
    emit closed();
}

void ImportsActivityView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool ImportsActivityView::event(QEvent* event)
{
    // A deactivation counts only after the window has been active once; one that arrives while it
    // is still being shown must not close it straight away.
    if (event->type() == QEvent::WindowActivate)
        wasActive_ = true;
    else if (event->type() == QEvent::WindowDeactivate && wasActive_)
        close();
    return QFrame::event(event);
}

// A press anywhere else closes it. A press on the button that opened it is taken, so that the
// button closes it instead of opening it again.
bool ImportsActivityView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter stays installed between closing and deletion, so a hidden view ignores presses.
    if (event->type() != QEvent::MouseButtonPress || !isVisible())
        return QFrame::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The application filter also sees events for objects that are not widgets, such as the native
    // window's; those pass, as do presses inside the popover.
    if (!widget || widget->window() == this)
        return QFrame::eventFilter(watched, event);
    close();
    // True only for the opener, which then never receives the press. A press on another widget
    // closes the popover and still does its work there.
    return widget == parentWidget();
}

// Replaces everything below the divider: the empty hint, or a scroll area with the rows. Runs once
// from the constructor and then on each of the coordinator's signals.
void ImportsActivityView::rebuild()
{
    if (rows_) {
        // Deleted later and not at once, because the rebuild may have been set off by a button
        // inside these very rows. Hiding them takes them out of the layout until then.
        rows_->hide();
        rows_->deleteLater();
    }
    const std::vector<ImportDraft> drafts = visibleImportDrafts(coordinator_.activityEntries());
    const std::vector<ImportUploadRecord>& stopped = coordinator_.interruptedUploads();
    if (drafts.empty() && stopped.empty()) {
        rows_ = PaletteWidgets::paragraph(
            QStringLiteral("imports-activity-empty"),
            QStringLiteral("No imports. Drop recordings, notes, documents or transcriptions on Memories, or choose "
                           "Import… and a type."),
            Fonts::system(12), Palette::mutedInk, this);
        rows_->setContentsMargins(16, 16, 16, 16);
        layout_->addWidget(rows_);
        adjustSize();
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(380);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll->setWidget(list);
    // Has to be set before the rows are added: both row functions get their list by casting rows_
    // to a scroll area, and must not be called while it holds the empty hint.
    rows_ = scroll;
    layout_->addWidget(scroll);
    // Stopped uploads stand above the drafts, since they go on only when the user resumes them
    // here.
    for (const ImportUploadRecord& record : stopped)
        addUploadRow(record);
    for (const ImportDraft& draft : drafts)
        addDraftRow(draft);
    column->addStretch(1);
    // Measured after the rows are in. A list 150 high gets 150 and no empty space; one 600 high
    // gets 380 and scrolls.
    scroll->setFixedHeight(std::min(380, list->sizeHint().height()));
    adjustSize();
}

void ImportsActivityView::addUploadRow(const ImportUploadRecord& record)
{
    QWidget* list = static_cast<QScrollArea*>(rows_)->widget();
    auto* row = new QWidget(list);
    row->setObjectName(QStringLiteral("import-row-upload-") + record.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(PaletteWidgets::symbol(QStringLiteral("arrow.up.circle"), 18, Palette::accent, row));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // An upload without a title is listed under its file name.
    text->addWidget(rowLine(record.title.isEmpty() ? record.sourceName : record.title, Fonts::system(13, QFont::Medium),
                            Palette::ink, row));
    text->addWidget(PaletteWidgets::paragraph(QStringLiteral("import-row-upload-note"),
                                              QStringLiteral("Upload stopped when Keldra quit"), Fonts::system(11),
                                              Palette::mutedInk, row));
    layout->addLayout(text, 1);
    // The handlers hold a copy of the id and the coordinator, not the record: resuming or
    // discarding may change the list the record lives in. The row is their context, so they end
    // with it.
    const QString id = record.id;
    ImportCoordinator& imports = coordinator_;
    QPushButton* resume = smallButton(QStringLiteral("Resume Upload"), QStringLiteral("import-row-resume-upload"), row);
    connect(resume, &QPushButton::clicked, row, [&imports, id] { imports.resumeUpload(id); });
    layout->addWidget(resume);
    QPushButton* discard = smallButton(QStringLiteral("Discard"), QString(), row);
    connect(discard, &QPushButton::clicked, row, [&imports, id] { imports.discardUpload(id); });
    layout->addWidget(discard);
    static_cast<QVBoxLayout*>(list->layout())->addWidget(row);
    list->layout()->addWidget(PaletteWidgets::divider(Palette::separator, list));
}

// One row for a draft: the symbol of its kind, title over status line, and the buttons its state
// allows. Relies on rebuild having set up the scroll area.
void ImportsActivityView::addDraftRow(const ImportDraft& draft)
{
    QWidget* list = static_cast<QScrollArea*>(rows_)->widget();
    auto* row = new QWidget(list);
    row->setObjectName(QStringLiteral("import-row-") + draft.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(PaletteWidgets::symbol(import_components::kindSymbol(draft.kind), 18, Palette::mutedInk, row));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(rowLine(draft.title, Fonts::system(13, QFont::Medium), Palette::ink, row));
    text->addWidget(statusLine(draft, row));
    layout->addLayout(text, 1);
    layout->addSpacing(8);
    const QString id = draft.id;
    ImportCoordinator& imports = coordinator_;
    // Its place in the row is fixed now, and the buttons are filled in below.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    layout->addLayout(actions);
    // Captures row and actions by reference, which holds because it is called only within this
    // function. The actions passed to it are stored in the buttons and therefore carry their own
    // copy of the id.
    const auto add = [&](const QString& label, const QString& objectName, std::function<void()> action) {
        QPushButton* button = smallButton(label, objectName, row);
        connect(button, &QPushButton::clicked, row, std::move(action));
        actions->addWidget(button);
    };
    // Running and ready drafts both open the same way and differ in the label. A failed draft
    // offers a retry in place of opening, and a published one can only be opened as a memory, with
    // nothing left to discard.
    switch (draft.state) {
    case ImportDraftState::uploading:
    case ImportDraftState::preparing:
        add(QStringLiteral("Show"), QString(), [&imports, id] { imports.openDraft(id); });
        add(QStringLiteral("Discard"), QString(), [&imports, id] { imports.discard(id); });
        break;
    case ImportDraftState::ready:
        add(QStringLiteral("Review"), QStringLiteral("import-row-review"), [&imports, id] { imports.openDraft(id); });
        add(QStringLiteral("Discard"), QString(), [&imports, id] { imports.discard(id); });
        break;
    case ImportDraftState::failed:
        add(QStringLiteral("Retry"), QStringLiteral("import-row-retry"), [&imports, id] { imports.retry(id); });
        add(QStringLiteral("Discard"), QStringLiteral("import-row-discard"), [&imports, id] { imports.discard(id); });
        break;
    case ImportDraftState::published:
        add(QStringLiteral("Open Memory"), QStringLiteral("import-row-open"), [&imports, id] { imports.openPublished(id); });
        break;
    case ImportDraftState::discarded:
        break;
    }
    static_cast<QVBoxLayout*>(list->layout())->addWidget(row);
    list->layout()->addWidget(PaletteWidgets::divider(Palette::separator, list));
}

} // namespace keldra
