#pragma once

#include "sandcell/RuntimeManifest.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <QtGlobal>

namespace sandcell {

// The readers of the runtime records: a required key of the right JSON type, or RuntimeRecordError.
namespace RuntimeRecordJSON {

const nlohmann::json& member(const nlohmann::json& object, const char* key);
QString text(const nlohmann::json& object, const char* key);
qint64 integer(const nlohmann::json& object, const char* key);
double number(const nlohmann::json& object, const char* key);
const nlohmann::json& object(const nlohmann::json& object, const char* key);
// The document of a record, or RuntimeRecordError when it is not a JSON object.
nlohmann::json parseObject(const QByteArray& json);

nlohmann::json manifestJSON(const RuntimeManifest& manifest);
RuntimeManifest manifestFrom(const nlohmann::json& json);

} // namespace RuntimeRecordJSON

} // namespace sandcell
