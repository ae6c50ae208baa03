/*
 * Converts a CheckoutInspection to and from JSON under the same four keys, all read as required.
 */
#include "codebase/protocol/CheckoutInspection.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, CheckoutInspection& value)
{
    // Filled by position: dirty and linkedWorktree are both bool, so swapping them would still
    // compile.
    value = CheckoutInspection{wire::required<RepositoryReading>(j, "reading"),
        wire::required<bool>(j, "dirty"),
        wire::required<QString>(j, "root"),
        wire::required<bool>(j, "linkedWorktree")};
}

void to_json(json::Json& j, const CheckoutInspection& value)
{
    wire::write(j, "reading", value.reading);
    wire::write(j, "dirty", value.dirty);
    wire::write(j, "root", value.root);
    wire::write(j, "linkedWorktree", value.linkedWorktree);
}

} // namespace keldra
