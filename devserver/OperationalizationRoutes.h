#pragma once

#include "devserver/Reply.h"
#include "devserver/ShapeLog.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace keldra::devserver {

class Router;
struct RouteRequest;
class Store;

// How the next email draft the backend is asked for ends: written ("done" with its text), given up
// ("failed"), or never finished.
enum class EmailDraftOutcome { done, failed, never };

// Scripted outcomes of the next email drafts, in order ("done" once none is left), and the drafts
// being written: each row first reaches the shape unfinished and is finished by a later step, as
// the backend writes it after answering. Thread-safe.
class EmailDraftScript {
public:
    void push(EmailDraftOutcome outcome);
    EmailDraftOutcome take();

    // The change that finishes a user's draft row, made by the next finish().
    void hold(std::string userId, ShapeLog::Row finish);
    // Writes every held change into the shape; answers how many.
    std::size_t finish(ShapeLog& shapes);

private:
    std::mutex mutex_;
    std::deque<EmailDraftOutcome> outcomes_;
    std::vector<std::pair<std::string, ShapeLog::Row>> held_;
};

// How the next executions that reach the provider end: carried out ("succeeded"), carried out
// and still being reconciled, stopped by a gate, or failed with or without the provider's words.
enum class ExecuteOutcome { succeeded, reconciliationPending, gate, failed, failedWithoutError };

// Scripted outcomes of the next executions, in order ("succeeded" once none is left). Thread-safe.
class ExecuteScript {
public:
    void push(ExecuteOutcome outcome);
    ExecuteOutcome take();

private:
    std::mutex mutex_;
    std::deque<ExecuteOutcome> outcomes_;
};

// How the next provider connects that pass their checks end, in the statuses a gate return carries.
enum class ConnectOutcome { success, declined, failed, stale };

// Scripted outcomes of the next connects, in order ("success" once none is left). Thread-safe.
class ConnectScript {
public:
    void push(ConnectOutcome outcome);
    ConnectOutcome take();

private:
    std::mutex mutex_;
    std::deque<ConnectOutcome> outcomes_;
};

// The actions of a task under "/api/private/mobile/tasks/{id}/operationalization", one state per
// user, task and action: deciding (the view, or a route override), saving inputs (each change a
// new input version, null removing a value, 422 with per-input messages for bad ones), confirming
// and executing a version (409 "stale_version" for an older one; executing again answers the first
// outcome as a duplicate), guidance, email drafts written as rows of the "Asset" shape and email
// bodies; and the client metrics under "/api/private/mobile/actions/metrics". Demo actions in
// every state are seeded under "task-demo-actions" (among them a calendar invitation behind a
// connect gate and an email behind an account choice), and the demo plan's two actions under
// "task-demo-1".
// The one action of a task made from the user's own words: guidance, titled with those words.
void addOwnAction(Store& store, const std::string& userId, const std::string& taskId, const std::string& title);

void addOperationalizationRoutes(Router& router, Store& store, ShapeLog& shapes, EmailDraftScript& drafts,
                                 ExecuteScript& executions);

// The provider connect page of an action's gate, as the browser reaches it: checks the access token
// and scopes, connects the gated actions that asked for those scopes and sends the browser back to
// "{scheme}://oauth/complete" with the scripted status and the resume token.
Reply actionGateConnectPage(Store& store, const RouteRequest& request, ConnectScript& script);

} // namespace keldra::devserver
