#pragma once

#include "api/models/CaptureInputValue.h"
#include "api/models/MemoryType.h"

#include <QString>

#include <map>

namespace keldra {

// The kind of memory being recorded (a context-pack id) and its inputs by key.
struct CaptureSelection {
    QString captureType = QStringLiteral("meeting-notes");
    std::map<QString, CaptureInputValue> captureInputs;

    CaptureSelection() = default;
    CaptureSelection(MemoryType type, std::map<QString, CaptureInputValue> inputs);

    bool operator==(const CaptureSelection&) const = default;
};

} // namespace keldra
