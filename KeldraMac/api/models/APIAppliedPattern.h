#pragma once

#include "core/JsonFwd.h"

#include <QHash>
#include <QString>

namespace keldra {

// A pattern the backend applied when it produced a recommended action. Decoded strictly: every key
// is required.
struct APIAppliedPattern {
    QString patternId;
    qint64 patternVersion = 0;
    QString explanation;

    bool operator==(const APIAppliedPattern&) const = default;
};

size_t qHash(const APIAppliedPattern& pattern, size_t seed = 0) noexcept;

void from_json(const json::Json& j, APIAppliedPattern& pattern);

} // namespace keldra
