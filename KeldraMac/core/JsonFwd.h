/*
 * Gives nlohmann's insertion-ordered JSON type a short name and declares the JsonCoder template.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace keldra::json {

using Json = nlohmann::ordered_json;

template <class T>
struct JsonCoder;

} // namespace keldra::json
