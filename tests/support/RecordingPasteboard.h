#pragma once

#include "platform/Pasteboard.h"

#include <vector>

namespace keldra::test {

// A clipboard that keeps every copy, for reading back what a command copied.
class RecordingPasteboard : public Pasteboard {
public:
    void setContents(const PasteboardContents& contents) override { copies.push_back(contents); }

    std::vector<PasteboardContents> copies;
};

} // namespace keldra::test
