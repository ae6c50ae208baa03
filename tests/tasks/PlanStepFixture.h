/*
 * Gives plan step tests a seeded server, a fresh local database and step models wired to both. The
 * constructor swaps the database under the sync manager before a model exists; loaded() then
 * builds a model, runs its load to the end and keeps it. Drafts the models open are collected in
 * one list, and the server's request log tells what was sent.
 */
#pragma once

#include "FreshDatabase.h"
#include "api/APIClient.h"
#include "api/APITransport.h"
#include "devserver/DocumentRoutes.h"
#include "sync/ShapeSyncFixture.h"
#include "sync/ShapeSyncManager.h"
#include "tasks/PlanStepModel.h"

namespace keldra::test {

// The seeded plan's brief step, as a plan hands it to its step.
inline TaskPlanAction briefAction()
{
    // The outer spaces in the description let a test see that it is trimmed before it is shown or
    // sent.
    return {QStringLiteral("act-demo-brief"), TaskActionType::brief, QStringLiteral("Write the review brief"),
            QStringLiteral("  One page on spend against plan.  "), std::nullopt};
}

inline PlanStepModel::Inputs briefInputs()
{
    PlanStepModel::Inputs inputs;
    inputs.taskId = QStringLiteral("task-demo-1");
    inputs.action = briefAction();
    return inputs;
}

// The stand-in's shapes and routes, with the account's sync manager over a fresh database.
class PlanStepFixture : public ShapeSyncFixture {
protected:
    // A database of the test's own, so that no sync position of an earlier run is resumed.
    PlanStepFixture()
    {
        database->dbQueue()->close();
        database = freshTaskDatabase(QStringLiteral("plan-step-"));
        manager->setDatabase(database, builder, tokens);
        devserver::seedDemoPlans(log(), user);
    }

    ~PlanStepFixture() override
    {
        // Models go first, since they may still follow rows through the manager; the wait then
        // keeps a stopping sync from outliving the database.
        models.clear();
        manager->stopAll();
        manager->waitForStoppedSyncs();
    }

    // Replaces the caller's onOpenDraft, so a test with its own hook builds its model by hand. The
    // reference stays valid as more models are added, because the vector holds pointers, but not
    // past models.clear().
    PlanStepModel& loaded(PlanStepModel::Inputs inputs = briefInputs())
    {
        inputs.onOpenDraft = [this](const QString& id) { opened.push_back(id); };
        models.push_back(std::make_unique<PlanStepModel>(inputs, PlanStepModel::Dependencies{client, manager}));
        PlanStepModel& model = *models.back();
        model.setOwnWordsDelay(std::chrono::milliseconds(0));
        test::runTask(model.load());
        return model;
    }

    std::vector<std::string> planPatches() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server->requests("PATCH", "/api/private/mobile/tasks/task-demo-1/plan"))
            bodies.push_back(request.body);
        return bodies;
    }

    std::size_t requestCount(const std::string& method, const std::string& path) const
    {
        return server->requests(method, path).size();
    }

    // The sleep given to the manager returns at once, so its waits cost the tests no time.
    std::shared_ptr<ShapeSyncManager> manager = std::make_shared<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; }, &monitor});
    std::shared_ptr<APITransport> transport = std::make_shared<APITransport>(builder, tokens);
    std::shared_ptr<APIClient> client = std::make_shared<APIClient>(transport, builder);
    std::vector<std::unique_ptr<PlanStepModel>> models;
    std::vector<QString> opened;
};

} // namespace keldra::test
