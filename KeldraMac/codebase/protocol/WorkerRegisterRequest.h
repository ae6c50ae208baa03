/*
 * Declares a registration body made of a device, a label, a capacity and two readings, none of
 * them optional.
 */
#pragma once

#include "codebase/protocol/CodexReading.h"
#include "codebase/protocol/RepositoryReading.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The body of a relayed worker registration, carried to the backend unchanged.

struct WorkerRegisterRequestDevice {
    QString id;
    QString label;

    bool operator==(const WorkerRegisterRequestDevice&) const = default;
};
void from_json(const json::Json& j, WorkerRegisterRequestDevice& value);
void to_json(json::Json& j, const WorkerRegisterRequestDevice& value);

// The device is a separate type declared first because it is held by value. Its label and this
// struct's label are different fields, written at different levels of the JSON.
struct WorkerRegisterRequest {
    WorkerRegisterRequestDevice device;
    QString label;
    qint64 capacity;
    RepositoryReading repository;
    CodexReading codex;

    bool operator==(const WorkerRegisterRequest&) const = default;
};
void from_json(const json::Json& j, WorkerRegisterRequest& value);
void to_json(json::Json& j, const WorkerRegisterRequest& value);

} // namespace keldra
