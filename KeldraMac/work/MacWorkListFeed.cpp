#include "work/MacWorkListFeed.h"

#include "core/Detached.h"
#include "sync/ShapeSyncManager.h"
#include "work/PlanContainers.h"
#include "work/SharedWorkList.h"
#include "work/WorkListViewModel.h"

#include <QGuiApplication>

namespace keldra {

MacWorkListFeed::MacWorkListFeed(const MacViewEnvironment& env, QObject* parent)
    : QObject(parent)
    , env_(env)
    , isAppActive_(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { isAppActive_ = state == Qt::ApplicationActive; });
    connect(&SharedWorkList::of(env_.appState), &SharedWorkList::modelChanged, this, [this] {
        watchModel();
        bindIfChanged();
    });
    watchModel();
    // The first evaluation always binds.
    boundHasDatabase_ = !database();
    bindIfChanged();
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
    if (current && model)
        model->start(current);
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
                             });
}

} // namespace keldra
