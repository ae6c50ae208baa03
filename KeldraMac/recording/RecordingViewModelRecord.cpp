// The recording's optimistic row, the capture selection it follows, and the calendar match made
// when a recording starts.

#include "recording/RecordingViewModel.h"

#include "api/APIClient.h"
#include "api/catalog/CalendarEndpoints.h"
#include "app/ContextPackDefinition.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "recording/CaptureSuggestion.h"
#include "recording/TranscriptSegments.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <QPointer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

constexpr std::chrono::seconds lookBehind{10800};
// With the look-behind of three hours and this ten-minute look-ahead, a recording started at 14:00
// asks for the events from 11:00 to 14:10.
constexpr std::chrono::seconds lookAhead{600};

void bindOptional(SQLite::Statement& statement, int index, const std::optional<QString>& text)
{
    // Binding an index without a value stores SQL NULL, which keeps "no inputs" distinct from an
    // empty string.
    if (text)
        statement.bind(index, text->toStdString());
    else
        statement.bind(index);
}

} // namespace

QCoro::Task<void> RecordingViewModel::insertOptimisticRecord()
{
    if (!memoryId_ || !database_)
        co_return;
    // The values are copied out before the write is awaited, so the row holds the selection as it
    // stood at the call, whatever changes while the write is queued.
    const QString id = *memoryId_;
    // One reading of the clock serves date, createdAt and updatedAt, so the three are equal in a
    // new row.
    const QString now = databaseTimestampText(clock_.now());
    const QString captureType = selection_.captureType;
    const std::optional<QString> inputs = selection_.captureInputsJSON();
    try {
        auto insert = [=](SQLite::Database& db) {
            SQLite::Statement statement(
                db, "INSERT INTO transcript (id, date, status, processingStatus, captureType, captureInputs, "
                    "createdAt, updatedAt, fileExists, isDeleted, isFavorite) "
                    "VALUES (?, ?, 'recording', 'recording', ?, ?, ?, ?, 0, 0, 0)");
            statement.bind(1, id.toStdString());
            statement.bind(2, now.toStdString());
            statement.bind(3, captureType.toStdString());
            bindOptional(statement, 4, inputs);
            statement.bind(5, now.toStdString());
            statement.bind(6, now.toStdString());
            statement.exec();
        };
        co_await database_->dbQueue()->writeAsync(std::move(insert));
    } catch (const std::exception&) {
        // A failed insert is only logged and does not reach the caller, so the lack of a local row
        // does not stop the recording.
        logRecordingWarning(QStringLiteral("Failed to create optimistic record: ") + describe(std::current_exception()));
    }
}

void RecordingViewModel::persistSelection()
{
    if (!memoryId_ || !database_)
        return;
    const QString id = *memoryId_;
    const QString captureType = selection_.captureType;
    const std::optional<QString> inputs = selection_.captureInputsJSON();
    // The task captures the database pointer and copies of the values, not the view model, so the
    // write does not depend on the screen staying open. Callers do not wait for it and get no
    // result.
    detach(
        [database = database_, id, captureType, inputs]() -> QCoro::Task<void> {
            try {
                // Capturing by reference holds only because the write is awaited in this same
                // coroutine, which keeps the referenced values alive until it ends.
                auto update = [&](SQLite::Database& db) {
                    SQLite::Statement statement(db, "UPDATE transcript SET captureType = ?, captureInputs = ? WHERE id = ?");
                    statement.bind(1, captureType.toStdString());
                    bindOptional(statement, 2, inputs);
                    statement.bind(3, id.toStdString());
                    statement.exec();
                };
                co_await database->dbQueue()->writeAsync(std::move(update));
            } catch (const std::exception&) {
                logRecordingWarning(QStringLiteral("Type not saved on device: ") + describe(std::current_exception()));
            }
        },
        QStringLiteral("RecordingViewModel"));
}

void RecordingViewModel::applySuggestedSelection(const QString& type, std::map<QString, CaptureInputValue> inputs)
{
    // Once the user has picked a type, a suggestion must not overwrite it; fillPersonInputs takes
    // over from there.
    if (selectionChosenByUser_)
        return;
    CaptureSelection suggested;
    suggested.captureType = type;
    suggested.captureInputs = std::move(inputs);
    // An equal suggestion stops here, which spares a database write when the calendar match brings
    // nothing new.
    if (suggested == selection_)
        return;
    setSelection(std::move(suggested));
    persistSelection();
}

void RecordingViewModel::fillPersonInputs(const std::optional<CalendarWindowEvent>& event)
{
    // The counterpart of applySuggestedSelection: it keeps the type the user chose and only adds
    // the person the calendar event names.
    if (!selectionChosenByUser_)
        return;
    const std::vector<CapturePerson> people = capturePeople(event);
    // With two or more people there is no telling which one an input means, so nothing is filled
    // unless there is exactly one.
    if (people.size() != 1)
        return;
    const ContextPackDefinition* pack = ContextPackDefinition::byId(selection_.captureType);
    if (!pack)
        return;
    CaptureSelection filled = selection_;
    for (const ContextPackInput& input : pack->inputs) {
        // Only keys without an entry are filled, so what the user entered stays. If the type has
        // two person inputs and one is set, only the other gets the person; if neither is set,
        // both get the same one.
        if (input.kind == ContextPackInputKind::person && !filled.captureInputs.contains(input.key))
            filled.captureInputs.emplace(input.key, CaptureInputValue::person(people.front()));
    }
    if (filled == selection_)
        return;
    setSelection(std::move(filled));
    persistSelection();
}

void RecordingViewModel::beginCalendarMatch()
{
    // Read once and carried through, so the window asked for and the later choice of current
    // events rest on the same instant, however long the reply takes.
    const Timestamp now = clock_.now();
    setIsFindingCalendarEvent(true);
    detach(
        this,
        [this, now, client = apiClient_](Bound bound) -> QCoro::Task<void> {
            // Left without a value when the fetch fails. An empty list is a real answer and is
            // still applied, which can clear the calendar event, while a failure changes none of
            // the calendar values.
            std::optional<std::vector<CalendarWindowEvent>> events;
            co_await bound(fetchCalendarWindow(client, now - lookBehind, now + lookAhead, events));
            // Reached after a failed fetch too, because fetchCalendarWindow catches the error
            // itself; otherwise the searching state would stay on.
            setIsFindingCalendarEvent(false);
            if (events)
                applyCalendarMatch(std::move(*events), now);
        },
        QStringLiteral("RecordingViewModel"));
}

QCoro::Task<void> RecordingViewModel::fetchCalendarWindow(std::shared_ptr<APIClient> client, Timestamp from,
                                                          Timestamp to,
                                                          std::optional<std::vector<CalendarWindowEvent>>& events)
{
    try {
        // The client comes in as a shared pointer by value, so the coroutine keeps it alive while
        // the endpoint still refers to it across the await.
        const CalendarEndpoints endpoints(*client);
        events = co_await endpoints.calendarEvents(from, to);
    } catch (const std::exception&) {
        // No answer: the match leaves the calendar values as they were.
    }
}

void RecordingViewModel::applyCalendarMatch(std::vector<CalendarWindowEvent> events, Timestamp now)
{
    // Stored first because the lines below read calendarWindowEvents_, and linkCalendarEvent later
    // looks up the user's pick in the same list.
    setCalendarWindowEvents(std::move(events));
    setCalendarEvent(currentCalendarEvent(calendarWindowEvents_, now));
    const CaptureSelection suggested = suggestedCaptureSelection(calendarEvent_);
    applySuggestedSelection(suggested.captureType, suggested.captureInputs);
    fillPersonInputs(calendarEvent_);
    // Removing the event sets this flag as well as linking one, so the match neither replaces the
    // user's link nor brings back one they took away.
    if (calendarLinkChosenByUser_)
        return;
    const std::vector<CalendarWindowEvent> candidates = currentCalendarEvents(calendarWindowEvents_, now);
    // Two overlapping meetings give two candidates, and then no link is made: an automatic link
    // needs a single one.
    if (candidates.size() != 1)
        return;
    if (std::optional<MemoryCalendarLinkTarget> target = MemoryCalendarLinkTarget::make(candidates.front())) {
        setCalendarLinkTarget(std::move(target));
        setCalendarLinkIsAutomatic(true);
    }
}

} // namespace keldra
