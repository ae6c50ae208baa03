/*
 * Writes a draft's header edits as a JSON object; starting from an empty object means edits with
 * nothing set give {}.
 */
#include "EmailHeaderEdits.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const EmailHeaderEdits& edits)
{
    j = json::Json::object();
    json::put(j, "subject", edits.subject);
    json::put(j, "to", edits.to);
    json::put(j, "cc", edits.cc);
    json::put(j, "bcc", edits.bcc);
}

} // namespace keldra
