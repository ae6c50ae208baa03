#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace keldra::devserver {

class ShapeLog;

// What the run routes' writes leave in the notebook shapes, as the backend's replication sends
// them: a kernel session's row from its start to its end, and an execution's row with one row per
// output.
struct NotebookRunRows {
    ShapeLog& shapes;
    std::string userId;

    void sessionStarted(const std::string& sessionId, const std::string& assetId, const std::string& deviceId,
                        const std::string& imageDigest);
    void sessionEnded(const std::string& sessionId, const std::string& reason);
    // `manifest` is the run's frozen cells; the execution names its cell by "order".
    void executed(const std::string& runId, const std::string& assetId, const nlohmann::ordered_json& manifest,
                  const std::string& sessionId, const nlohmann::ordered_json& execution);
};

} // namespace keldra::devserver
