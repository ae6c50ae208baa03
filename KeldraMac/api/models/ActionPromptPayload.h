#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <vector>

namespace keldra {

// The prompt of a task's action, sent with a generation request. Every member is always written.
struct ActionPromptPayload {
    QString instruction;
    std::vector<std::map<QString, QString>> contextPoints;
    std::vector<QString> outputRequirements;
};

void to_json(json::Json& j, const ActionPromptPayload& payload);

} // namespace keldra
