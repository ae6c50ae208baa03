/*
 * Keeps two records in Defaults: one day's set of opened thread references, and the day last
 * opened. A read yields the set only if its stored date equals the one asked for, and a write
 * starts from that read, so the first mark for a new day replaces the old set.
 */
#include "home/DigestMemory.h"

#include "core/Defaults.h"

#include <nlohmann/json.hpp>

namespace keldra::DigestMemory {

namespace {

const QString seenKey = QStringLiteral("keldra.digest.seenThreads");
const QString openedKey = QStringLiteral("keldra.digest.opened");

} // namespace

std::set<QString> seenThreads(const QString& date, const Defaults& defaults)
{
    const std::optional<json::Json> stored = defaults.jsonValue(seenKey);
    if (!stored || !stored->is_object())
        return {};
    const auto storedDate = stored->find("date");
    if (storedDate == stored->end() || !storedDate->is_string() ||
        QString::fromStdString(storedDate->get<std::string>()) != date)
        return {};
    const auto threads = stored->find("threads");
    if (threads == stored->end() || !threads->is_array())
        return {};
    std::set<QString> result;
    for (const auto& ref : *threads) {
        // One entry that is no string discards the whole set, not just itself; the next mark then
        // stores a fresh set over it.
        if (!ref.is_string())
            return {};
        result.insert(QString::fromStdString(ref.get<std::string>()));
    }
    return result;
}

void markThreadSeen(const QString& threadRef, const QString& date, Defaults& defaults)
{
    std::set<QString> seen = seenThreads(date, defaults);
    seen.insert(threadRef);
    json::Json threads = json::Json::array();
    for (const QString& ref : seen)
        threads.push_back(ref.toStdString());
    defaults.setJsonValue(seenKey, json::Json{{"date", date.toStdString()}, {"threads", std::move(threads)}});
}

bool wasOpened(const QString& date, const Defaults& defaults)
{
    // With nothing stored, the empty optional equals no date.
    return defaults.string(openedKey) == date;
}

void setOpened(const QString& date, Defaults& defaults)
{
    defaults.setString(openedKey, date);
}

} // namespace keldra::DigestMemory
