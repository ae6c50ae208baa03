#include "work/MacWorkListFeed.h"

#include "api/catalog/DocumentEndpoints.h"
#include "app/AppState.h"
#include "core/Detached.h"
#include "sync/ShapeSyncManager.h"
#include "work/PlanContainers.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"

#include <QGuiApplication>

#include <stdexcept>
#include <utility>

namespace keldra {

MacWorkListFeed::MacWorkListFeed(const MacViewEnvironment& env, QObject* parent)
    : QObject(parent)
    , env_(env)
    , isAppActive_(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setAppActive(state == Qt::ApplicationActive); });
    connect(&SharedWorkList::of(env_.appState), &SharedWorkList::modelChanged, this, [this] {
        watchModel();
        bindIfChanged();
        followFrontWork();
    });
    connect(&env_.appState, &AppState::activeTabIdChanged, this, &MacWorkListFeed::followFrontWork);
    connect(&env_.appState, &AppState::tabsChanged, this, &MacWorkListFeed::followFrontWork);
    watchModel();
    // The first evaluation always binds.
    boundHasDatabase_ = !database();
    bindIfChanged();
    // The first value is only remembered: it never marks.
    if (WorkListViewModel* model = SharedWorkList::of(env_.appState).model().get(); model && isAppActive_)
        front_ = frontWork(env_.appState.activeTab(), model->snapshot().items);
}

std::optional<FrontWork> MacWorkListFeed::frontWork(const std::optional<MacTab>& activeTab,
                                                    const std::vector<WorkListItem>& items)
{
    if (!activeTab || !activeTab->itemId)
        return std::nullopt;
    const QString& itemId = *activeTab->itemId;
    std::optional<WorkListItem> item;
    QString assetId;
    if (activeTab->section == MacSection::write) {
        item = workListItemContainingAsset(itemId, items);
        assetId = itemId;
    } else if (activeTab->section == MacSection::tasks) {
        item = workListItemForTaskID(itemId, items);
        if (!item)
            return std::nullopt;
        const std::optional<WorkAsset> plan = item->row.plan();
        if (!plan)
            return std::nullopt;
        assetId = plan->id;
    } else {
        return std::nullopt;
    }
    const WorkStatusResult* status = item ? item->memberStatus.find(assetId) : nullptr;
    const bool isReady = status && status->status == WorkStatus::ready;
    return FrontWork{assetId, isReady};
}

void MacWorkListFeed::setAppActive(bool active)
{
    if (active == isAppActive_)
        return;
    isAppActive_ = active;
    const std::shared_ptr<WorkListViewModel> model = SharedWorkList::of(env_.appState).model();
    if (active && model)
        detach([model]() -> QCoro::Task<void> { co_await model->seenReporter().flushPending(); }, QStringLiteral("Work"));
    followFrontWork();
}

void MacWorkListFeed::followFrontWork()
{
    const std::shared_ptr<WorkListViewModel> model = SharedWorkList::of(env_.appState).model();
    std::optional<FrontWork> current;
    if (model && isAppActive_)
        current = frontWork(env_.appState.activeTab(), model->snapshot().items);
    const std::optional<FrontWork> previous = std::exchange(front_, current);
    if (!current || current == previous)
        return;
    if (previous && previous->assetId == current->assetId && (!current->isReady || previous->isReady))
        return;
    detach([model, mark = *current]() -> QCoro::Task<void> { co_await model->markSeen(mark.assetId, mark.isReady); },
           QStringLiteral("Work"));
}

std::shared_ptr<AppDatabase> MacWorkListFeed::database() const
{
    const std::shared_ptr<ShapeSyncManager> sync = env_.shapeSyncManager();
    return sync ? sync->database() : nullptr;
}

// Runs again only when whether there is a database, or the model, changed; a database replaced by
// another one leaves the binding alone.
void MacWorkListFeed::bindIfChanged()
{
    const std::shared_ptr<AppDatabase> current = database();
    WorkListViewModel* model = SharedWorkList::of(env_.appState).model().get();
    if (bool(current) == boundHasDatabase_ && model == boundModel_)
        return;
    boundHasDatabase_ = bool(current);
    boundModel_ = model;
    if (!current || !model)
        return;
    model->start(current);
    model->seenReporter().setPost([api = env_.apiClient()](QString assetId) -> QCoro::Task<void> {
        if (!api)
            throw std::runtime_error("no backend client");
        auto posting = DocumentEndpoints(*api).markWorkSeen(assetId);
        co_await std::move(posting);
    });
}

void MacWorkListFeed::watchModel()
{
    disconnect(snapshotWatch_);
    disconnect(databaseWatch_);
    if (const std::shared_ptr<ShapeSyncManager> sync = env_.shapeSyncManager())
        databaseWatch_ = connect(sync.get(), &ShapeSyncManager::databaseChanged, this, &MacWorkListFeed::bindIfChanged);
    const std::shared_ptr<WorkListViewModel>& model = SharedWorkList::of(env_.appState).model();
    if (!model)
        return;
    auto previous = std::make_shared<std::vector<WorkListItem>>(model->snapshot().items);
    snapshotWatch_ = connect(model.get(), &WorkListViewModel::snapshotChanged, this,
                             [this, model = model.get(), previous] {
                                 std::vector<WorkListItem> current = model->snapshot().items;
                                 detach(
                                     [appState = &env_.appState, before = *previous, current] {
                                         return PlanContainers::followRemovedPlanDocuments(*appState, before, current);
                                     },
                                     QStringLiteral("Work"));
                                 *previous = std::move(current);
                                 followFrontWork();
                             });
}

} // namespace keldra
