/*
 * Builds the home screen and decides which page of one QStackedWidget is visible. Signals from the
 * shared ThreadsViewModel and changes of lens lead to updateContent(), which asks content() for
 * the page, creates or drops the time view to fit the lens, and leaves the switch to
 * showContent(). The refresh and retry buttons ask HomeListLoader for a load and touch no page
 * themselves. Dialogs open without blocking, so their outcome arrives later through finished
 * handlers, and QPointer fields track them because a dialog can be deleted while the view lives
 * on.
 */
#include "home/views/MacHomeListView.h"

#include "app/AppState.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "home/HomeListLoader.h"
#include "home/HomeViewModel.h"
#include "home/views/MacHomeListBody.h"
#include "home/views/MacHomeTimeView.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"
#include "threads/views/ThreadRefreshConfirmationView.h"
#include "ui/Appearance.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/MacListNavHeader.h"
#include "ui/MacPinnedHeaders.h"
#include "ui/MacRefreshButton.h"
#include "ui/MacSkeletonList.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/NameEditDialog.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// How long the list takes to fade in or out when the content switches to or from it.
constexpr int listFadeMs = 200;

// Plain text keeps angle brackets in a message, such as the load error, from being read as markup.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Three joined segments of a small control: one frame around them, a line between each two,
// rounded outer corners, and the chosen segment lifted on its own surface.
QString lensPickerStyle()
{
    // HexArgb keeps the alpha that name() drops by default: half-transparent white becomes
    // #80ffffff, a form Qt style sheets accept.
    const auto css = [](const QColor& color) { return color.name(QColor::HexArgb); };
    // Dark cards are darker than the track; the chosen segment must still stand above it.
    const QColor chosen = Appearance::shared().isDark() ? Palette::faintFill().lighter(140) : Palette::cardBackground();
    // Segments leave out their left border, so the right border of one is the line before the
    // next; only the first segment puts its left edge back.
    return QStringLiteral("QPushButton { min-height: 20px; max-height: 20px; padding: 0 8px; color: %1;"
                          " background: %2; border: 1px solid %3; border-left: none; }"
                          "QPushButton:hover:!checked { background: %4; }"
                          "QPushButton:checked { background: %5; color: %6; }"
                          "QPushButton#home-lens-list { border-left: 1px solid %3; border-top-left-radius: 6px;"
                          " border-bottom-left-radius: 6px; }"
                          "QPushButton#home-lens-week { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }")
        .arg(css(Palette::secondaryText()), css(Palette::faintFill()), css(Palette::border()),
             css(Palette::quietFill()), css(chosen), css(Palette::primaryText()));
}

} // namespace

MacHomeListView::MacHomeListView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , threads_(ThreadsViewModel::shared(env.appState))
    , loader_(new HomeListLoader(env, this))
    , lens_(home_lens::stored(env.defaults))
    , pinnedHeaders_(new MacPinnedHeaders(this))
{
    // The stack and its fixed pages must exist before setListBody() below, whose call to
    // updateContent() already uses them.
    content_ = new QStackedWidget(this);
    placeholder_ = new MacSkeletonList(5, content_);
    errorState_ = makeErrorState();
    content_->addWidget(placeholder_);
    content_->addWidget(errorState_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(makeLensPicker());
    layout->addWidget(content_, 1);
    setListBody(new MacHomeListBody({env.appState, threads_, ArchivedThreadsModel::shared(env.appState),
                                     HomeViewModel::shared(env.appState), *pinnedHeaders_, env.defaults,
                                     Binding<QString>::to(searchText_), Binding<bool>::to(showFavoritesOnly_),
                                     [env = env_] { return env.apiClient(); },
                                     [this](const ThreadTrack& track) { setRenameTarget(track, track.title); }}));

    connect(&threads_, &ThreadsViewModel::threadsChanged, this, &MacHomeListView::updateContent);
    connect(&threads_, &ThreadsViewModel::isLoadingChanged, this, &MacHomeListView::updateContent);
    connect(&threads_, &ThreadsViewModel::errorChanged, this, &MacHomeListView::updateContent);
    connect(&threads_, &ThreadsViewModel::isLoadingChanged, this, &MacHomeListView::updateHeader);
    connect(&threads_, &ThreadsViewModel::isReindexingChanged, this, &MacHomeListView::updateHeader);
    connect(&threads_, &ThreadsViewModel::actionErrorChanged, this, &MacHomeListView::presentActionError);
    // Signals report only later changes, and the shared model may already be loading or hold an
    // error, so its present state is applied by hand. Loading starts last, once the handlers are
    // connected.
    updateHeader();
    updateContent();
    presentActionError();
    loader_->start();
}

MacHomeListView::~MacHomeListView()
{
    // Stops loading while the view's members still exist: they are destroyed right after this
    // body, and child objects later still, in the base class destructors.
    loader_->stop();
}

QWidget* MacHomeListView::makeHeader()
{
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    refreshButton_ = new MacRefreshButton(threads_.isLoading(), [this] { loader_->requestLoad(); }, trailing);
    refreshButton_->setObjectName(QStringLiteral("home-refresh"));

    auto* more = new QToolButton(trailing);
    more->setObjectName(QStringLiteral("home-more"));
    more->setAccessibleName(tr("More"));
    more->setAutoRaise(true);
    more->setFixedSize(28, 28);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(more);
    // Created without text because paintSymbols below applies both label and symbol, now and after
    // each appearance change.
    refreshThreadsAction_ = menu->addAction(QString());
    refreshThreadsAction_->setObjectName(QStringLiteral("home-refresh-threads"));
    connect(refreshThreadsAction_, &QAction::triggered, this, &MacHomeListView::confirmRefresh);
    more->setMenu(menu);
    // The symbols are drawn in one colour: drawn again when the appearance changes.
    const auto paintSymbols = [this, more] {
        more->setIcon(Symbols::icon(QStringLiteral("ellipsis"), 14, Palette::mutedInk()));
        MacMenuItemLabel{tr("Refresh Threads"), QStringLiteral("arrow.triangle.2.circlepath")}.apply(
            *refreshThreadsAction_);
    };
    paintSymbols();
    connect(&Appearance::shared(), &Appearance::changed, more, paintSymbols);

    row->addWidget(refreshButton_);
    row->addWidget(more);
    return new MacListNavHeader(tr("Home"), trailing, this);
}

QWidget* MacHomeListView::makeLensPicker()
{
    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("home-lens"));
    picker->setAccessibleName(tr("View"));
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(12, 0, 12, 8);
    row->setSpacing(0);
    lensGroup_ = new QButtonGroup(picker);
    const std::pair<HomeLens, QString> segments[] = {
        {HomeLens::list, tr("List")}, {HomeLens::day, tr("Day")}, {HomeLens::week, tr("Week")}};
    for (const auto& [lens, title] : segments) {
        auto* segment = new QPushButton(title, picker);
        // lensPickerStyle() picks the two outer segments by these names, so their rounded corners
        // depend on toRaw() giving "list" and "week".
        segment->setObjectName(QStringLiteral("home-lens-") + home_lens::toRaw(lens));
        segment->setCheckable(true);
        // One of three, as assistive tools should read it (the group keeps them exclusive).
        segment->setAutoExclusive(true);
        segment->setFont(Fonts::system(11));
        lensGroup_->addButton(segment, static_cast<int>(lens));
        row->addWidget(segment, 1);
    }
    // Checked before the handler is connected, so restoring the stored lens does not pass through
    // setLens().
    lensGroup_->button(static_cast<int>(lens_))->setChecked(true);
    picker->setStyleSheet(lensPickerStyle());
    connect(&Appearance::shared(), &Appearance::changed, picker, [picker] { picker->setStyleSheet(lensPickerStyle()); });
    // Toggled, not clicked: a screen reader toggles a segment, which clicks nothing.
    connect(lensGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Going from List to Day sends two toggles, List off and Day on; only the second carries
        // the choice.
        if (checked)
            setLens(static_cast<HomeLens>(id));
    });
    return picker;
}

QWidget* MacHomeListView::makeErrorState()
{
    auto* state = new QWidget(content_);
    state->setObjectName(QStringLiteral("home-error"));
    auto* column = new QVBoxLayout(state);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(plainLabel(tr("Failed to load"), Fonts::system(14, QFont::Medium), state));
    errorText_ = plainLabel(QString(), Fonts::system(12), state);
    PaletteWidgets::followTextColour(*errorText_, &Palette::secondaryLabel);
    column->addWidget(errorText_);
    auto* retry = new QPushButton(tr("Retry"), state);
    retry->setObjectName(QStringLiteral("home-retry"));
    retry->setFont(Fonts::system(13));
    connect(retry, &QPushButton::clicked, this, [this] { loader_->requestLoad(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

int MacHomeListView::loadRequestID() const
{
    return loader_->loadRequestID();
}

void MacHomeListView::setLens(HomeLens lens)
{
    home_lens::store(env_.defaults, lens);
    if (lens == lens_)
        return;
    // Set before the button is checked, because checking it can call this method again through
    // idToggled. When code changes List to Week, the inner call finds lens_ already at week,
    // stores it once more and returns, so the content is updated once. After a click the button is
    // already checked and there is no inner call.
    lens_ = lens;
    lensGroup_->button(static_cast<int>(lens))->setChecked(true);
    updateContent();
}

MacHomeListView::Content MacHomeListView::content() const
{
    if (lens_ != HomeLens::list)
        return Content::timeView;
    // Existing rows win over loading and error: a reload or a failure with 12 threads present
    // keeps the list. With no rows, loading is tested first, so a retry shows the placeholder even
    // if the earlier error is still set. An empty list that is neither loading nor failed falls
    // through to the list body.
    if (threads_.isLoading() && threads_.threads().empty())
        return Content::placeholder;
    if (threads_.error() && threads_.threads().empty())
        return Content::error;
    return Content::list;
}

MacThreadScope MacHomeListView::threadScope() const
{
    return activeHomeThreadScope(env_.appState);
}

void MacHomeListView::setThreadScope(MacThreadScope scope)
{
    setActiveHomeThreadScope(env_.appState, scope);
}

void MacHomeListView::setListBody(QWidget* body)
{
    if (listBody_) {
        // removeWidget() takes the page out of the stack without deleting it. deleteLater() waits
        // for the event loop, so a body can be replaced from within one of its own signals.
        content_->removeWidget(listBody_);
        listBody_->deleteLater();
    }
    listBody_ = body;
    content_->addWidget(body);
    updateContent();
}

void MacHomeListView::updateContent()
{
    // For the List lens the grain does not matter, as the time view is dropped anyway. A time view
    // is replaced, not changed, when the grain differs: Day to Week removes one here and builds
    // another below.
    const HomeTimeGrain grain = lens_ == HomeLens::week ? HomeTimeGrain::week : HomeTimeGrain::day;
    if (timeView_ && (lens_ == HomeLens::list || timeView_->grain() != grain)) {
        content_->removeWidget(timeView_);
        timeView_->deleteLater();
        // Cleared at once, although the widget lives until the event loop deletes it, because the
        // switch below tests this pointer to decide whether to build a new one.
        timeView_ = nullptr;
    }
    switch (content()) {
    case Content::timeView:
        if (!timeView_) {
            timeView_ = new MacHomeTimeView(grain, env_, Clock::system(), UserCalendar::system(), content_);
            content_->addWidget(timeView_);
        }
        showContent(timeView_);
        break;
    case Content::placeholder:
        showContent(placeholder_);
        break;
    case Content::error:
        errorText_->setText(threads_.error().value_or(QString()));
        showContent(errorState_);
        break;
    case Content::list:
        if (listBody_)
            showContent(listBody_);
        break;
    }
}

// The list fades in when it comes and out before it goes; the other contents switch at once.
void MacHomeListView::showContent(QWidget* target)
{
    QWidget* current = content_->currentWidget();
    if (target == listBody_) {
        if (current != listBody_) {
            // A zero-length fade hides the list first, so it does not flash at full strength
            // before fading in.
            fade::to(listBody_, 0, 0);
            content_->setCurrentWidget(listBody_);
            fade::to(listBody_, 1, listFadeMs);
        } else if (listBody_->graphicsEffect()) {
            // The list is still current but carries an effect, as when List is chosen again before
            // its fade out has ended; this brings it back to full opacity.
            fade::to(listBody_, 1, listFadeMs);
        }
        return;
    }
    if (current != listBody_) {
        content_->setCurrentWidget(target);
        return;
    }
    // The page switch waits for the fade to end. The target can be deleted in the meantime, for
    // example a Day view when the user moves on to Week, so a QPointer is checked before it is
    // shown.
    fade::to(listBody_, 0, listFadeMs, [this, target = QPointer(target)] {
        if (target)
            content_->setCurrentWidget(target);
    });
}

void MacHomeListView::updateHeader()
{
    refreshButton_->setLoading(threads_.isLoading());
    refreshThreadsAction_->setEnabled(!threads_.isReindexing());
}

void MacHomeListView::confirmRefresh()
{
    detach(
        this,
        [this](Bound bound) -> QCoro::Task<void> {
            // Awaited before the dialog opens, since the status supplies its details and tells it
            // whether a rebuild is running. With no status the dialog still opens, as not running
            // and without details.
            refreshStatus_ = co_await bound(threads_.fetchRegenerationStatus());
            presentRefreshConfirmation();
        },
        QStringLiteral("[Home]"));
}

void MacHomeListView::presentRefreshConfirmation()
{
    // Two requests can each be waiting for a status; closing the earlier dialog leaves one open at
    // a time.
    closeRefreshConfirmation();
    const bool running = refreshStatus_ && refreshStatus_->state == ThreadsRegenerationStatus::State::running;
    std::optional<ThreadRefreshInfo> info = refreshStatus_ ? refreshStatus_->refresh : std::nullopt;
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ThreadRefreshConfirmationView(
        std::move(info), running, [this] { closeRefreshConfirmation(); },
        [this](ThreadRefreshChoice choice) {
            closeRefreshConfirmation();
            // The task captures the model and not the view, so the rebuild does not need this view
            // to stay alive.
            ThreadsViewModel& threads = threads_;
            detach([&threads, choice] { return threads.reindex(choice); }, QStringLiteral("[Home]"));
        },
        ThreadTrackCalendar{}, dialog));
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // An old dialog that finishes late must not blank out the pointer to a newer one.
        if (refreshDialog_ == dialog)
            refreshDialog_ = nullptr;
    });
    refreshDialog_ = dialog;
    dialog->open();
}

void MacHomeListView::closeRefreshConfirmation()
{
    if (QDialog* dialog = refreshDialog_) {
        // Cleared before close(), which can emit finished straight away, so
        // showRefreshConfirmation() is already false for whatever reacts to the closing.
        refreshDialog_ = nullptr;
        dialog->close();
    }
}

void MacHomeListView::setRenameTarget(std::optional<ThreadTrack> target, QString text)
{
    renameTarget_ = std::move(target);
    renameText_ = std::move(text);
    if (renameDialog_)
        renameDialog_->close();
    if (renameTarget_)
        presentRename();
}

void MacHomeListView::presentRename()
{
    // The callback puts the edited text in renameText_, and acceptance reads that field, not the
    // dialog.
    QDialog* dialog = makeNameEditDialog(
        this,
        {QStringLiteral("home-rename-dialog"), QStringLiteral("home-rename-subject"), QStringLiteral("home-rename")},
        tr("Rename Thread"), plainLabel(tr("Enter a new subject for this thread."), Fonts::system(13), nullptr),
        renameText_, tr("Subject"), [this](const QString& text) { renameText_ = text; });
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (renameDialog_ != dialog)
            return;
        if (result == QDialog::Accepted && renameTarget_)
            threads_.rename(renameTarget_->id, renameText_);
        renameTarget_.reset();
    });
    renameDialog_ = dialog;
    dialog->open();
}

void MacHomeListView::presentActionError()
{
    const std::optional<QString>& error = threads_.actionError();
    if (!error) {
        // The error can be cleared elsewhere while the alert is open, and the alert then goes with
        // it.
        if (actionErrorAlert_)
            actionErrorAlert_->close();
        return;
    }
    if (!actionErrorAlert_) {
        // The title stands in the box too: window managers differ in whether they show a window title.
        const QString title = tr("Couldn't update the Thread");
        auto* alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setTextFormat(Qt::PlainText);
        // Dismissing the alert clears the error in the model too, so it does not keep a failure
        // the user has already seen.
        connect(alert, &QMessageBox::finished, this, [this] { threads_.setActionError(std::nullopt); });
        actionErrorAlert_ = alert;
        alert->open();
    }
    // open() returns at once, so a new alert also gets its text here. An alert already open has
    // its text replaced instead of a second one being stacked on it.
    actionErrorAlert_->setInformativeText(*error);
    // The format set on the alert covers its main text. Qt makes the informative label when that
    // text is set, so the label is looked up afterwards by Qt's own object name, and error text
    // with markup characters is shown literally.
    if (auto* message = actionErrorAlert_->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setTextFormat(Qt::PlainText);
}

} // namespace keldra
