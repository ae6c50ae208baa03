/*
 * Decodes the outcome of filing a Thread, putting a default in place of each unreadable member
 * once the reply is known to be an object.
 */
#include "ThreadMoveResult.h"

#include "api/models/SafeDecode.h"

namespace keldra {

void from_json(const json::Json& j, ThreadMoveResult& result)
{
    SafeDecode::requireObject(j);
    result.section = SafeDecode::tolerant<ThreadListSection>(j, "listSection").value_or(ThreadListSection::other);
    // Read as text first and matched afterwards, so a missing status and an unknown word both end
    // as unset.
    const auto userStatus = SafeDecode::tolerant<QString>(j, "userStatus");
    result.userStatus = userStatus ? thread_user_status::fromRaw(*userStatus).value_or(ThreadUserStatus::unset)
                                   : ThreadUserStatus::unset;
    result.note = SafeDecode::tolerant<QString>(j, "note");
    result.archived = SafeDecode::tolerant<bool>(j, "archived").value_or(false);
}

} // namespace keldra
