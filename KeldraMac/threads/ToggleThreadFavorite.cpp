/*
 * Changes the star on the model first, then sends the new value and puts the old one back if the
 * write didn't succeed. Exceptions from the request become false, so a thrown error and a refusing
 * reply take the same path.
 */
#include "threads/ToggleThreadFavorite.h"

#include "api/catalog/ThreadEndpoints.h"
#include "core/Detached.h"
#include "threads/ThreadDetailViewModel.h"

#include <exception>

namespace keldra {

namespace {

QCoro::Task<bool> writeFavorite(std::shared_ptr<APIClient> api, QString threadId, bool isFavorite)
{
    const ThreadEndpoints endpoints(*api);
    try {
        const MutationResponse reply = co_await endpoints.setThreadFavorite(threadId, isFavorite);
        co_return reply.success;
    } catch (const std::exception&) {
        co_return false;
    }
}

} // namespace

QCoro::Task<void> toggleThreadFavorite(QPointer<ThreadDetailViewModel> model, std::shared_ptr<APIClient> api)
{
    if (!model)
        co_return;
    ThreadDetailViewModel::Shell shell = model->shell();
    const bool sent = !shell.isFavorite;
    shell.isFavorite = sent;
    model->setShell(shell);
    if (!api)
        co_return;
    // Taken before the wait, to tell afterwards whether another load has begun.
    const int generation = model->loadGeneration();
    const QString threadId = model->threadId();
    const bool written = co_await Bound(model.data())(writeFavorite(std::move(api), threadId, sent));
    if (written || model->loadGeneration() != generation || model->shell().isFavorite != sent)
        co_return;
    // Read again because other fields may have changed during the wait; writing back the earlier
    // copy would undo them.
    shell = model->shell();
    shell.isFavorite = !sent;
    model->setShell(shell);
}

} // namespace keldra
