/*
 * Decodes one page of Threads, keeping the rows that can be read along with the cursor for the
 * next page.
 */
#include "ThreadsResponse.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
// Passed to both member reads to name the record they work for.
constexpr char threadsResponseOwner[] = "ThreadsResponse";
} // namespace

void from_json(const json::Json& j, ThreadsResponse& response)
{
    SafeDecode::requireObject(j);
    response.items = SafeDecode::lossyArray<APIThreadItem>(j, "items", threadsResponseOwner);
    response.nextCursor = SafeDecode::optional<QString>(j, "nextCursor", threadsResponseOwner);
}

} // namespace keldra
