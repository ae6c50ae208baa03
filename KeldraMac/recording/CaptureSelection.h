#pragma once

#include "api/models/CaptureInputValue.h"
#include "api/models/MemoryType.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

struct ContextPackInput;

// The kind of memory being recorded (a context-pack id) and its inputs by key.
struct CaptureSelection {
    QString captureType = QStringLiteral("meeting-notes");
    std::map<QString, CaptureInputValue> captureInputs;

    CaptureSelection() = default;
    // The type's pack id with the inputs as given.
    CaptureSelection(MemoryType type, std::map<QString, CaptureInputValue> inputs);
    // The inputs read back from their stored JSON text; text that does not decode gives none.
    CaptureSelection(QString captureType, const std::optional<QString>& inputsJSON);

    // Stores the value as given, or removes the key when the value is absent or blank.
    void setInput(std::optional<CaptureInputValue> value, const QString& key);
    // Takes the type's pack id and keeps only the inputs that pack declares.
    void switchType(MemoryType type);
    // The required inputs of the pack not yet satisfied, in the pack's order.
    std::vector<ContextPackInput> missingRequiredInputs() const;
    // The stored option id when it is one of the input's options, else the input's default.
    std::optional<QString> choiceValue(const ContextPackInput& input) const;
    // The inputs as JSON text with sorted keys; none when there are no inputs.
    std::optional<QString> captureInputsJSON() const;

    bool operator==(const CaptureSelection&) const = default;
};

// {"captureType", "captureInputs"}, both required.
void from_json(const json::Json& j, CaptureSelection& selection);
void to_json(json::Json& j, const CaptureSelection& selection);

} // namespace keldra
