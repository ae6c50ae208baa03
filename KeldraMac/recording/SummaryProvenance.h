#pragma once

#include "api/models/CaptureInputValue.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

struct CaptureSelection;

// What a memory's summary was written with: the pack, its version and variant, and the inputs.
struct SummaryProvenance {
    QString id;
    // Kept for equality of provenances; staleness ignores it.
    qint64 version = 0;
    std::optional<QString> variant;
    std::map<QString, CaptureInputValue> inputs;

    bool operator==(const SummaryProvenance&) const = default;
};

// {"id", "version", "variant"?, "inputs"}.
void from_json(const json::Json& j, SummaryProvenance& provenance);
void to_json(json::Json& j, const SummaryProvenance& provenance);

// Why a summary no longer matches the capture selection: it was written as another type (named by
// that type's pack label), or with another variant or other inputs.
struct SummaryStaleness {
    enum class Kind { type, inputs };

    Kind kind = Kind::inputs;
    // The label of the type the summary was written as; empty for inputs.
    QString writtenAs;

    static SummaryStaleness type(QString writtenAs) { return {Kind::type, std::move(writtenAs)}; }
    static SummaryStaleness inputs() { return {Kind::inputs, {}}; }

    bool operator==(const SummaryStaleness&) const = default;
};

// The "summaryPack" member of a memory's meeting JSON text; none when anything about it is missing,
// malformed or fails to decode.
std::optional<SummaryProvenance> summaryProvenance(const std::optional<QString>& meetingJSON);

// None while the summary still matches the selection.
std::optional<SummaryStaleness> summaryStaleness(const std::optional<SummaryProvenance>& provenance,
                                                 const CaptureSelection& selection);

// Each input's trimmed text by key, blank ones left out; a person's e-mail takes no part.
std::map<QString, QString> comparableInputs(const std::map<QString, CaptureInputValue>& inputs);

} // namespace keldra
