/*
 * Serves the life of a notebook run over HTTP: sessions open and close, a device claims a queued
 * run, reports on it under its attempt id and finishes it, and results are uploaded and exported.
 * The state lives in one NotebookRuns object guarded by its mutex, while NotebookRunRouteAccess is
 * a thin wrapper made anew for each request. Session, claim and run changes are passed on to the
 * notebook's shape rows under the same lock, so both sides change in the same order. Runs come in
 * through queue, and the const getters hand out copies of the state.
 */
#include "devserver/NotebookRunRoutes.h"

#include "devserver/NotebookCellRoutes.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/StorageRoutes.h"
#include "devserver/UploadSigner.h"

namespace keldra::devserver {

using nlohmann::ordered_json;

// Holds just a reference, so making one per request is cheap and nothing is lost when it goes.
struct NotebookRunRouteAccess {
    NotebookRuns& runs;

    // Must come before the first request: the session, claim and run handlers use rows_ without
    // testing it.
    void attach(NotebookShapeRows& rows)
    {
        std::lock_guard lock(runs.mutex_);
        runs.rows_ = &rows;
    }

    // The caller holds mutex_, since the counter is shared. Runs, sessions, attempts and results
    // draw from the same counter, so numbers are not consecutive within a prefix: with the counter
    // at 5, a session gets "session-5" and the next attempt "attempt-6".
    std::string newId(const char* prefix)
    {
        return std::string(prefix) + std::to_string(runs.nextId_++);
    }

    // The pointer leads into runs_, so it is valid just while the caller holds mutex_; queue adds
    // to that container under the same lock. Null means no such run.
    NotebookRuns::Run* find(const std::string& runId)
    {
        for (auto& run : runs.runs_) {
            if (run.id == runId)
                return &run;
        }
        return nullptr;
    }

    Reply session(const RouteRequest& request)
    {
        const auto body = objectBody(request);
        if (!body)
            return errorReply(400, "The body must be an object.", "invalid_request");
        const std::string assetId = request.params.at("assetId");
        std::lock_guard lock(runs.mutex_);
        // One route both ends and starts sessions. An "endReason" together with a text "sessionId"
        // ends one; other bodies are taken as a start and need a device and an image.
        if (body->contains("endReason") && (*body)["sessionId"].is_string()) {
            const std::string sessionId = (*body)["sessionId"].get<std::string>();
            const std::string reason = (*body)["endReason"].is_string() ? (*body)["endReason"].get<std::string>() : "";
            // Erasing an unknown id does nothing, so ending a session twice still answers 200 and
            // records a reason each time. A reason that is not text is recorded as empty.
            runs.sessions_.erase(sessionId);
            runs.endReasons_.push_back(reason);
            runs.rows_->sessionEnded(request.userId, sessionId, reason);
            return jsonReply(200, ordered_json::object());
        }
        if (!(*body)["deviceId"].is_string() || !(*body)["imageDigest"].is_string())
            return errorReply(400, "A session needs a device and an image.", "invalid_request");
        const std::string id = newId("session-");
        runs.sessions_[id] = assetId;
        runs.rows_->sessionStarted(request.userId, assetId, id, (*body)["deviceId"].get<std::string>(),
                                   (*body)["imageDigest"].get<std::string>());
        return jsonReply(200, ordered_json{{"sessionId", id}});
    }

    Reply claim(const RouteRequest& request)
    {
        const std::string assetId = request.params.at("assetId");
        std::lock_guard lock(runs.mutex_);
        // Runs are looked through in the order they were queued, and the first unfinished one of
        // this notebook decides. With run-1 finished, run-2 claimed and run-3 waiting, the answer
        // is 409 until run-2 finishes; then run-3 is handed out. This keeps a notebook to one
        // active run at a time.
        for (auto& run : runs.runs_) {
            if (run.assetId != assetId || run.finished)
                continue;
            if (run.attemptId)
                return errorReply(409, "Another attempt holds this notebook's run.", "busy");
            // The later run operations have to carry this id, which tells the holder of the run
            // from other callers.
            run.attemptId = newId("attempt-");
            runs.rows_->runClaimed(request.userId, run.id, *run.attemptId);
            return jsonReply(200, ordered_json{{"runId", run.id}, {"attemptId", *run.attemptId}, {"kind", run.kind},
                                              {"manifest", run.manifest}});
        }
        // Nothing to run is no error: the reply is 200 with a JSON null.
        return jsonReply(200, nullptr);
    }

    Reply runOp(const RouteRequest& request)
    {
        const auto body = objectBody(request);
        if (!body || !(*body)["op"].is_string() || !(*body)["attemptId"].is_string())
            return errorReply(400, "A run operation needs an op and an attempt.", "invalid_request");
        std::lock_guard lock(runs.mutex_);
        NotebookRuns::Run* run = find(request.params.at("runId"));
        if (!run)
            return errorReply(404, "No such run.", "not_found");
        // Tested before the attempt, so a late report on a finished run is told "final" whichever
        // attempt sends it.
        if (run->finished)
            return errorReply(409, "The run is over.", "final");
        // A run not yet claimed has no attempt id, and an empty optional equals no text, so it is
        // refused here as well.
        if (run->attemptId != (*body)["attemptId"].get<std::string>())
            return errorReply(409, "Another attempt holds this run.", "stale_attempt");
        const std::string op = (*body)["op"].get<std::string>();
        if (op == "heartbeat")
            ++run->heartbeats;
        else if (op == "execution") {
            // The report is kept as it was sent, whatever its type; the shape rows get it just
            // when it is an object. The session is optional and passed on as none when it is not
            // text.
            run->executions.push_back((*body)["execution"]);
            const std::optional<std::string> sessionId =
                (*body)["sessionId"].is_string() ? std::optional((*body)["sessionId"].get<std::string>()) : std::nullopt;
            if ((*body)["execution"].is_object())
                runs.rows_->execution(request.userId, run->assetId, run->id, run->manifest, sessionId, (*body)["execution"]);
        } else if (op == "finish") {
            // From here on claim skips the run and further operations get 409 "final". A status
            // that is not text is stored as empty.
            run->finished = true;
            run->status = (*body)["status"].is_string() ? (*body)["status"].get<std::string>() : "";
            runs.rows_->runFinished(request.userId, run->id, run->status);
        } else
            return errorReply(400, "Unknown operation.", "invalid_request");
        return jsonReply(200, ordered_json::object());
    }

    Reply upload(const RouteRequest& request, Store& store, const UploadSigner& signer)
    {
        const auto body = objectBody(request);
        if (!body || !(*body)["bytes"].is_number_integer())
            return errorReply(400, "An upload needs its size.", "invalid_request");
        const std::int64_t bytes = (*body)["bytes"].get<std::int64_t>();
        // A size equal to the limit is still accepted.
        if (bytes > runs.uploadLimit)
            return errorReply(413, "The result is too large.", "too_large");
        std::string ref;
        {
            // The lock covers just the new id and its entry in results_; announcing the upload and
            // signing its address use no run state and happen outside it.
            std::lock_guard lock(runs.mutex_);
            ref = newId("result-");
            runs.results_[ref] = "notebooks/" + request.params.at("assetId") + "/" + ref;
        }
        // Must be the same path as the one stored in results_, because exportResult signs the
        // stored one. For asset "a" and ref "result-7" it is "notebooks/a/result-7".
        const std::string object = "notebooks/" + request.params.at("assetId") + "/" + ref;
        // The type announced here is the one the reply names, so the client's upload matches it.
        announceUpload(store, object, "application/octet-stream", bytes);
        return jsonReply(200, ordered_json{{"storageRef", ref},
                                           {"uploadUrl", storageOrigin(request) + signer.signedTarget(object)},
                                           {"contentType", "application/octet-stream"}});
    }

    // An uploaded result by its storage ref; a code cell's result, named by its execution, is the
    // result sheet's export.
    Reply exportResult(Store& store, const RouteRequest& request, const UploadSigner& signer)
    {
        const auto body = objectBody(request);
        if (!body || !(*body)["ref"].is_string())
            return errorReply(400, "An export needs a result.", "invalid_request");
        // Decided before the lookup: a cell result's ref, such as "#weekly", is no key of
        // results_, whose keys start with "result-", and would end in 404.
        if (body->contains("executionId"))
            return exportCellResult(store, signer, request);
        std::lock_guard lock(runs.mutex_);
        const auto found = runs.results_.find((*body)["ref"].get<std::string>());
        if (found == runs.results_.end())
            return errorReply(404, "No such result.", "not_found");
        return jsonReply(200, ordered_json{{"url", storageOrigin(request) + signer.signedTarget(found->second)}});
    }

    Reply listing(const RouteRequest& request)
    {
        const auto body = objectBody(request);
        if (!body)
            return errorReply(400, "The listing must be an object.", "invalid_request");
        std::lock_guard lock(runs.mutex_);
        // A new listing replaces the notebook's earlier one as a whole.
        runs.listings_[request.params.at("assetId")] = *body;
        return jsonReply(200, ordered_json::object());
    }
};

std::string NotebookRuns::queue(const std::string& assetId, ordered_json manifest, const std::string& kind,
                                const std::string& userId)
{
    std::lock_guard lock(mutex_);
    // The run starts unclaimed and unfinished. The manifest is moved into it, so the lines below
    // must read run.manifest and not the parameter.
    Run run{"run-" + std::to_string(nextId_++), assetId, kind, std::move(manifest), std::nullopt, false, {}, {}, 0, userId};
    // rows_ is set once the routes are added; a run queued before that is kept here but not
    // written to the rows.
    if (rows_)
        rows_->runQueued(userId, assetId, run.id, kind, run.manifest);
    // Called with mutex_ held and before the run is stored, so the answerer cannot find the run
    // through this object yet and must not call back into methods that take the lock.
    if (answerer_)
        answerer_(run);
    // Copied and not moved, because the id is still returned from it.
    runs_.push_back(run);
    return run.id;
}

void NotebookRuns::setAnswerer(Answerer answerer)
{
    std::lock_guard lock(mutex_);
    answerer_ = std::move(answerer);
}

// Returns a copy, so the caller can read it without the lock; it does not follow later changes to
// the run.
std::optional<NotebookRuns::Run> NotebookRuns::run(const std::string& runId) const
{
    std::lock_guard lock(mutex_);
    for (const auto& run : runs_) {
        if (run.id == runId)
            return run;
    }
    return std::nullopt;
}

std::map<std::string, std::string> NotebookRuns::openSessions() const
{
    std::lock_guard lock(mutex_);
    return sessions_;
}

std::vector<std::string> NotebookRuns::endReasons() const
{
    std::lock_guard lock(mutex_);
    return endReasons_;
}

// None means that no listing was sent for the notebook, which differs from a listing that is an
// empty object.
std::optional<ordered_json> NotebookRuns::listing(const std::string& assetId) const
{
    std::lock_guard lock(mutex_);
    const auto found = listings_.find(assetId);
    if (found == listings_.end())
        return std::nullopt;
    return found->second;
}

void addNotebookRunRoutes(Router& router, Store& store, const UploadSigner& signer, NotebookRuns& runs,
                          NotebookShapeRows& rows)
{
    // Done before any route is added, so no handler can run without the rows. The handlers keep
    // references to the runs, the store and the signer, which must all outlive the router.
    NotebookRunRouteAccess{runs}.attach(rows);
    const std::string base = "/api/private/mobile/notebooks/";
    router.add("POST", base + "{assetId}/session", true,
        [&runs](const RouteRequest& r) { return NotebookRunRouteAccess{runs}.session(r); });
    router.add("POST", base + "{assetId}/runs/claim", true,
        [&runs](const RouteRequest& r) { return NotebookRunRouteAccess{runs}.claim(r); });
    // Before the run routes, which would take "sweep" for a run id. Runs here end with their
    // session, so a sweep finds none stale.
    router.add("POST", base + "runs/sweep", true,
        [](const RouteRequest&) { return jsonReply(200, ordered_json{{"interrupted", 0}}); });
    router.add("POST", base + "runs/{runId}", true,
        [&runs](const RouteRequest& r) { return NotebookRunRouteAccess{runs}.runOp(r); });
    router.add("POST", base + "{assetId}/results/upload", true, [&runs, &store, &signer](const RouteRequest& r) {
        return NotebookRunRouteAccess{runs}.upload(r, store, signer);
    });
    router.add("POST", base + "{assetId}/files/{fileId}/download", true, [&signer](const RouteRequest& r) {
        // The path follows from the ids in the route alone, so no run state is read and no lock is
        // needed: asset "a" and file "f" give "notebooks/a/files/f".
        const std::string object = "notebooks/" + r.params.at("assetId") + "/files/" + r.params.at("fileId");
        return jsonReply(200, ordered_json{{"url", storageOrigin(r) + signer.signedTarget(object)}});
    });
    router.add("POST", base + "{assetId}/results/export", true,
        [&runs, &store, &signer](const RouteRequest& r) {
            return NotebookRunRouteAccess{runs}.exportResult(store, r, signer);
        });
    router.add("POST", base + "{assetId}/listing", true,
        [&runs](const RouteRequest& r) { return NotebookRunRouteAccess{runs}.listing(r); });
}

} // namespace keldra::devserver
