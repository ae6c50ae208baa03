#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// One spoken segment of a memory's transcript. Only "text" is required.
struct TranscriptSegmentDTO {
    std::optional<QString> speaker;
    std::optional<double> startSeconds;
    std::optional<double> endSeconds;
    QString text;

    // Tells segments apart in lists: start and end (0 when absent) in their shortest decimal form
    // with at least one fractional digit, then the first 20 characters of the text, joined by "-".
    QString id() const;

    bool operator==(const TranscriptSegmentDTO&) const = default;
};

void from_json(const json::Json& j, TranscriptSegmentDTO& segment);
void to_json(json::Json& j, const TranscriptSegmentDTO& segment);

} // namespace keldra
