#pragma once

#include "sandcell/JSONValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace sandcell {

// One output of an execution as it is reported: a stream's text, a display, a result or an error.
struct OutputRow {
    qint64 index = 0;
    QString outputType;
    std::optional<QString> name;
    std::optional<QString> text;
    std::optional<JSONValue::Object> data;
    std::optional<JSONValue::Object> metadata;
    std::optional<qint64> executionCount;
    std::optional<QString> ename;
    std::optional<QString> evalue;
    std::optional<std::vector<QString>> traceback;
    std::optional<QString> displayId;
    std::optional<bool> truncated;

    // "index" and "outputType" always; every other key only when present.
    JSONValue toJSON() const;

    bool operator==(const OutputRow&) const = default;
};

} // namespace sandcell
