#pragma once

#include "api/models/MemoryItem.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// One Thread a person took part in.
struct PersonThread {
    QString id;
    QString subject;
    std::optional<QString> summary;
    std::optional<Timestamp> updatedAt;
    // The server's list section label, passed on unchanged.
    std::optional<QString> listSection;

    bool operator==(const PersonThread&) const = default;
};

// The Thread an e-mail conversation belongs to.
struct PersonThreadLink {
    QString id;
    QString subject;

    bool operator==(const PersonThreadLink&) const = default;
};

// A person's memories and Threads, in the reply's order. A reply missing either list, or holding a
// record that does not read, fails whole.
struct PersonInteractions {
    std::vector<MemoryItem> memories;
    std::vector<PersonThread> threads;

    bool operator==(const PersonInteractions&) const = default;
};

// Gmail thread id to the Threads it belongs to; an id the server cannot link is absent or empty.
using PersonThreadLinks = std::map<QString, std::vector<PersonThreadLink>>;

struct ThreadLinksRequest {
    std::vector<QString> gmailThreadIds;
};

struct ThreadLinksWire {
    PersonThreadLinks links;
};

void from_json(const json::Json& j, PersonThread& thread);
void from_json(const json::Json& j, PersonThreadLink& link);
void from_json(const json::Json& j, PersonInteractions& interactions);
void from_json(const json::Json& j, ThreadLinksWire& wire);
void to_json(json::Json& j, const ThreadLinksRequest& request);

} // namespace keldra
