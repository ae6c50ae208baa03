#pragma once

#include "SuccessSignalTargetKind.h"

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// The latest development of a Thread: a timeline event, a task, a draft or a note. Decoded strictly.
struct APILatestItem {
    SuccessSignalTargetKind kind = SuccessSignalTargetKind::timelineEvent;
    QString ref;

    bool operator==(const APILatestItem&) const = default;
};

void from_json(const json::Json& j, APILatestItem& item);

} // namespace keldra
