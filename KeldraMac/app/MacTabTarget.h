#pragma once

#include "core/MacSection.h"
#include "core/MacViewHint.h"

#include <QString>

namespace keldra {

// What to show in a tab: a plan (section tasks, the task id) or one of its documents (section write,
// the asset id).
struct MacTabTarget {
    MacSection section = MacSection::write;
    QString itemId;
    QString title;
    MacViewHint viewHint = MacViewHint::default_;

    bool operator==(const MacTabTarget&) const = default;
};

} // namespace keldra
