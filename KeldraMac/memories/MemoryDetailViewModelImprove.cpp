// Note improvement: the backend rewrites a text note exactly as the server holds it; the caller
// applies the result.

#include "memories/MemoryDetailViewModel.h"

#include "core/Detached.h"
#include "recording/NoteSyncing.h"

#include <stdexcept>

namespace keldra {

namespace {

// Improves a text note in two steps: the unsent text is saved first, then the backend is asked to
// rewrite it. The new text is returned to the caller and notes_ is not changed with it here. Every
// other outcome after the start returns nothing and leaves a message, chosen from the backend's
// reason code where there is one.
const QString improveFailedMessage = QStringLiteral("Couldn't improve this note. It is unchanged.");

// A missing service is thrown as an exception, so the caller meets it through the same captured
// failure as a failed request.
QCoro::Task<void> requestImprovement(std::shared_ptr<NoteSyncing> service, QString id, QString text,
                                     ImproveNotesResult& result)
{
    if (!service)
        throw std::runtime_error("No backend to reach");
    auto improving = service->improveNotes(std::move(id), std::move(text));
    result = co_await std::move(improving);
}

} // namespace

QCoro::Task<std::optional<QString>> MemoryDetailViewModel::improveNotes(QString text)
{
    if (!isTextNote() || isImprovingNotes_)
        co_return std::nullopt;
    // Raised before the first await, so a second call made meanwhile returns at the check above.
    // Each exit below has to lower it again.
    setIsImprovingNotes(true);
    setImproveNotesMessage(std::nullopt);

    // The backend improves only the note it holds: what is typed goes out first.
    auto saving = sendUnsentNotes();
    co_await Bound(this)(std::move(saving));
    // Local text that differs from the base was not saved. Text that differs from the argument was
    // edited since the call, and a rewrite of the older text would not fit it.
    if (notes_.local != notes_.base || notes_.local != text) {
        setImproveNotesMessage(improveOutcomeMessage(QStringLiteral("not_saved")));
        setIsImprovingNotes(false);
        co_return std::nullopt;
    }

    ImproveNotesResult result;
    std::exception_ptr failure;
    auto improving = requestImprovement(noteService_, memoryId_, text, result);
    co_await Bound(this)(keepingFailure(std::move(improving), failure));
    if (failure) {
        setImproveNotesMessage(improveFailedMessage);
        setIsImprovingNotes(false);
        co_return std::nullopt;
    }
    // An improvement without text, or with an empty one, is not handed out, so a caller cannot
    // blank the note with it.
    if (result.improved && result.text && !result.text->isEmpty()) {
        setIsImprovingNotes(false);
        co_return *result.text;
    }
    setImproveNotesMessage(improveOutcomeMessage(result.reason));
    setIsImprovingNotes(false);
    co_return std::nullopt;
}

// Codes are matched exactly; a missing or unknown one gets the general failure sentence.
// "not_saved" is also passed in by improveNotes() itself.
QString MemoryDetailViewModel::improveOutcomeMessage(const std::optional<QString>& code)
{
    static const std::vector<std::pair<QString, QString>> sentences{
        {QStringLiteral("empty"), QStringLiteral("Write something first, then improve it.")},
        {QStringLiteral("too_long"), QStringLiteral("This note is too long to improve in one go.")},
        {QStringLiteral("unchanged"), QStringLiteral("Nothing to improve: it already reads cleanly.")},
        {QStringLiteral("changed"),
         QStringLiteral("This note changed somewhere else, so it wasn't improved. Try again.")},
        {QStringLiteral("not_saved"),
         QStringLiteral("Couldn't save this note, so it wasn't improved. Check your connection and try again.")},
    };
    if (code) {
        for (const auto& [known, sentence] : sentences) {
            if (*code == known)
                return sentence;
        }
    }
    return improveFailedMessage;
}

} // namespace keldra
