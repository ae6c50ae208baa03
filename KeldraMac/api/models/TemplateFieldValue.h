#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <variant>
#include <vector>

namespace keldra {

// The value of one template field of a memory summary: a text or a list of texts, written in JSON
// as the bare value.
class TemplateFieldValue {
public:
    static TemplateFieldValue string(QString text);
    static TemplateFieldValue array(std::vector<QString> items);

    TemplateFieldValue() = default;

    const QString* text() const { return std::get_if<QString>(&value_); }
    const std::vector<QString>* items() const { return std::get_if<std::vector<QString>>(&value_); }

    bool operator==(const TemplateFieldValue&) const = default;

private:
    std::variant<QString, std::vector<QString>> value_;
};

// Never fails: a list of texts is an array, a text a string, and anything else the empty string.
void from_json(const json::Json& j, TemplateFieldValue& value);
void to_json(json::Json& j, const TemplateFieldValue& value);

} // namespace keldra
