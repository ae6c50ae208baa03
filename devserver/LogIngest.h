#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class Router;

// The outside log service's ingest at "/v1/datasets/{dataset}/ingest": a bearer token that the
// dataset accepts, a JSON body, the organisation header when the dataset has one, and entries with
// exactly the client's keys, all text. Accepted entries are kept, and appended as JSON lines to
// "ingest/<dataset>.jsonl" under the data folder, for a person to read.
class LogIngest {
public:
    explicit LogIngest(std::filesystem::path dataDir);

    // Throws std::invalid_argument for an empty token or a name other than letters, digits, '-', '_'.
    void acceptDataset(const std::string& dataset, const std::string& token,
                       const std::optional<std::string>& orgId = std::nullopt);
    std::vector<nlohmann::ordered_json> entries(const std::string& dataset) const;

    void addRoutes(Router& router);

private:
    struct Dataset {
        std::string name;
        std::string token;
        std::optional<std::string> orgId;
    };

    const Dataset* find(const std::string& name) const;
    void store(const std::string& dataset, const nlohmann::ordered_json& entries);

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::vector<Dataset> datasets_;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> entries_;
};

} // namespace keldra::devserver
