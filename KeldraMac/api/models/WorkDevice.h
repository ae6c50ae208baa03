#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

class Defaults;

// This computer as the command-line work API knows it.
struct WorkDevice {
    QString id;
    QString label;

    // The stored record under "macWorkDevice", made once per installation: a lower-case UUID and
    // the host name cut to 80 characters ("Mac" without one). Never rewritten once it reads.
    static WorkDevice current(Defaults& defaults);
    // The label a host name gives: its first 80 characters as a reader counts them, "Mac" for none.
    static QString labelFor(const QString& hostName);

    bool operator==(const WorkDevice&) const = default;
};

void to_json(json::Json& j, const WorkDevice& device);
void from_json(const json::Json& j, WorkDevice& device);

} // namespace keldra
