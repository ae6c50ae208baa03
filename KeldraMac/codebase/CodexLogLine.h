#pragma once

#include "core/Timestamp.h"

#include <QString>

namespace keldra {

// One line of Codex output; lists of lines are keyed by id.
struct CodexLogLine {
    QString id;
    QString text;
    Timestamp date;

    bool operator==(const CodexLogLine&) const = default;
};

} // namespace keldra
