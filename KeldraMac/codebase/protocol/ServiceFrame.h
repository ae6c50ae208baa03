#pragma once

#include "codebase/protocol/ServiceMessage.h"
#include "core/JsonFwd.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace keldra {

// A frame the service writes: one message in its envelope, answering the command `replyTo` names.
struct ServiceFrame {
    qint64 v = 1;
    QString serviceInstanceId;
    qint64 generation = 0;
    QString id;
    std::optional<QString> replyTo;
    ServiceMessage message;

    bool operator==(const ServiceFrame&) const = default;

    // Reads one line without its line feed; throws DecodingError, which never quotes the line.
    static ServiceFrame decoded(const QByteArray& line);
};
void from_json(const json::Json& j, ServiceFrame& value);
void to_json(json::Json& j, const ServiceFrame& value);

} // namespace keldra
