// New items made on the backend and shown in a tab: a task typed into the launcher, a blank or
// typed document, and a notebook.

#include "app/NewItems.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "core/Detached.h"
#include "services/AssetsService.h"
#include "services/TasksService.h"

#include <QPointer>

namespace keldra {

namespace {

CreateAssetRequest notebookRequest()
{
    return {QStringLiteral("New notebook"), QString(), QStringLiteral("scientific"), QStringLiteral("scientific")};
}

// A typed document is titled with the kind's display name, which is its raw value capitalised.
CreateAssetRequest documentRequest(std::optional<TaskActionType> kind)
{
    // Without a kind, the last field stays empty. For email the result is "New Email" with asset
    // type and kind both "email"; any other kind keeps its raw value in the last field but has
    // asset type "document".
    if (!kind)
        return {QStringLiteral("New Document"), QString(), QStringLiteral("document"), QString()};
    const QString raw = task_action_type::toRaw(*kind);
    const QString display = raw.left(1).toUpper() + raw.mid(1);
    const QString assetType = *kind == TaskActionType::email ? QStringLiteral("email") : QStringLiteral("document");
    return {QStringLiteral("New ") + display, QString(), assetType, raw};
}

} // namespace

namespace new_items {

// The result says whether a task was made and its tab opened; false covers both a missing service
// and a failed request, without telling them apart.
QCoro::Task<bool> createTask(AppState& state, QString title, LauncherDeliverable deliverable)
{
    if (!state.account().tasksService())
        co_return false;
    CreateTaskRequest request;
    request.title = std::move(title);
    // A launcher choice without a type leaves the request's deliverable as it was constructed.
    if (deliverable.type)
        request.deliverable = task_action_type::toRaw(*deliverable.type);
    request.origin = QStringLiteral("launcher");
    const TasksService* service = state.account().tasksService();
    // Declared outside the try block so that the task outlives it; past the catch it always holds
    // a value.
    std::optional<APITaskItem> task;
    try {
        task = co_await service->createTask(std::move(request));
    } catch (const std::exception&) {
        co_return false;
    }
    // The tab uses the id and title from the response, not the title that was typed.
    state.openTab(MacSection::tasks, task->id, task->title, MacViewHint::plan);
    co_return true;
}

void createNewDocument(AppState& state, std::optional<TaskActionType> kind)
{
    // An analysis is made as a notebook, so from here documentRequest() never sees that kind.
    if (kind == TaskActionType::analysis)
        return createNewNotebook(state);
    createAsset(state, documentRequest(kind));
}

void createNewNotebook(AppState& state)
{
    createAsset(state, notebookRequest());
}

// Starts the request and returns without its result: the tab opens later, once the asset exists.
// Without an assets service nothing happens at all.
void createAsset(AppState& state, CreateAssetRequest request)
{
    if (!state.account().assetsService())
        return;
    // The app state may be gone when the answer arrives. The guarded pointer is then null and no
    // tab is opened, though the asset has been created.
    QPointer<AppState> self(&state);
    const AssetsService* service = state.account().assetsService();
    detach(
        [self, service, request = std::move(request)]() -> QCoro::Task<void> {
            std::optional<CreateAssetResponse> created;
            try {
                created = co_await service->createAsset(request);
            } catch (const std::exception&) {
                // A failed request ends here quietly: no tab opens and the caller is not told.
                co_return;
            }
            if (self)
                self->openTab(MacSection::write, created->id, created->title, MacViewHint::default_);
        },
        QStringLiteral("new document"));
}

} // namespace new_items

} // namespace keldra
