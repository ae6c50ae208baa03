/*
 * Builds a scrolling page with a free-text box above one list that mixes suggestions and catalogue
 * capabilities. Showing the page triggers the catalogue load; until that ends, the list holds
 * suggestions only and the spinner stays visible. A pressed row comes back with its prefixed id,
 * which is looked up again in the stored vectors to find the item for the callback. Typed actions
 * and capabilities go through start(), which disables the page until the task ends, while a
 * suggestion is handed to its callback directly.
 */
#include "threads/views/ThreadOtherActionsView.h"

#include "core/Detached.h"
#include "threads/views/MailPressStyle.h"
#include "threads/views/MailRows.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace keldra {

namespace {

constexpr int otherPageMargin = 16;
constexpr qreal otherCornerRadius = 16;
constexpr int otherFieldMaximumLines = 5;
constexpr int otherFieldMinimumHeight = 30;
constexpr int otherStartSymbolSize = 30;

const QColor otherIdleStartGrey(196, 196, 199);

// The round "Start" arrow: ink when there is something to start, grey otherwise.
class otherStartButton : public QAbstractButton {
public:
    explicit otherStartButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("thread-compose-custom-start"));
        setAccessibleName(QStringLiteral("Start"));
        setFixedSize(otherStartSymbolSize, otherStartSymbolSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Grey only while there is nothing to start, not while the whole page waits for a start:
        // the page disabling its children leaves this flag alone.
        const QColor tint = testAttribute(Qt::WA_ForceDisabled) ? otherIdleStartGrey : Palette::ink();
        painter.drawPixmap(0, 0, Symbols::pixmap(QStringLiteral("arrow.up.circle.fill"), otherStartSymbolSize, tint,
                                                 devicePixelRatioF()));
    }
};

} // namespace

// Both arguments are kept for the life of the page: refreshRows() rebuilds the list from the
// suggestions, and tap() searches them again for the pressed row.
ThreadOtherActionsView::ThreadOtherActionsView(std::vector<APIRecommendedAction> suggestions,
                                               ThreadComposeActions actions, QWidget* parent)
    : QWidget(parent), suggestions_(std::move(suggestions)), actions_(std::move(actions))
{
    setWindowTitle(QStringLiteral("Take another action"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(otherPageMargin, otherPageMargin, otherPageMargin, otherPageMargin);
    column->setSpacing(16);
    // The box is made without a parent. Adding it to the column gives it to content, which in turn
    // belongs to the scroll area after setWidget() below.
    column->addWidget(makeCustomBox());
    list_ = new MailRows({}, [this](const MailRow& row) { tap(row); }, content);
    list_->setObjectName(QStringLiteral("thread-compose-other-rows"));
    column->addWidget(list_);
    progress_ = new ProgressSpinner(Palette::mutedInk(), content, 20);
    progress_->setObjectName(QStringLiteral("thread-compose-catalog-progress"));
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    // Makes content follow the width of the viewport, which matters because the horizontal scroll
    // bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Comes last because it uses list_ and progress_. The catalogue is still unset here, so the
    // suggestions and the spinner are ready before the first show.
    refreshRows();
}

std::optional<QString> ThreadOtherActionsView::availabilityDetail(const QString& availability)
{
    if (availability == QLatin1String("ready"))
        return std::nullopt;
    if (availability == QLatin1String("needs_connection"))
        return QStringLiteral("Needs a connected account");
    if (availability == QLatin1String("needs_permission"))
        return QStringLiteral("Needs more permission on a connected account");
    if (availability == QLatin1String("needs_account_choice"))
        return QStringLiteral("Choose an account when you open it");
    // Any value not matched above ends here, so a state this page does not know appears as
    // unavailable instead of as ready to run.
    return QStringLiteral("Not available yet");
}

// Suggestions come first in their given order, then the catalogue in its own. With one suggestion
// of id 7 for capability "a" and a catalogue of "a" and "b", the result is "s:7" and "c:b". Only
// the catalogue side is filtered: two suggestions for the same capability both keep their rows.
std::vector<MailRow> ThreadOtherActionsView::rows(const std::vector<APIRecommendedAction>& suggestions,
                                                  const std::optional<std::vector<APICapability>>& catalog)
{
    std::set<QString> offered;
    std::vector<MailRow> rows;
    for (const APIRecommendedAction& suggestion : suggestions) {
        // A suggestion without a capability id still gets its row but hides nothing from the
        // catalogue.
        if (suggestion.capabilityId)
            offered.insert(*suggestion.capabilityId);
        rows.push_back(MailRow{suggestionPrefix + suggestion.id, suggestion.title, true, std::nullopt});
    }
    for (const APICapability& capability : catalog.value_or(std::vector<APICapability>{})) {
        if (offered.count(capability.id))
            continue;
        const std::optional<QString> detail = availabilityDetail(capability.availability);
        // "ready" gives true and no detail; "needs_connection" gives false and "Needs a connected
        // account". Deriving the flag from the detail keeps the two from disagreeing.
        rows.push_back(MailRow{capabilityPrefix + capability.id, capability.label, !detail, detail});
    }
    return rows;
}

QWidget* ThreadOtherActionsView::makeCustomBox()
{
    auto* box = new RoundedFill(otherCornerRadius, [] { return mailFill().current(); });
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(otherPageMargin, 10, 10, 10);
    layout->setSpacing(8);
    field_ = new QPlainTextEdit(box);
    field_->setObjectName(QStringLiteral("thread-compose-custom-field"));
    field_->setPlaceholderText(QStringLiteral("What do you want to do?"));
    field_->setFont(Fonts::system(17));
    PaletteWidgets::followTextColour(*field_, Palette::ink);
    field_->setFrameShape(QFrame::NoFrame);
    field_->viewport()->setAutoFillBackground(false);
    // Tab moves the focus onwards instead of typing a tab character into the text.
    field_->setTabChangesFocus(true);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Key presses go to the edit itself rather than its viewport, so this is where the filter has
    // to sit to see Return first.
    field_->installEventFilter(this);
    connect(field_, &QPlainTextEdit::textChanged, this, &ThreadOtherActionsView::customTextChanged);
    startButton_ = new otherStartButton(box);
    connect(startButton_, &QAbstractButton::clicked, this, &ThreadOtherActionsView::startCustom);
    // Both items are aligned to the bottom, so the arrow stays beside the last line as the field
    // grows upwards.
    layout->addWidget(field_, 1, Qt::AlignBottom);
    layout->addWidget(startButton_, 0, Qt::AlignBottom);
    // An empty field has sent no textChanged yet, so this call sets the first state: button
    // disabled, field one line high. It needs field_ and startButton_ to exist.
    customTextChanged();
    return box;
}

void ThreadOtherActionsView::customTextChanged()
{
    // Uses the same trimming as startCustom(), so text made only of spaces or line breaks leaves
    // the arrow disabled.
    startButton_->setEnabled(!field_->toPlainText().trimmed().isEmpty());
    // The field grows from one line to five, then scrolls.
    const int lines = std::clamp(field_->document()->lineCount(), 1, otherFieldMaximumLines);
    const int margins = int(field_->document()->documentMargin() * 2);
    // With a line spacing of 21 and a document margin of 4, one line needs 29 and is raised to the
    // minimum of 30, while seven lines are clamped to five and give 113.
    field_->setFixedHeight(std::max(otherFieldMinimumHeight, lines * field_->fontMetrics().lineSpacing() + margins));
}

bool ThreadOtherActionsView::eventFilter(QObject* watched, QEvent* event)
{
    // Return sends; Shift+Return breaks the line.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            // The event is swallowed even when startCustom() declines, so Return on a blank field
            // does not insert a line break either.
            startCustom();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ThreadOtherActionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Waits for the event loop so that the focus is set after the show has been handled. With
    // field_ as the context object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
    loadCatalog();
}

// Called on every show, but the guard lets one load run at a time and none after catalog_ is set.
// A load that fails never sets catalog_, so once the flag is cleared a later show can try again.
void ThreadOtherActionsView::loadCatalog()
{
    if (catalog_ || isLoadingCatalog_)
        return;
    // Without a loader the catalogue becomes empty rather than unset, which hides the spinner and
    // leaves the suggestions alone in the list.
    if (!actions_.loadCatalog) {
        catalog_.emplace();
        refreshRows();
        return;
    }
    isLoadingCatalog_ = true;
    detach(
        this,
        [this, load = actions_.loadCatalog](Bound bound) -> QCoro::Task<void> {
            // The result lands in a shared vector, not in a member, so the inner task can write it
            // without touching the page.
            auto catalog = std::make_shared<std::vector<APICapability>>();
            // The loader and the vector are passed as parameters because a coroutine copies those
            // into its frame. Captures would live in the lambda object, which is gone at the end
            // of this statement while the task is still pending.
            QCoro::Task<void> step = [](auto load, auto catalog) -> QCoro::Task<void> {
                *catalog = co_await load();
            }(load, catalog);
            co_await bound(std::move(step));
            catalog_ = std::move(*catalog);
            refreshRows();
        },
        QStringLiteral("ThreadOtherActionsView"), [this] { isLoadingCatalog_ = false; });
}

void ThreadOtherActionsView::refreshRows()
{
    list_->setRows(rows(suggestions_, catalog_));
    // Depends on whether a catalogue exists, not on its size, so an empty one also ends the
    // spinner.
    progress_->setVisible(!catalog_);
}

// Row presses are not checked against isStarting_ here; the disabled page is what holds them back
// during a start.
void ThreadOtherActionsView::tap(const MailRow& row)
{
    if (row.id.startsWith(suggestionPrefix)) {
        // Compares the whole prefixed id, so "s:7" finds the suggestion with id "7". If ids
        // repeat, the first match wins.
        const auto match = std::find_if(suggestions_.begin(), suggestions_.end(), [&row](const auto& suggestion) {
            return suggestionPrefix + suggestion.id == row.id;
        });
        if (match != suggestions_.end() && actions_.onStartSuggestion)
            actions_.onStartSuggestion(*match);
        return;
    }
    if (!row.id.startsWith(capabilityPrefix) || !catalog_ || !actions_.onStartCapability)
        return;
    const auto match = std::find_if(catalog_->begin(), catalog_->end(), [&row](const auto& capability) {
        return capabilityPrefix + capability.id == row.id;
    });
    // The capability is copied into the closure, so the task does not depend on catalog_ or on the
    // row that was pressed.
    if (match != catalog_->end())
        start([onStart = actions_.onStartCapability, capability = *match] { return onStart(capability); });
}

// Reached from the arrow and from the Return key. The key does not pass through the button, so the
// checks for blank text and a running start are made here as well.
void ThreadOtherActionsView::startCustom()
{
    const QString text = field_->toPlainText().trimmed();
    if (text.isEmpty() || isStarting_ || !actions_.onStartCustom)
        return;
    field_->clearFocus();
    // Holds its own copy of the trimmed text. The field is not emptied, so the words are still
    // there when the page is enabled again.
    start([onStart = actions_.onStartCustom, text] { return onStart(text); });
}

void ThreadOtherActionsView::start(std::function<QCoro::Task<void>()> act)
{
    // Set before detach(), so the page is already disabled however early the task begins.
    setStarting(true);
    // The start runs to its end even when the sheet closes meanwhile; only the flag needs the page.
    detach(
        this,
        [act = std::move(act)](Bound bound) -> QCoro::Task<void> {
            QCoro::Task<void> step = act();
            co_await bound(std::move(step));
        },
        QStringLiteral("ThreadOtherActionsView"), [this] { setStarting(false); });
}

// Enabling the page again leaves a child alone that was disabled by its own call, so the arrow
// beside a blank field stays disabled.
void ThreadOtherActionsView::setStarting(bool starting)
{
    isStarting_ = starting;
    setEnabled(!starting);
}

} // namespace keldra
