/*
 * Builds a dialog around one stacked widget: a scrolling root page, plus two pages that are
 * created when opened and dropped when left. Model signals drive the refresh methods, which
 * rewrite the root page's labels, tiles and rows from the model's current state. Clicks on the
 * tiles and the add-update button go the other way, through a guard on the working flag into an
 * awaited callback, and the stack and navigation bar stay disabled until it ends. Two independent
 * flags say which pages are open, and one method turns them into the visible page, so the setters
 * must be used rather than the flags alone.
 */
#include "threads/views/ThreadComposeSheet.h"

#include "core/Detached.h"
#include "threads/ThreadPlacementLabel.h"
#include "threads/views/MailPressStyle.h"
#include "threads/views/MailRows.h"
#include "threads/views/ThreadAddUpdateButton.h"
#include "threads/views/ThreadFeedbackView.h"
#include "threads/views/ThreadOtherActionsView.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr int composePageMargin = 16;
constexpr int composePageSpacing = 16;
constexpr qreal composeCornerRadius = 16;
// The floor takes over on a button row narrower than about 365, where a quarter of the row over
// the aspect falls below 64.
constexpr qreal composeMinimumTileHeight = 64;
constexpr int composeBarHeight = 52;

// Antialiasing stays switched on for the painter afterwards, so it also applies to whatever the
// caller draws next.
void composeFillRounded(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, composeCornerRadius, composeCornerRadius);
    painter.fillPath(shape, fill);
}

// A large action button: its symbol over its title on the rounded sheet fill.
class composeActionTile : public QAbstractButton {
public:
    // The vertical policy is Fixed because the height does not come from the tile:
    // refreshTileHeights sets it from the row's width.
    explicit composeActionTile(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        MailPressStyle::apply(*this);
    }

    // Gives an existing tile a new role, so the widget and its click connection survive a change
    // of placement. The identifier moves with the action, so a lookup by object name finds a tile
    // only while its action is offered.
    void setAction(const ThreadComposeSheet::ActionButton& action)
    {
        symbol_ = action.symbol;
        setText(action.title);
        setAccessibleName(action.title);
        setObjectName(action.identifier);
        // setText skips the repaint when the text is unchanged, and the base class knows nothing
        // of the symbol, so the repaint is asked for here.
        update();
    }

    // Presses in the corners outside the rounded fill do not count, so the clickable area matches
    // what is painted.
    bool hitButton(const QPoint& position) const override { return shape().contains(position); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        composeFillRounded(painter, rect(), mailFill().current());
        const QFont titleFont = Fonts::system(12, QFont::Medium);
        const QFontMetrics metrics(titleFont);
        const QRect textBox(4, 0, width() - 8, height());
        // The title is measured with the same width and flags it is drawn with below. If the two
        // differed, a wrapped title could be cut off or sit off centre.
        const QRect titleBounds = metrics.boundingRect(textBox, Qt::AlignHCenter | Qt::TextWordWrap, text());
        const int symbolSide = 27;
        const int contentHeight = symbolSide + 4 + titleBounds.height();
        // Symbol, gap and title are centred as one block. In a tile 76 high with a title 15 high
        // the block is 27 + 4 + 15 = 46, so the symbol starts at 15 and the title at 46.
        const int top = (height() - contentHeight) / 2;
        painter.drawPixmap((width() - symbolSide) / 2, top,
                           Symbols::pixmap(symbol_, symbolSide, Palette::ink(), devicePixelRatioF()));
        painter.setFont(titleFont);
        painter.setPen(Palette::ink());
        painter.drawText(QRect(textBox.left(), top + symbolSide + 4, textBox.width(), titleBounds.height()),
                         Qt::AlignHCenter | Qt::TextWordWrap, text());
    }

private:
    QPainterPath shape() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), composeCornerRadius, composeCornerRadius);
        return path;
    }

    QString symbol_;
};

// "Take another action", with the compose symbol at the far end.
class composeAnotherActionBar : public QAbstractButton {
public:
    explicit composeAnotherActionBar(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Take another action"));
        setAccessibleName(text());
        setObjectName(QStringLiteral("thread-compose-another"));
        setFixedHeight(composeBarHeight);
        setCursor(Qt::PointingHandCursor);
        MailPressStyle::apply(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        composeFillRounded(painter, rect(), mailFill().current());
        const QRect inner = rect().adjusted(composePageMargin, 0, -composePageMargin, 0);
        painter.setFont(Fonts::system(17, QFont::DemiBold));
        painter.setPen(Palette::ink());
        painter.drawText(inner, Qt::AlignLeading | Qt::AlignVCenter, text());
        const int side = 17;
        painter.drawPixmap(inner.right() - side, (height() - side) / 2,
                           Symbols::pixmap(QStringLiteral("square.and.pencil"), side, Palette::mutedInk(),
                                           devicePixelRatioF()));
    }
};

// The placeholder's rounded fill.
class composeRoundedFill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        composeFillRounded(painter, rect(), mailFill().current());
    }
};

} // namespace

// The order matters: makeRoot parents its page to the stack and reads the callbacks, and the
// refresh calls at the end write to widgets that makeRoot created.
ThreadComposeSheet::ThreadComposeSheet(ThreadDetailViewModel& viewModel, ThreadComposeActions actions, QWidget* parent)
    : QDialog(parent), viewModel_(&viewModel), actions_(std::move(actions))
{
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumWidth, minimumHeight);
    setWindowTitle(QStringLiteral("Thread"));

    navigationBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(navigationBar_);
    bar->setContentsMargins(8, 8, composePageMargin, 0);
    auto* back = new QPushButton(Symbols::icon(QStringLiteral("chevron.left"), 15, Palette::ink()), tr("Back"),
                                 navigationBar_);
    back->setObjectName(QStringLiteral("thread-compose-back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &ThreadComposeSheet::goBack);
    navigationTitle_ = Labels::plainText(QStringLiteral("thread-compose-page-title"), Fonts::system(15, QFont::DemiBold),
                                         navigationBar_);
    bar->addWidget(back);
    bar->addWidget(navigationTitle_, 1, Qt::AlignCenter);
    // Balances the Back button on the other side, so the centred title sits near the middle of the
    // window and not of the space left over.
    bar->addSpacing(back->sizeHint().width());
    // The root page has no bar; showPage reveals it for a pushed page.
    navigationBar_->hide();

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("thread-compose-stack"));
    root_ = makeRoot();
    stack_->addWidget(root_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(navigationBar_);
    layout->addWidget(stack_, 1);

    connect(&viewModel, &ThreadDetailViewModel::shellChanged, this, &ThreadComposeSheet::refreshHeader);
    connect(&viewModel, &ThreadDetailViewModel::userStatusChanged, this, &ThreadComposeSheet::refreshHeader);
    // Placement feeds both the status line and the choice of buttons, so both are redone.
    connect(&viewModel, &ThreadDetailViewModel::placementChanged, this, [this] {
        refreshHeader();
        refreshButtons();
    });
    connect(&viewModel, &ThreadDetailViewModel::recommendedActionsChanged, this,
            &ThreadComposeSheet::refreshSuggestions);
    connect(&viewModel, &ThreadDetailViewModel::moveErrorChanged, this, &ThreadComposeSheet::refreshMoveError);
    // The signals report only later changes, so the first values are filled in by hand.
    refreshHeader();
    refreshButtons();
    refreshSuggestions();
    refreshMoveError();
}

ThreadComposeSheet::~ThreadComposeSheet() = default;

// Three slots switch to a counterpart when the Thread already stands where the usual button would
// put it. Resolved, for example, gives Do later, Unresolve, Archive, Feedback, and archived gives
// Do later, Mark resolved, Unarchive, Feedback. Dismiss, Unresolve and Unarchive all request the
// same move, dismissed. The slot order is relied on by the click handlers, which index this array.
std::array<ThreadComposeSheet::ActionButton, 4>
ThreadComposeSheet::actionButtons(ThreadDetailViewModel::Placement placement)
{
    using Placement = ThreadDetailViewModel::Placement;
    using Kind = ActionButton::Kind;
    const ActionButton first = placement == Placement::action
        ? ActionButton{"Dismiss", "xmark.circle", "thread-compose-dismiss", Kind::move, ThreadMove::dismissed}
        : ActionButton{"Do later", "clock", "thread-compose-later", Kind::move, ThreadMove::later};
    const ActionButton second = placement == Placement::resolved
        ? ActionButton{"Unresolve", "arrow.uturn.backward.circle", "thread-compose-unresolve", Kind::move,
                       ThreadMove::dismissed}
        : ActionButton{"Mark resolved", "checkmark.circle", "thread-compose-resolve", Kind::move, ThreadMove::resolved};
    const ActionButton third = placement == Placement::archived
        ? ActionButton{"Unarchive", "tray.and.arrow.up", "thread-compose-unarchive", Kind::move, ThreadMove::dismissed}
        : ActionButton{"Archive", "archivebox", "thread-compose-archive", Kind::archive};
    const ActionButton fourth{"Feedback", "exclamationmark.circle", "thread-compose-feedback", Kind::feedback};
    return {first, second, third, fourth};
}

QString ThreadComposeSheet::statusLine(ThreadDetailViewModel::Placement placement, const std::optional<QString>& note)
{
    const QString label = threadPlacementLabel(placement);
    // A note on any other placement is dropped, even when the model still holds one.
    if (placement == ThreadDetailViewModel::Placement::action && note)
        return label + QStringLiteral(" \u00B7 ") + *note;
    return label;
}

qreal ThreadComposeSheet::tileHeight(qreal rowWidth)
{
    // Four tiles have three gaps between them. At the minimum window width of 460 the page margins
    // leave a row of 428: (428 - 24) / 4 = 101, and 101 / (4/3) = 75.75. A width of 0, before the
    // first layout, gives a negative value and so the floor of 64.
    return std::max(composeMinimumTileHeight, ((rowWidth - 3 * buttonGap) * 0.25) / buttonAspect);
}

std::vector<APIRecommendedAction> ThreadComposeSheet::suggestionList(const ThreadDetailViewModel& viewModel)
{
    std::vector<APIRecommendedAction> list = viewModel.suggestedActions();
    std::vector<APIRecommendedAction> alternatives = viewModel.alternativeActions();
    // The elements are moved out of the local vector, so the model's own list is not disturbed.
    list.insert(list.end(), std::make_move_iterator(alternatives.begin()), std::make_move_iterator(alternatives.end()));
    return list;
}

QWidget* ThreadComposeSheet::makeRoot()
{
    auto* root = new QWidget(stack_);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(composePageMargin, composePageMargin, composePageMargin, composePageMargin);
    column->setSpacing(composePageSpacing);
    column->addWidget(makeHeader());
    column->addWidget(makeButtonRow());
    // Without this callback there is no button and addUpdate_ stays null, which is why setWorking
    // tests it.
    if (actions_.onAddUpdate) {
        addUpdate_ = new ThreadAddUpdateButton([this] { runAddUpdate(); }, content);
        column->addWidget(addUpdate_);
    }

    // The row hands back only its id; startSuggestion turns that into the full action.
    suggestions_ = new MailRows({}, [this](const MailRow& row) { startSuggestion(row.id); }, content);
    suggestions_->setObjectName(QStringLiteral("thread-compose-suggestions"));
    column->addWidget(suggestions_);

    placeholder_ = Labels::plainText(QStringLiteral("thread-compose-no-suggestions"), Fonts::system(15), content);
    placeholder_->setText(QStringLiteral("Nothing suggested for this Thread yet."));
    placeholder_->setWordWrap(true);
    Labels::setTextColor(*placeholder_, Palette::mutedInk());
    auto* placeholderBox = new composeRoundedFill(content);
    auto* placeholderLayout = new QVBoxLayout(placeholderBox);
    placeholderLayout->setContentsMargins(composePageMargin, composePageMargin, composePageMargin, composePageMargin);
    // Adding the label to this layout makes the box its parent. refreshSuggestions depends on
    // that: it hides the label's parent, so that the rounded fill goes together with the text.
    placeholderLayout->addWidget(placeholder_);
    column->addWidget(placeholderBox);

    moveError_ = Labels::plainText(QStringLiteral("thread-compose-move-error"), Fonts::system(13), content);
    moveError_->setWordWrap(true);
    Labels::setTextColor(*moveError_, SystemColors::red().current());
    column->addWidget(moveError_);
    column->addStretch(1);

    auto* scroll = new QScrollArea(root);
    // The scroll area takes ownership of the content, which was created without a parent.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(composePageMargin, 0, composePageMargin, composePageMargin);
    // The bar lies outside the scroll area, so it stays in view however long the suggestions are.
    barRow->addWidget(makeAnotherActionBar(root));
    layout->addLayout(barRow);
    return root;
}

QWidget* ThreadComposeSheet::makeHeader()
{
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    title_ = Labels::plainText(QStringLiteral("thread-compose-title"), Fonts::system(17), header);
    status_ = Labels::plainText(QStringLiteral("thread-compose-status"), Fonts::system(13), header);
    for (QLabel* label : {title_, status_}) {
        label->setWordWrap(true);
        // Caps the label at two lines of its own font; longer text is cut off rather than pushing
        // the buttons down.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2);
        layout->addWidget(label);
    }
    Labels::setTextColor(*title_, Palette::ink());
    Labels::setTextColor(*status_, Palette::mutedInk());
    return header;
}

QWidget* ThreadComposeSheet::makeButtonRow()
{
    buttonRow_ = new QWidget;
    buttonRow_->setObjectName(QStringLiteral("thread-compose-buttons"));
    auto* layout = new QHBoxLayout(buttonRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(buttonGap));
    for (std::size_t slot = 0; slot < tiles_.size(); ++slot) {
        auto* tile = new composeActionTile(buttonRow_);
        // Captures the slot and not an action. The action is looked up at the moment of the click,
        // so it follows the current placement without reconnecting.
        connect(tile, &QAbstractButton::clicked, this, [this, slot] {
            if (viewModel_)
                runWorking(actionButtons(viewModel_->placement())[slot]);
        });
        layout->addWidget(tile, 1);
        tiles_[slot] = tile;
    }
    buttonRow_->installEventFilter(this);
    // Must come after the loop, since it dereferences every entry of tiles_. No width has been
    // measured yet, so the tiles start at the floor height.
    refreshTileHeights();
    return buttonRow_;
}

QAbstractButton* ThreadComposeSheet::makeAnotherActionBar(QWidget* parent)
{
    auto* bar = new composeAnotherActionBar(parent);
    connect(bar, &QAbstractButton::clicked, this, [this] { setShowOtherActions(true); });
    return bar;
}

// Watches the button row because tile height depends on its width, which a plain box layout cannot
// express. New tile heights may resize the row again, but its width is then unchanged, so the
// heights come out the same and it settles. The event is passed on, not consumed.
bool ThreadComposeSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == buttonRow_ && event->type() == QEvent::Resize) {
        buttonRowWidth_ = buttonRow_->width();
        refreshTileHeights();
    }
    return QDialog::eventFilter(watched, event);
}

void ThreadComposeSheet::refreshTileHeights()
{
    // Rounds up to whole pixels, so 75.75 becomes 76.
    const int height = int(std::ceil(tileHeight(buttonRowWidth_)));
    for (QAbstractButton* tile : tiles_)
        tile->setFixedHeight(height);
}

void ThreadComposeSheet::refreshHeader()
{
    // The pointer to the model clears itself when the model is destroyed. The sheet may outlive it
    // and then keeps showing the last values.
    if (!viewModel_)
        return;
    const QString title = viewModel_->shell().title;
    title_->setText(title.isEmpty() ? QStringLiteral("Thread") : title);
    status_->setText(statusLine(viewModel_->placement(), viewModel_->userStatusNote()));
}

void ThreadComposeSheet::refreshButtons()
{
    if (!viewModel_)
        return;
    const auto buttons = actionButtons(viewModel_->placement());
    // The cast holds because makeButtonRow fills tiles_ with composeActionTile objects only. The
    // header names the base class, as the tile type is local to this source.
    for (std::size_t slot = 0; slot < tiles_.size(); ++slot)
        static_cast<composeActionTile*>(tiles_[slot])->setAction(buttons[slot]);
}

void ThreadComposeSheet::refreshSuggestions()
{
    if (!viewModel_)
        return;
    std::vector<MailRow> rows;
    for (const APIRecommendedAction& action : suggestionList(*viewModel_))
        rows.push_back(MailRow{action.id, action.title, true, std::nullopt});
    // Read before the rows are moved away on the next line, after which the vector's contents
    // can't be relied on.
    const bool empty = rows.empty();
    suggestions_->setRows(std::move(rows));
    placeholder_->parentWidget()->setVisible(empty);
}

void ThreadComposeSheet::refreshMoveError()
{
    if (!viewModel_)
        return;
    const std::optional<QString>& error = viewModel_->moveError();
    moveError_->setText(error.value_or(QString()));
    // With no error the label is hidden as well as emptied, so it takes no space in the column.
    moveError_->setVisible(error.has_value());
}

void ThreadComposeSheet::startSuggestion(const QString& id) const
{
    if (!viewModel_ || !actions_.onStartSuggestion)
        return;
    // Searches the model's present list, not the rows on screen: an id that has since gone does
    // nothing, and of duplicates the first wins. The list is a local copy, so the matched action
    // stays valid even if the callback makes the model change.
    const std::vector<APIRecommendedAction> list = suggestionList(*viewModel_);
    const auto match = std::find_if(list.begin(), list.end(), [&id](const auto& action) { return action.id == id; });
    if (match != list.end())
        actions_.onStartSuggestion(*match);
}

void ThreadComposeSheet::runWorking(const ActionButton& button)
{
    if (isWorking_)
        return;
    // Feedback only opens a page, so nothing is awaited. The working state goes on and off within
    // this call, and listeners get both signals.
    if (button.kind == ActionButton::Kind::feedback) {
        setWorking(true);
        setShowFeedback(true);
        setWorking(false);
        return;
    }
    // Stays empty when the screen gave no callback for this kind of button; the click then does
    // nothing and the sheet never enters the working state.
    std::function<QCoro::Task<void>()> act;
    if (button.kind == ActionButton::Kind::archive && actions_.onArchive)
        act = actions_.onArchive;
    else if (button.kind == ActionButton::Kind::move && actions_.onMove)
        act = [onMove = actions_.onMove, move = button.move] { return onMove(move); };
    if (act)
        runWorkingTask(std::move(act));
}

void ThreadComposeSheet::runAddUpdate()
{
    // Shares the working flag with the tiles, so an update and a move cannot overlap.
    if (!isWorking_ && actions_.onAddUpdate)
        runWorkingTask(actions_.onAddUpdate);
}

// The callback is copied into the work, so it runs to its end even when the sheet is closed.
void ThreadComposeSheet::runWorkingTask(std::function<QCoro::Task<void>()> act)
{
    // Set before the task is created: a QCoro task runs at once up to its first suspension, and a
    // click must not get in meanwhile. The last lambda given to detach is what enables the sheet
    // again.
    setWorking(true);
    detach(
        this,
        [act = std::move(act)](Bound bound) -> QCoro::Task<void> {
            QCoro::Task<void> step = act();
            co_await bound(std::move(step));
        },
        QStringLiteral("ThreadComposeSheet"), [this] { setWorking(false); });
}

void ThreadComposeSheet::setWorking(bool working)
{
    // A repeated value returns early, so listeners hear only real changes.
    if (isWorking_ == working)
        return;
    isWorking_ = working;
    // Disabling these two containers disables everything inside them, pushed pages and Back
    // included. The signal comes last, when the flag and the widgets already agree.
    stack_->setEnabled(!working);
    navigationBar_->setEnabled(!working);
    if (addUpdate_)
        addUpdate_->setWorking(working);
    emit isWorkingChanged(working);
}

void ThreadComposeSheet::setShowOtherActions(bool show)
{
    // Calling this with the current value leaves an open page as it is, with whatever was entered
    // there.
    if (showOtherActions_ == show)
        return;
    showOtherActions_ = show;
    showPage();
}

void ThreadComposeSheet::setShowFeedback(bool show)
{
    if (showFeedback_ == show)
        return;
    // The other flag is left alone, so feedback can lie over the other-actions page and return to
    // it.
    showFeedback_ = show;
    showPage();
}

void ThreadComposeSheet::showPage()
{
    // A pushed page starts afresh at every visit, as a new page of a navigation stack does.
    if (!showOtherActions_ && otherActions_) {
        // Deletion waits for the event loop, because the call can come from inside the page
        // itself, as when the feedback view's closing callback runs. Clearing the pointer makes
        // the next visit build a new page.
        otherActions_->deleteLater();
        otherActions_ = nullptr;
    }
    if (!showFeedback_ && feedback_) {
        feedback_->deleteLater();
        feedback_ = nullptr;
    }
    if (showFeedback_ && !feedback_) {
        feedback_ = new ThreadFeedbackView(actions_.onFeedback, [this] { setShowFeedback(false); }, stack_);
        stack_->addWidget(feedback_);
    }
    if (showOtherActions_ && !otherActions_ && viewModel_) {
        // The page gets the suggestions as they stand when it opens; refreshSuggestions does not
        // update it afterwards.
        otherActions_ = new ThreadOtherActionsView(suggestionList(*viewModel_), actions_, stack_);
        stack_->addWidget(otherActions_);
    }
    // Feedback is on top. With both flags set it is shown, while the other-actions page stays
    // alive beneath it.
    QWidget* page = showFeedback_ ? static_cast<QWidget*>(feedback_)
        : showOtherActions_       ? static_cast<QWidget*>(otherActions_)
                                  : root_;
    stack_->setCurrentWidget(page);
    navigationBar_->setVisible(page != root_);
    // A pushed page names itself through its window title, which is shown in the bar.
    navigationTitle_->setText(page == root_ ? QString() : page->windowTitle());
}

// Steps back one page at a time, top first: with both flags set, the first call uncovers other
// actions and the second returns to the root.
void ThreadComposeSheet::goBack()
{
    if (showFeedback_)
        setShowFeedback(false);
    else
        setShowOtherActions(false);
}

} // namespace keldra
