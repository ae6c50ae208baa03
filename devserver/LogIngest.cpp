/*
 * Accepts batches of log entries over HTTP and keeps them both in memory and in a file per
 * dataset. A dataset must be registered with acceptDataset() before its route answers anything but
 * 401. The route checks token, organisation, content type and then every entry, and calls store()
 * only when all of them pass. One mutex guards the datasets and the entries; find() and store() do
 * not take it themselves and need a caller that holds it.
 */
#include "devserver/LogIngest.h"

#include "devserver/Reply.h"
#include "devserver/Router.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

// A key missing from both lists gets an entry refused, so a new client key must be added to one of
// them.
constexpr std::array<std::string_view, 10> requiredKeys{"timestamp", "level", "message", "category",
    "clientVersion", "buildNumber", "clientId", "deviceId", "environment", "platform"};
constexpr std::array<std::string_view, 4> optionalKeys{"channel", "userId", "path", "keyValues"};

bool isKnownKey(const std::string& key)
{
    const auto listed = [&key](const auto& keys) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    return listed(requiredKeys) || listed(optionalKeys);
}

// Why an entry is refused, or nothing.
std::optional<std::string> entryFault(const ordered_json& entry)
{
    if (!entry.is_object())
        return "an entry is not an object";
    // Missing keys are looked for first, so an entry that lacks one and also has an unknown key is
    // refused for the lack.
    for (const std::string_view key : requiredKeys) {
        if (!entry.contains(key))
            return "an entry lacks \"" + std::string(key) + '"';
    }
    for (const auto& [key, value] : entry.items()) {
        if (!isKnownKey(key))
            return "an entry has the unknown key \"" + key + '"';
        if (!value.is_string())
            return "\"" + key + "\" is not text";
    }
    return std::nullopt;
}

Reply refusal(int status, const std::string& message)
{
    return jsonReply(status, ordered_json{{"code", status}, {"message", message}});
}

bool isJSONType(const std::string& contentType)
{
    // Parameters are cut off, so "application/json; charset=utf-8" passes. Without a semicolon
    // find() gives npos and the whole text is compared.
    return contentType.substr(0, contentType.find(';')) == "application/json";
}

} // namespace

LogIngest::LogIngest(std::filesystem::path dataDir)
    : folder_(std::move(dataDir) / "ingest")
{
}

void LogIngest::acceptDataset(const std::string& dataset, const std::string& token,
                              const std::optional<std::string>& orgId)
{
    // The name also names the dataset's file.
    const bool plainName = !dataset.empty() && std::all_of(dataset.begin(), dataset.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
    if (!plainName || token.empty())
        throw std::invalid_argument("a dataset needs a token and a name of letters, digits, '-' and '_'");
    std::lock_guard lock(mutex_);
    // A name registered twice keeps answering to its first token, because find() returns the first
    // match.
    datasets_.push_back({dataset, token, orgId});
}

std::vector<ordered_json> LogIngest::entries(const std::string& dataset) const
{
    std::lock_guard lock(mutex_);
    std::vector<ordered_json> result;
    for (const auto& [name, entry] : entries_) {
        if (name == dataset)
            result.push_back(entry);
    }
    return result;
}

const LogIngest::Dataset* LogIngest::find(const std::string& name) const
{
    const auto found = std::find_if(datasets_.begin(), datasets_.end(), [&name](const Dataset& d) { return d.name == name; });
    // The pointer goes into datasets_ and holds only until that vector grows, so it must not
    // outlive the lock.
    return found == datasets_.end() ? nullptr : &*found;
}

void LogIngest::store(const std::string& dataset, const ordered_json& entries)
{
    std::error_code ignored;
    // If the folder cannot be made, the file does not open and the writes to it do nothing; the
    // entries are still kept in memory.
    std::filesystem::create_directories(folder_, ignored);
    std::ofstream file(folder_ / (dataset + ".jsonl"), std::ios::app);
    for (const ordered_json& entry : entries) {
        entries_.emplace_back(dataset, entry);
        // dump() without an indent escapes line breaks inside texts, so an entry stays on one
        // line.
        file << entry.dump() << '\n';
    }
}

void LogIngest::addRoutes(Router& router)
{
    router.add("POST", "/v1/datasets/{dataset}/ingest", false, [this](const RouteRequest& request) {
        std::lock_guard lock(mutex_);
        const std::string& name = request.params.at("dataset");
        const Dataset* dataset = find(name);
        if (!dataset || request.http.get_header_value("Authorization") != "Bearer " + dataset->token)
            return refusal(401, "invalid token");
        if (dataset->orgId && request.http.get_header_value("X-Axiom-Org-Id") != *dataset->orgId)
            return refusal(403, "wrong organisation");
        if (!isJSONType(request.http.get_header_value("Content-Type")))
            return refusal(415, "the body must be application/json");
        // With exceptions off, unreadable JSON gives a discarded value, which is no array and so
        // ends in the 400 below.
        const ordered_json body = ordered_json::parse(request.http.body, nullptr, false);
        if (!body.is_array())
            return refusal(400, "the body must be a JSON array of entries");
        // The whole batch is checked before anything is stored, so it is kept entirely or not at
        // all and "failed" can be a constant 0. An empty array is accepted.
        for (const ordered_json& entry : body) {
            if (const auto fault = entryFault(entry))
                return refusal(400, *fault);
        }
        store(name, body);
        return jsonReply(200, ordered_json{{"ingested", body.size()}, {"failed", 0}});
    });
}

} // namespace keldra::devserver
