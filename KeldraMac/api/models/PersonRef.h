#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// A proposed recipient of a drafted e-mail. A malformed name or address becomes the empty text
// with a report; only a value that is not an object fails.
struct PersonRef {
    QString name;
    QString email;

    bool operator==(const PersonRef&) const = default;
};

void from_json(const json::Json& j, PersonRef& person);

} // namespace keldra
