#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The body of one page of email search: "semantic" (meaning search over the indexed mail) or
// "native" (the provider's own query language). Absent fields leave their keys out.
struct EmailSearchRequest {
    QString mode;
    std::optional<std::vector<QString>> accountIds;
    std::optional<QString> gmailQuery;
    std::optional<QString> semanticText;
    std::optional<QString> originalQuestion;
    std::optional<qint64> limit;
    // The previous page's nextCursor; absent for the first page.
    std::optional<QString> cursor;

    bool operator==(const EmailSearchRequest&) const = default;
};

void to_json(json::Json& j, const EmailSearchRequest& request);

} // namespace keldra
