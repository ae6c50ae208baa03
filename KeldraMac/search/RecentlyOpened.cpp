/*
 * Keeps the list of recently opened objects as a JSON array in the user defaults. The object holds
 * no copy of the list: load parses it on each call, and record loads it, changes it and writes it
 * back whole. decoded and encoded are the two directions for one entry and must agree on the
 * member names and on which members are optional.
 */
#include "search/RecentlyOpened.h"

#include "core/Defaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra {

namespace {

using Json = nlohmann::ordered_json;

std::optional<OpenedObject> decoded(const Json& entry)
{
    // The contains checks come first because reading a missing key of a const JSON object with []
    // is undefined.
    if (!entry.is_object() || !entry.contains("kind") || !entry.contains("id") || !entry["kind"].is_string() ||
        !entry["id"].is_string())
        return std::nullopt;
    const std::optional<SearchKind> kind = search_kind::fromRaw(QString::fromStdString(entry["kind"].get<std::string>()));
    if (!kind)
        return std::nullopt;
    OpenedObject object{*kind, QString::fromStdString(entry["id"].get<std::string>()), std::nullopt, std::nullopt};
    // An optional member may be left out or null.
    const auto present = [&](const char* key) { return entry.contains(key) && !entry[key].is_null(); };
    if (present("conversationId")) {
        if (!entry["conversationId"].is_string())
            return std::nullopt;
        object.conversationId = QString::fromStdString(entry["conversationId"].get<std::string>());
    }
    if (present("openedAt")) {
        if (!entry["openedAt"].is_number())
            return std::nullopt;
        object.openedAt = timestamp::fromSecondsSinceReferenceDate(entry["openedAt"].get<double>());
    }
    return object;
}

Json encoded(const OpenedObject& object)
{
    Json entry = {{"kind", search_kind::rawValue(object.kind).toStdString()}, {"id", object.id.toStdString()}};
    // An unset optional is left out instead of written as null; decoded reads both as unset.
    if (object.conversationId)
        entry["conversationId"] = object.conversationId->toStdString();
    if (object.openedAt)
        entry["openedAt"] = timestamp::secondsSinceReferenceDate(*object.openedAt);
    return entry;
}

} // namespace

RecentlyOpened::RecentlyOpened(Defaults& defaults, QString key) : defaults_(defaults), key_(std::move(key)) {}

std::vector<OpenedObject> RecentlyOpened::load() const
{
    std::optional<QByteArray> stored = defaults_.data(key_);
    // Earlier versions kept the list as a text: read it once more, the next record writes data.
    if (const std::optional<QString> text = stored ? std::nullopt : defaults_.string(key_))
        stored = text->toUtf8();
    if (!stored)
        return {};
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and so ends in the empty list below.
    const Json list = Json::parse(stored->begin(), stored->end(), nullptr, false);
    if (!list.is_array())
        return {};
    std::vector<OpenedObject> objects;
    for (const Json& entry : list) {
        std::optional<OpenedObject> object = decoded(entry);
        // One unreadable entry empties the whole result, and a record that follows then stores a
        // list of just its own object.
        if (!object)
            return {};
        objects.push_back(std::move(*object));
    }
    return objects;
}

void RecentlyOpened::record(OpenedObject object, Timestamp at)
{
    std::vector<OpenedObject> objects = load();
    // Only kind and id are compared, so a draft opened again takes over the conversation id passed
    // now. This has to run before the object is moved into the list.
    std::erase_if(objects, [&](const OpenedObject& entry) { return entry.kind == object.kind && entry.id == object.id; });
    object.openedAt = at;
    objects.insert(objects.begin(), std::move(object));
    // With twelve entries stored, a new object makes thirteen and the last, oldest one goes.
    // Opening a stored one again goes from twelve to eleven and back to twelve, so nothing is cut.
    if (objects.size() > limit)
        objects.erase(objects.begin() + limit, objects.end());
    Json list = Json::array();
    for (const OpenedObject& entry : objects)
        list.push_back(encoded(entry));
    // The list is kept as data, the JSON's bytes, as the global shortcuts are.
    defaults_.setData(key_, QByteArray::fromStdString(list.dump()));
}

} // namespace keldra
