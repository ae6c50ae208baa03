/*
 * Picks one status line for a draft by precedence: the sent and archived states decide first, and
 * only an active draft goes on to the out-of-date warning, the packet's progress and finally the
 * bare date.
 */
#include "threads/SentDraftStatus.h"

#include "platform/DateFormatter.h"

namespace keldra {

namespace {

QString capitalizedFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

SentDraftStatus sentDraftStatusText(const ActionDraft& draft, Timestamp now, const QLocale& locale)
{
    // Negative for a past change: a draft updated 90 minutes ago gives -5400 seconds.
    const auto offset = std::chrono::duration_cast<std::chrono::seconds>(draft.updatedAt - now);
    const QString date = date_formatter::relativeNamed(offset, locale);
    switch (draft.listState) {
    case DraftListState::sent:
        if (draft.editedInGmail)
            return {QStringLiteral("Sent · edited in Gmail · ") + date, false};
        return {QStringLiteral("Sent ") + date, false};
    case DraftListState::archived:
        return {QStringLiteral("Archived ") + date, false};
    case DraftListState::active:
        break;
    }
    if (draft.mayBeOutOfDate)
        return {QStringLiteral("May be out of date · ") + date, true};
    if (const std::optional<PacketRowSummary>& packet = draft.packetSummary)
        return {packet_state::label(packet->state, packet->done, packet->total) + QStringLiteral(" · ") + date, false};
    // Only here does the date open the line, so only here is it capitalized: "yesterday" becomes
    // "Yesterday".
    return {capitalizedFirst(date), false};
}

} // namespace keldra
