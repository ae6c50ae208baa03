#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One entry of the user's e-mail contact list. Only the id is required; everything else falls
// back to a default without a report.
struct EmailContact {
    // The nested "data" object, read strictly: a member of the wrong type drops it whole.
    struct Extra {
        std::optional<bool> isSelf;
        std::optional<std::vector<QString>> emails;
        std::optional<QString> source;
        std::optional<qint64> replies;
    };

    QString id;
    QString label;
    bool isSelf = false;
    std::vector<QString> emails;
    std::optional<QString> source;
    std::optional<qint64> replies;

    bool operator==(const EmailContact&) const = default;
};

void from_json(const json::Json& j, EmailContact::Extra& extra);
void from_json(const json::Json& j, EmailContact& contact);

} // namespace keldra
