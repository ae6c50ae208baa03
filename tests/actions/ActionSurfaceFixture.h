/*
 * Gives action tests a view model wired to a backend they can script, and lets them read back what
 * that backend received. makeModel() builds the model and loaded() also runs its first load; the
 * test then drives the model and checks the requests through bodies() and countOf(). Models made
 * this way share the backend, client, connector and manual sleep, and their callbacks point back
 * at the fixture, so none may outlive it.
 */
#pragma once

#include "actions/ActionOperationalizing.h"
#include "actions/ActionSurfaceViewModel.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace keldra::test {

// Action surface models over real HTTP against the stand-in's seeded actions, with the debounce on
// a manual clock and a fixed time zone and time.
class ActionSurfaceFixture : public ::testing::Test {
protected:
    static constexpr char demoTask[] = "task-demo-actions";
    static constexpr char actionsPath[] = "/api/private/mobile/tasks/task-demo-actions/operationalization";
    static constexpr char metricsPath[] = "/api/private/mobile/actions/metrics";

    // The draft cache is static and outlives a test, so it is emptied before and after; otherwise
    // a draft left by one test could show up in the next.
    ActionSurfaceFixture() { ActionSurfaceViewModel::clearDraftCache(); }
    ~ActionSurfaceFixture() override { ActionSurfaceViewModel::clearDraftCache(); }

    std::unique_ptr<ActionSurfaceViewModel> makeModel(std::optional<QString> actionId,
                                                      QString taskId = QString::fromLatin1(demoTask))
    {
        // The connector is handed over as it is at this call, so a test that swaps it must do so
        // before making the model.
        auto model = std::make_unique<ActionSurfaceViewModel>(
            std::move(taskId), std::move(actionId), QStringLiteral("An action"), client, connector, nullptr,
            ActionSurfaceViewModel::DraftWaiter{}, ActionSurfaceViewModel::defaultDebounce,
            [this] { return timeZone; }, [this] { return clock; });
        // The stop token is not passed on: the wait ends when a test advances the manual sleep.
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return sleep.sleeper()(duration); });
        return model;
    }

    std::unique_ptr<ActionSurfaceViewModel> loaded(const char* actionId)
    {
        auto model = makeModel(QString::fromLatin1(actionId));
        runTask(model->load());
        return model;
    }

    // The JSON bodies the stand-in received on one route, in order.
    std::vector<nlohmann::json> bodies(const std::string& method, const std::string& path) const
    {
        std::vector<nlohmann::json> parsed;
        // An empty body becomes a JSON null, because parsing an empty string throws. Indexes
        // therefore still match the requests.
        for (const auto& request : backend.server().requests(method, path))
            parsed.push_back(request.body.empty() ? nlohmann::json() : nlohmann::json::parse(request.body));
        return parsed;
    }

    std::size_t countOf(const std::string& method, const std::string& path) const
    {
        return backend.server().requests(method, path).size();
    }

    // The client's requests go to a port nobody listens on from now on.
    void unplug()
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        // The system picked a free port for the listener. It is read before close(), since a
        // closed server reports port 0.
        const quint16 port = closed.serverPort();
        closed.close();
        backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    }

    // Mutable so that the const helpers can reach the server. It must stay declared above the
    // client, whose initializer uses it.
    mutable TestBackend backend;
    std::shared_ptr<ActionOperationalizing> client = std::make_shared<APIActionOperationalizing>(backend.sharedClient());
    std::shared_ptr<ActionGateConnecting> connector;
    ManualSleep sleep;
    // Models get this and the clock through callbacks that return the member's value at the time
    // of the call.
    std::optional<QString> timeZone = QStringLiteral("Europe/Paris");
    QDateTime clock = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
};

} // namespace keldra::test
