#pragma once

#include "ThreadListSection.h"

#include "core/JsonFwd.h"

namespace keldra {

// The section a Thread sits in after it was resolved or taken out of the resolved section.
struct ThreadSectionResponse {
    ThreadListSection section = ThreadListSection::other;

    bool operator==(const ThreadSectionResponse&) const = default;
};

// Only a reply that is not an object fails; a missing, null or unknown "listSection" gives other.
void from_json(const json::Json& j, ThreadSectionResponse& response);

} // namespace keldra
