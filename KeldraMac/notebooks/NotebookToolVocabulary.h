#pragma once

#include "api/models/AnyCodableValue.h"

#include <QString>

#include <map>
#include <optional>
#include <set>

namespace keldra {

// The notebook tools an assistant chat calls, by which a tool call is known as a notebook one,
// and the readers and phrases its activity lines stand on.

// The twelve tool names, lower-case: callers lower-case a tool's name before asking.
const std::set<QString>& notebookToolNames();

// An int as it is; a double truncated toward zero when it is finite and within 64 bits.
std::optional<qint64> notebookToolInteger(const AnyCodableValue& value);
// The member under the key of a dictionary; none for any other value or a missing key.
std::optional<AnyCodableValue> notebookToolMember(const QString& key, const AnyCodableValue& value);
// "label: not found", "label: 1 match", "label: 12 matches".
QString notebookToolMatchPhrase(const QString& label, qint64 count);
// "1 file", "3 files", with " under " and the input's "under" text when it holds one.
QString notebookToolFilePhrase(qint64 count, const std::optional<std::map<QString, AnyCodableValue>>& input);

} // namespace keldra
