/*
 * Shows a memory's calendar event as a menu button with an error line beneath it, and carries out
 * link and unlink itself. A menu entry or a pick in the picker starts link() or unlink() as a
 * detached task; both go through change(), which waits for the client and then stores either the
 * outcome in override_ or a failure message. Label, menu and picker all read the event through
 * resolvedEvent(), so they agree on which one counts. Changes of state end in refresh(), which
 * redraws the button and the error line from the fields.
 */
#include "memories/views/MemoryCalendarEventRow.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "memories/MemoryCalendarEventTime.h"
#include "memories/MemoryCalendarLinking.h"
#include "memories/views/MemoryCalendarEventMenuButton.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "ui/Appearance.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/Palette.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QUrl>
#include <QVBoxLayout>

namespace keldra {

namespace {

const QString rowLinkFailure = QStringLiteral("Couldn't link that event. Try again.");
const QString rowUnlinkFailure = QStringLiteral("Couldn't unlink. Try again.");

QString rowSuggestionTitle(const MemoryCalendarSuggestion& suggestion)
{
    // A suggestion with no title reads "Link to event?" in the label; a title that is present but
    // empty is used as it stands.
    return suggestion.title.value_or(QStringLiteral("event"));
}

} // namespace

// clock_ is a reference, so a clock passed in has to outlive the row; with none given the system
// clock is used. refresh() has to come last, as it writes to button_ and error_.
MemoryCalendarEventRow::MemoryCalendarEventRow(QString memoryId, std::optional<Timestamp> recordedAt,
                                               std::optional<MemoryCalendarEventInfo> event,
                                               std::vector<MemoryCalendarSuggestion> suggestions,
                                               std::shared_ptr<MemoryCalendarLinking> client, QWidget* parent,
                                               const Clock* clock)
    : QWidget(parent)
    , memoryId_(std::move(memoryId))
    , recordedAt_(recordedAt)
    , event_(std::move(event))
    , suggestions_(std::move(suggestions))
    , client_(std::move(client))
    , clock_(clock ? *clock : Clock::system())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The button gets a callback rather than a finished menu, so the entries can be built from the
    // row's state at the time of the call.
    button_ = new MemoryCalendarEventMenuButton(QStringLiteral("memory-calendar-event"),
                                                [this](QMenu& menu) { fillMenu(menu); }, this);
    layout->addWidget(button_, 0, Qt::AlignLeft);
    error_ = Labels::plainText(QStringLiteral("memory-calendar-event-error"), Fonts::system(11), this);
    error_->hide();
    layout->addWidget(error_, 0, Qt::AlignLeft);
    // The row is the receiver, so Qt drops this connection when the row is destroyed. The error's
    // colour is set by hand in refresh() and would otherwise stay that of the old appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, &MemoryCalendarEventRow::refresh);
    refresh();
}

MemoryCalendarEventRow::~MemoryCalendarEventRow() = default;

void MemoryCalendarEventRow::setLink(std::optional<MemoryCalendarEventInfo> event,
                                     std::vector<MemoryCalendarSuggestion> suggestions)
{
    // errorMessage_ is left alone: a failure stays on show until the next link or unlink is tried.
    event_ = std::move(event);
    suggestions_ = std::move(suggestions);
    refresh();
}

std::optional<MemoryCalendarEventInfo> MemoryCalendarEventRow::resolvedEvent() const
{
    // The two layers of optional differ: an empty outer one means nothing was changed here and
    // event_ counts, while a set outer one with nothing inside means unlinked here, which gives no
    // event even though event_ may still hold one.
    return override_ ? *override_ : event_;
}

QString MemoryCalendarEventRow::labelText() const
{
    const std::optional<MemoryCalendarEventInfo> event = resolvedEvent();
    if (!event) {
        if (suggestions_.empty())
            return tr("Link event");
        return QStringLiteral("Link to ") + rowSuggestionTitle(suggestions_.front()) + QLatin1Char('?');
    }
    QStringList parts{event->title.value_or(QStringLiteral("Calendar event")),
                      eventTimeRange(event->scheduledStart, event->scheduledEnd, clock_.now())};
    // An empty string equals QString() in Qt, so an empty time range leaves no dangling separator:
    // "Standup" with no range gives "Standup", not "Standup · ".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00b7 "));
}

void MemoryCalendarEventRow::fillMenu(QMenu& menu)
{
    const std::optional<MemoryCalendarEventInfo> event = resolvedEvent();
    if (!event) {
        if (!suggestions_.empty()) {
            // The target made from this copy travels inside the action, so the entry links the
            // suggestion it names even if setLink() replaces suggestions_ in the meantime.
            const MemoryCalendarSuggestion first = suggestions_.front();
            QAction* action = MacMenuItemLabel{QStringLiteral("Link to ") + rowSuggestionTitle(first),
                                               QStringLiteral("link")}.addTo(menu);
            connect(action, &QAction::triggered, this, [this, target = MemoryCalendarLinkTarget::make(first)] {
                detach(this, [this, target](Bound) { return link(target); }, QStringLiteral("MemoryCalendarEventRow"));
            });
        }
        connect(MacMenuItemLabel{tr("Choose an event…"), QStringLiteral("calendar")}.addTo(menu), &QAction::triggered,
                this, &MemoryCalendarEventRow::showPicker);
        return;
    }
    // Only a web address of the event is offered; anything else from the calendar stays closed.
    const QUrl address = event->url ? QUrl(*event->url, QUrl::StrictMode) : QUrl();
    // An absent url gives an empty QUrl, and StrictMode makes malformed text an invalid one
    // instead of repairing it; isOpenable() then decides whether the entry appears.
    if (ExternalLinks::isOpenable(address))
        connect(MacMenuItemLabel{tr("Open in Google Calendar"), QStringLiteral("calendar")}.addTo(menu),
                &QAction::triggered, this, [address] { ExternalLinks::open(address); });
    connect(MacMenuItemLabel{tr("Change event…"), QStringLiteral("arrow.triangle.2.circlepath")}.addTo(menu),
            &QAction::triggered, this, &MemoryCalendarEventRow::showPicker);
    connect(MacMenuItemLabel{tr("Unlink"), QStringLiteral("xmark"), true}.addTo(menu), &QAction::triggered, this, [this] {
        detach(this, [this](Bound) { return unlink(); }, QStringLiteral("MemoryCalendarEventRow"));
    });
}

QCoro::Task<void> MemoryCalendarEventRow::link(MemoryCalendarLinkTarget target)
{
    // The client's task returns no value, so the event to show after success is built from the
    // target itself.
    return change(
        [memoryId = memoryId_, target](MemoryCalendarLinking& client) {
            return client.linkCalendarEvent(memoryId, target);
        },
        rowLinkFailure, MemoryCalendarEventInfo::make(target));
}

QCoro::Task<void> MemoryCalendarEventRow::unlink()
{
    return change([memoryId = memoryId_](MemoryCalendarLinking& client) { return client.unlinkCalendarEvent(memoryId); },
                  rowUnlinkFailure, std::nullopt);
}

QCoro::Task<void> MemoryCalendarEventRow::change(std::function<QCoro::Task<void>(MemoryCalendarLinking&)> call,
                                                 QString failureMessage,
                                                 std::optional<MemoryCalendarEventInfo> outcome)
{
    if (!client_)
        co_return;
    // Cleared before the request, so an old failure is not on show while a new attempt runs.
    setErrorMessage(std::nullopt);
    const Bound bound(this);
    // The call gets only a reference to the client; this copy in the coroutine's frame keeps the
    // client alive while the coroutine is suspended.
    const std::shared_ptr<MemoryCalendarLinking> client = client_;
    std::exception_ptr failure;
    auto changing = call(*client);
    co_await bound(keepingFailure(std::move(changing), failure));
    // On failure override_ stays as it was, so the label goes on showing the event from before the
    // attempt.
    if (failure) {
        setErrorMessage(failureMessage);
        co_return;
    }
    // emplace() sets the outer optional even when outcome is empty, which is how an unlink is
    // recorded as "no event" rather than as "nothing changed here".
    override_.emplace(std::move(outcome));
    refresh();
}

void MemoryCalendarEventRow::showPicker()
{
    // One picker at a time. picker_ turns null by itself once the closed picker has been deleted.
    if (picker_)
        return;
    const std::optional<MemoryCalendarEventInfo> event = resolvedEvent();
    auto* picker = new MemoryCalendarEventPicker(
        recordedAt_.value_or(clock_.now()), suggestions_,
        event ? std::optional(event->eventId) : std::nullopt, client_,
        [this](const MemoryCalendarLinkTarget& target) {
            // The sheet closes first; the task then takes its own copy of the target, because it
            // runs on after this callback's reference is gone.
            closePicker();
            detach(this, [this, target](Bound) { return link(target); }, QStringLiteral("MemoryCalendarEventRow"));
        },
        [this] { closePicker(); }, this, &clock_);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowModality(Qt::WindowModal);
    picker_ = picker;
    picker->open();
}

void MemoryCalendarEventRow::closePicker()
{
    if (picker_)
        picker_->close();
}

void MemoryCalendarEventRow::setErrorMessage(std::optional<QString> message)
{
    errorMessage_ = std::move(message);
    refresh();
}

void MemoryCalendarEventRow::refresh()
{
    const std::optional<MemoryCalendarEventInfo> event = resolvedEvent();
    button_->setFace(labelText(), event.has_value(), event && event->source == u"auto");
    error_->setText(errorMessage_.value_or(QString()));
    error_->setVisible(errorMessage_.has_value());
    Labels::setTextColor(*error_, Palette::red());
}

} // namespace keldra
