// The memory's potential actions.

#include "memories/MemoryDetailViewModel.h"

#include "actions/PotentialActionsModel.h"
#include "api/catalog/MemoryEndpoints.h"
#include "core/Detached.h"

#include <QPointer>

namespace keldra {

namespace {

// Fetches a memory's potential actions from the backend and hands them to a shared
// PotentialActionsModel, which shows the summary's own action items until then. Both reload entry
// points, one awaited and one detached, end in reloadActionsInto(), which stores a list only if
// the read succeeded. The shared pointers are passed by value, so client and model stay alive
// while a read is pending.
QCoro::Task<void> readPotentialActions(std::shared_ptr<APIClient> client, QString memoryId,
                                       std::optional<APIPotentialActions>& read)
{
    const MemoryEndpoints endpoints(*client);
    auto reading = endpoints.potentialActions(std::move(memoryId));
    read = co_await std::move(reading);
}

// A read that ends after the memory's model is gone stores nothing: the bound await ends the work.
QCoro::Task<void> reloadActionsInto(Bound bound, std::shared_ptr<PotentialActionsModel> actions,
                                    std::shared_ptr<APIClient> client, QString memoryId)
{
    if (!actions || !client)
        co_return;
    std::optional<APIPotentialActions> read;
    std::exception_ptr failure;
    auto reading = readPotentialActions(std::move(client), std::move(memoryId), read);
    co_await bound(keepingFailure(std::move(reading), failure));
    // After a failed read setLoaded() is not called, so whatever the model held before stays.
    if (!failure && read)
        actions->setLoaded(std::move(read));
}

} // namespace

std::shared_ptr<PotentialActionsModel> MemoryDetailViewModel::makePotentialActions()
{
    auto actions = std::make_shared<PotentialActionsModel>(memoryId_);
    // Until the backend's list arrives, the summary's own action items stand in for it.
    actions->setFallbackItems([model = QPointer<MemoryDetailViewModel>(this)] {
        // The actions model is shared and can outlive this one; the QPointer then reads null and
        // the fallback is an empty list.
        if (!model || !model->detail_)
            return std::vector<QString>{};
        return model->detail_->summary.actionItems.value_or(std::vector<QString>{});
    });
    return actions;
}

QCoro::Task<void> MemoryDetailViewModel::reloadPotentialActions()
{
    auto reloading = reloadActionsInto(Bound(this), potentialActions_, apiClient_, memoryId_);
    co_await std::move(reloading);
}

void MemoryDetailViewModel::startPotentialActionsReload()
{
    // The lambda is no coroutine itself: reloadActionsInto() takes its arguments by value into its
    // own frame, so the task does not depend on these captures.
    detach(this, [actions = potentialActions_, client = apiClient_, id = memoryId_](Bound bound) {
        return reloadActionsInto(std::move(bound), actions, client, id);
    }, QStringLiteral("MemoryDetailViewModel"));
}

} // namespace keldra
