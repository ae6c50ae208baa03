/*
 * Turns one notebook output row into a JSON object. The index and output type are written every
 * time, the other fields only when they are set, so an unset field leaves no key.
 */
#include "sandcell/OutputRow.h"

namespace sandcell {

JSONValue OutputRow::toJSON() const
{
    JSONValue::Object row{{"index", index}, {"outputType", outputType}};
    const auto put = [&row](const char* key, const auto& field) {
        if (field)
            row.insert_or_assign(QString::fromLatin1(key), JSONValue(*field));
    };
    put("name", name);
    put("text", text);
    put("data", data);
    put("metadata", metadata);
    put("executionCount", executionCount);
    put("ename", ename);
    put("evalue", evalue);
    if (traceback) {
        // Converted on its own because each line must become a JSON value of the array.
        JSONValue::Array lines(traceback->begin(), traceback->end());
        row.insert_or_assign(QStringLiteral("traceback"), std::move(lines));
    }
    put("displayId", displayId);
    put("truncated", truncated);
    return row;
}

} // namespace sandcell
