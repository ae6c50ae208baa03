#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

// A person filled into a capture input, the counterpart of a one-on-one for instance.
struct CapturePerson {
    QString name;
    std::optional<QString> email;

    bool operator==(const CapturePerson&) const = default;
};

// One filled-in input of a capture type: a person, or a text (also the chosen option of a choice).
// Its JSON form is a single value: the text as a string, the person as {"name", "email"}.
struct CaptureInputValue {
    std::variant<CapturePerson, QString> value;

    static CaptureInputValue person(CapturePerson person) { return {std::move(person)}; }
    static CaptureInputValue text(QString text) { return {std::move(text)}; }

    // The text, or the person's name, without surrounding white space; a value is blank when this
    // is empty.
    QString trimmedText() const;

    bool operator==(const CaptureInputValue&) const = default;
};

void from_json(const json::Json& j, CapturePerson& person);
void to_json(json::Json& j, const CapturePerson& person);
// A string reads as a text; anything else must be a person object.
void from_json(const json::Json& j, CaptureInputValue& input);
void to_json(json::Json& j, const CaptureInputValue& input);

} // namespace keldra
