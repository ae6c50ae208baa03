/*
 * Supplies the texts, transcript and meeting link of a Thread's title row, and carries out a
 * rename. The row helpers are static and work from their arguments alone. A rename goes to the
 * backend first; the model's header and then the tab change only after it reports success.
 */
#include "threads/ThreadTitleRowState.h"

#include "api/catalog/ThreadEndpoints.h"
#include "app/AppState.h"
#include "core/Detached.h"
#include "ui/ExternalLinks.h"

#include <QUrl>

#include <exception>

namespace keldra {

namespace {

// Folds a refusal and a thrown standard exception into the same false. The parameters are taken by
// value so that they live in the coroutine's frame while the request is pending.
QCoro::Task<bool> writeTitle(std::shared_ptr<APIClient> api, QString threadId, QString title)
{
    const ThreadEndpoints endpoints(*api);
    try {
        const MutationResponse reply = co_await endpoints.updateThread(threadId, title);
        co_return reply.success;
    } catch (const std::exception&) {
        co_return false;
    }
}

} // namespace

QString ThreadTitleRowState::placementChipText(ThreadDetailViewModel::Placement placement)
{
    using Placement = ThreadDetailViewModel::Placement;
    switch (placement) {
    case Placement::action:
        return QStringLiteral("Action owed");
    case Placement::other:
        return QStringLiteral("Unclear");
    case Placement::resolved:
        return QStringLiteral("Resolved");
    case Placement::archived:
        return QStringLiteral("Archived");
    }
    return {};
}

std::optional<QString> ThreadTitleRowState::memoryCountText(qint64 count)
{
    if (count < 1)
        return std::nullopt;
    return count == 1 ? QStringLiteral("1 memory") : QStringLiteral("%1 memories").arg(count);
}

std::optional<QString> ThreadTitleRowState::transcriptMemoryId(const APIThreadNode& node)
{
    const APIFileMetadata* file = node.metadata.transcript();
    return file ? file->baseName() : std::nullopt;
}

std::optional<ThreadTitleRowState::Transcript> ThreadTitleRowState::transcript(const std::vector<APIThreadNode>& nodes)
{
    for (const APIThreadNode& node : nodes) {
        // The type string picks the node, but its metadata supplies the memory, so a node typed
        // transcript with other metadata ends the search with nothing.
        if (node.type != u"transcript")
            continue;
        if (auto memoryId = transcriptMemoryId(node))
            return Transcript{node, *memoryId};
        return std::nullopt;
    }
    return std::nullopt;
}

bool ThreadTitleRowState::openNextMeeting(const ThreadNextMeeting& meeting)
{
    // A missing address gives false before any link is opened. StrictMode makes a malformed
    // address an invalid QUrl instead of letting Qt repair it.
    return meeting.url && ExternalLinks::open(QUrl(*meeting.url, QUrl::StrictMode));
}

QCoro::Task<bool> renameThread(QPointer<ThreadDetailViewModel> model, std::shared_ptr<APIClient> api, AppState& state,
                               QString tabId, QString title)
{
    if (!model || !api)
        co_return false;
    const QString threadId = model->threadId();
    if (!co_await Bound(model.data())(writeTitle(std::move(api), threadId, title)))
        co_return false;
    // The shell is read after the wait and changed as a copy, so its other fields keep the values
    // they have by then.
    ThreadDetailViewModel::Shell shell = model->shell();
    shell.title = title;
    model->setShell(std::move(shell));
    state.updateTab(tabId, MacSection::read, threadId, threadId, title, std::nullopt);
    co_return true;
}

} // namespace keldra
