#pragma once

#include "api/models/CaptureInputValue.h"
#include "api/models/MemoryType.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

// The kind of memory being recorded (a context-pack id) and its inputs by key.
struct CaptureSelection {
    QString captureType = QStringLiteral("meeting-notes");
    std::map<QString, CaptureInputValue> captureInputs;

    CaptureSelection() = default;
    CaptureSelection(MemoryType type, std::map<QString, CaptureInputValue> inputs);

    // Takes the type's pack id and keeps only the inputs that pack declares.
    void switchType(MemoryType type);
    // The inputs as JSON text with sorted keys; none when there are no inputs.
    std::optional<QString> captureInputsJSON() const;

    bool operator==(const CaptureSelection&) const = default;
};

} // namespace keldra
