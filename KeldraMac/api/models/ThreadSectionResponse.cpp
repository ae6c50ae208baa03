/*
 * Reads the one section tolerantly, after a check that fails a reply of the wrong shape.
 */
#include "ThreadSectionResponse.h"

#include "api/models/SafeDecode.h"

namespace keldra {

void from_json(const json::Json& j, ThreadSectionResponse& response)
{
    SafeDecode::requireObject(j);
    response.section = SafeDecode::tolerant<ThreadListSection>(j, "listSection").value_or(ThreadListSection::other);
}

} // namespace keldra
