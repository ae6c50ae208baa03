// The calendar link of a saved recording: the link the session chose, or the rejection of an
// automatic link the user removed.

#include "recording/RecordingViewModel.h"

#include "api/catalog/MemoryEndpoints.h"
#include "core/Error.h"
#include "logging/RemoteLog.h"

namespace keldra {

namespace {

// Counts both tries, the first and one repeat; the repeat follows at once, with no wait between
// them.
constexpr int linkAttempts = 2;

} // namespace

// A target wins over a rejected event when both are given, and with neither nothing is sent. The
// caller gets no result: a std::exception from the endpoint ends in the log, so the work that
// follows goes on.
QCoro::Task<void> RecordingViewModel::sendCalendarLink(std::shared_ptr<APIClient> client, QString memoryId,
                                                       std::optional<MemoryCalendarLinkTarget> target,
                                                       bool isAutomatic, std::optional<QString> rejectedEventId)
{
    if (!target && !rejectedEventId)
        co_return;
    const MemoryEndpoints endpoints(*client);
    for (int attempt = 1; attempt <= linkAttempts; ++attempt) {
        QString failure;
        try {
            if (target)
                co_await endpoints.linkCalendarEvent(memoryId, *target, isAutomatic);
            else
                co_await endpoints.rejectCalendarEvent(memoryId, *rejectedEventId);
            // Leaves the loop on the first success, so a link or rejection that went through isn't
            // sent again.
            co_return;
        } catch (const std::exception&) {
            // Read inside the handler, because the current exception is gone once the handler
            // ends.
            failure = describe(std::current_exception());
        }
        if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
            log->logFields(RemoteLog::Level::warning, QStringLiteral("Calendar event not linked"),
                           QStringLiteral("Recording"),
                           {{QStringLiteral("memoryId"), memoryId},
                            {QStringLiteral("attempt"), QString::number(attempt)},
                            {QStringLiteral("error"), failure}});
    }
}

} // namespace keldra
