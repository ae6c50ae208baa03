#pragma once

#include "SuccessSignalDirection.h"
#include "SuccessSignalTargetKind.h"

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The success signal the backend holds for a Thread's latest item. Decoded strictly: a missing
// required key or an unlisted raw value fails the record.
struct APISuccessSignal {
    QString itemRef;
    std::optional<SuccessSignalDirection> direction; // absent: no thumb
    SuccessSignalTargetKind targetKind = SuccessSignalTargetKind::timelineEvent;
    QString targetRef;
    std::optional<QString> detail;

    bool operator==(const APISuccessSignal&) const = default;
};

void from_json(const json::Json& j, APISuccessSignal& signal);

} // namespace keldra
