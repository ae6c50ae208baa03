/*
 * Connects a Thread's action sheet to the screen that presents it. throughModel fills a Screen
 * with operations that run on the model, and make wraps a Screen into the callbacks the sheet
 * calls, adding the closing of the sheet and the checks that the owner still exists. The two are
 * separate so that a screen can replace or add single operations before handing its Screen to
 * make. The name helpers and concern turn the model's present state into text for the log.
 */
#include "threads/ThreadComposeCallbacks.h"

#include "api/catalog/ThreadEndpoints.h"
#include "core/Detached.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadPlacementLabel.h"

#include <QPointer>

namespace keldra {

namespace {

// Known kinds get fixed names; an unknown kind leaves the switch and is reported by its raw value,
// so the log still shows what was received.
QString stateName(const APIThreadStatus::State& state)
{
    using Kind = APIThreadStatus::State::Kind;
    switch (state.kind()) {
    case Kind::readyForUser:
        return QStringLiteral("readyForUser");
    case Kind::waiting:
        return QStringLiteral("waiting");
    case Kind::unfolding:
        return QStringLiteral("unfolding");
    case Kind::resolved:
        return QStringLiteral("resolved");
    case Kind::unclear:
        return QStringLiteral("unclear");
    case Kind::unknown:
        break;
    }
    return state.rawValue();
}

QString userStatusName(ThreadUserStatus status)
{
    switch (status) {
    case ThreadUserStatus::unset:
        return QStringLiteral("unset");
    case ThreadUserStatus::action:
        return QStringLiteral("action");
    case ThreadUserStatus::resolved:
        return QStringLiteral("resolved");
    case ThreadUserStatus::dismissed:
        return QStringLiteral("dismissed");
    case ThreadUserStatus::reported:
        return QStringLiteral("reported");
    }
    // Reached only by a value outside the enumerators, which gives an empty name.
    return {};
}

} // namespace

ThreadComposeCallbacks::Screen ThreadComposeCallbacks::throughModel(
    ThreadDetailViewModel& viewModel, std::function<std::shared_ptr<APIClient>()> client,
    std::function<void(const StartedThreadAction&)> onStarted)
{
    // The callbacks hold a weak pointer because they can be called after the model is destroyed;
    // it then reads as null and they do nothing.
    const QPointer<ThreadDetailViewModel> model(&viewModel);
    Screen screen;
    screen.client = client;
    screen.moveThread = [model, client](ThreadMove move) -> QCoro::Task<bool> {
        // The client is asked for on each call instead of being captured once, so a sign-in or
        // sign-out after the Screen was built is taken into account. A null client makes the move
        // report false.
        std::shared_ptr<APIClient> api = client ? client() : nullptr;
        if (!model || !api)
            co_return false;
        QCoro::Task<bool> moving = model->move(move, std::move(api));
        co_return co_await std::move(moving);
    };
    screen.archiveThread = [model, client]() -> QCoro::Task<void> {
        std::shared_ptr<APIClient> api = client ? client() : nullptr;
        if (!model || !api)
            co_return;
        QCoro::Task<bool> archiving = model->archive(std::move(api));
        co_await std::move(archiving);
    };
    screen.startThreadAction = [model, client, onStarted](std::optional<APICapability> capability,
                                                          std::optional<QString> title) -> QCoro::Task<void> {
        std::shared_ptr<APIClient> api = client ? client() : nullptr;
        if (!model || !api)
            co_return;
        QCoro::Task<std::optional<StartedThreadAction>> starting =
            model->startAction(std::move(title), std::move(capability), std::move(api));
        const std::optional<StartedThreadAction> started = co_await std::move(starting);
        // The model is tested again because it can be destroyed while the start is awaited;
        // onStarted is then not called.
        if (started && onStarted && model)
            onStarted(*started);
    };
    return screen;
}

ThreadComposeActions ThreadComposeCallbacks::make(QObject& owner, ThreadDetailViewModel& viewModel, Screen screen)
{
    const QPointer<QObject> guard(&owner);
    const QPointer<ThreadDetailViewModel> model(&viewModel);
    // All callbacks share one Screen, so copying them does not copy its functions, and it lives as
    // long as any callback does.
    auto shared = std::make_shared<Screen>(std::move(screen));
    auto close = [guard, shared] {
        if (guard && shared->closeSheet)
            shared->closeSheet();
    };

    ThreadComposeActions actions;
    actions.onMove = [guard, shared, close](ThreadMove move) -> QCoro::Task<void> {
        if (!guard || !shared->moveThread)
            co_return;
        QCoro::Task<bool> moving = shared->moveThread(move);
        const bool moved = co_await std::move(moving);
        // A failed move leaves the sheet open, where the model's error shows.
        if (moved)
            close();
    };
    // Unlike a move, an archive closes the sheet before the work begins and does not wait to learn
    // how it went.
    actions.onArchive = [guard, shared, close]() -> QCoro::Task<void> {
        close();
        if (!guard || !shared->archiveThread)
            co_return;
        QCoro::Task<void> archiving = shared->archiveThread();
        co_await std::move(archiving);
    };
    // This one tests the model, not the owner, since it needs nothing from the screen: the concern
    // is built from the model and recorded on the spot.
    actions.onFeedback = [model](const QString& text) {
        if (model)
            concern(text, *model).record();
    };
    actions.onStartSuggestion = [guard, shared, close](const APIRecommendedAction& action) {
        close();
        if (!guard || !shared->startSuggestion)
            return;
        // This callback returns void, so nobody awaits the suggestion; it is detached, with its
        // own copies of the Screen pointer and the action to outlast the call.
        detach([shared, action]() { return shared->startSuggestion(action); },
               QStringLiteral("ThreadComposeCallbacks"));
    };
    // A capability is started without a title and a custom action without a capability; both go
    // through the same startThreadAction, which tells them apart by which argument is set.
    actions.onStartCapability = [guard, shared, close](APICapability capability) -> QCoro::Task<void> {
        close();
        if (!guard || !shared->startThreadAction)
            co_return;
        QCoro::Task<void> starting = shared->startThreadAction(capability, std::nullopt);
        co_await std::move(starting);
    };
    actions.onStartCustom = [guard, shared, close](QString text) -> QCoro::Task<void> {
        close();
        if (!guard || !shared->startThreadAction)
            co_return;
        QCoro::Task<void> starting = shared->startThreadAction(std::nullopt, text);
        co_await std::move(starting);
    };
    actions.loadCatalog = [guard, shared]() -> QCoro::Task<std::vector<APICapability>> {
        // A vanished owner, an unset client function and a null client all end up as nullptr here,
        // which the loader answers with an empty list.
        std::shared_ptr<APIClient> client = guard && shared->client ? shared->client() : nullptr;
        QCoro::Task<std::vector<APICapability>> loading = loadCapabilityCatalog(std::move(client));
        co_return co_await std::move(loading);
    };
    return actions;
}

QCoro::Task<std::vector<APICapability>> ThreadComposeCallbacks::loadCapabilityCatalog(std::shared_ptr<APIClient> client)
{
    if (!client)
        co_return std::vector<APICapability>{};
    try {
        const ThreadEndpoints endpoints(*client);
        QCoro::Task<CapabilityCatalogResponse> request = endpoints.capabilityCatalog();
        CapabilityCatalogResponse reply = co_await std::move(request);
        co_return std::move(reply.capabilities);
    } catch (...) {
        // The page then lists only the suggestions; a missing catalogue is not worth a message.
        co_return std::vector<APICapability>{};
    }
}

ThreadConcern ThreadComposeCallbacks::concern(const QString& text, const ThreadDetailViewModel& viewModel)
{
    const auto& reply = viewModel.lastResponse();
    // Both the response and its status can be missing: before the first response, or with a
    // response that has no current status, the state is logged as "none".
    const QString pipelineState = reply && reply->currentStatus ? stateName(reply->currentStatus->state)
                                                                : QStringLiteral("none");
    return ThreadConcern{viewModel.threadId(), text, threadPlacementLabel(viewModel.placement()), pipelineState,
                         userStatusName(viewModel.userStatus())};
}

} // namespace keldra
