#pragma once

#include "core/JsonFwd.h"

#include <QtGlobal>

namespace keldra {

// How many thread icons the backend labelled and how many are left. Both members required.
struct ThreadIconLabelResult {
    qint64 labeled = 0;
    qint64 remaining = 0;
};

void from_json(const json::Json& j, ThreadIconLabelResult& result);

} // namespace keldra
