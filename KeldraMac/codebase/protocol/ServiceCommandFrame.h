#pragma once

#include "codebase/protocol/ServiceCommand.h"
#include "core/JsonFwd.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace keldra {

// A frame the program writes: one command in its envelope, one compact JSON line.
struct ServiceCommandFrame {
    // The most bytes of JSON text a written frame may hold, its line feed not counted.
    static constexpr qsizetype limit = 524288;

    qint64 v = 1;
    QString serviceInstanceId;
    qint64 generation = 0;
    QString id;
    ServiceCommand message;

    bool operator==(const ServiceCommandFrame&) const = default;

    // The JSON text and its line feed; none when the text would exceed the limit.
    std::optional<QByteArray> encoded() const;
};
void from_json(const json::Json& j, ServiceCommandFrame& value);
void to_json(json::Json& j, const ServiceCommandFrame& value);

} // namespace keldra
