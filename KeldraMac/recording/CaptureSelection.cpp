#include "recording/CaptureSelection.h"

#include "app/MemoryTypeContextPack.h"

namespace keldra {

CaptureSelection::CaptureSelection(MemoryType type, std::map<QString, CaptureInputValue> inputs)
    : captureType(memory_type::contextPackId(type))
    , captureInputs(std::move(inputs))
{
}

} // namespace keldra
