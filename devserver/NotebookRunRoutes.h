#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class NotebookShapeRows;
class Router;
class ShapeLog;
class Store;
class UploadSigner;

// The notebook runs the stand-in hands out: queued with their frozen manifests, leased to one
// attempt at a time, reported on and finished. Kept while the server runs.
class NotebookRuns {
public:
    struct Run {
        std::string id;
        std::string assetId;
        std::string kind;
        nlohmann::ordered_json manifest;
        std::optional<std::string> attemptId;
        bool finished = false;
        std::string status;
        std::vector<nlohmann::ordered_json> executions;
        int heartbeats = 0;
        std::string userId = "demo-user";
    };

    // Answers a run as it is queued (true), instead of leaving it for a claim (false).
    using Answerer = std::function<bool(Run&)>;

    // Results larger than this are refused with 413.
    std::int64_t uploadLimit = 50 * 1024 * 1024;

    // Queues a run of the cells (the manifest array as sent to a claim) and writes its row for the
    // user; answers its id.
    std::string queue(const std::string& assetId, nlohmann::ordered_json manifest, const std::string& kind = "cells",
                      const std::string& userId = "demo-user");
    void setAnswerer(Answerer answerer);
    std::optional<Run> run(const std::string& runId) const;
    // Open sessions by id: the asset's id.
    std::map<std::string, std::string> openSessions() const;
    std::vector<std::string> endReasons() const;
    std::optional<nlohmann::ordered_json> listing(const std::string& assetId) const;

private:
    friend struct NotebookRunRouteAccess;
    mutable std::mutex mutex_;
    std::vector<Run> runs_;
    std::map<std::string, std::string> sessions_;
    std::vector<std::string> endReasons_;
    std::map<std::string, nlohmann::ordered_json> listings_;
    std::map<std::string, std::string> results_;
    NotebookShapeRows* rows_ = nullptr;
    Answerer answerer_;
    int nextId_ = 1;
};

// "/api/private/mobile/notebooks/...": session start and end, claim (a lease, null, or 409
// "busy"), run operations (409 "stale_attempt" or "final"), result upload to a signed storage
// address, download and export addresses, the folder listing. Sessions, runs, executions with
// their outputs and results, and finishes are written to the notebook shape rows.
void addNotebookRunRoutes(Router& router, Store& store, const UploadSigner& signer, NotebookRuns& runs,
                          NotebookShapeRows& rows);

} // namespace keldra::devserver
