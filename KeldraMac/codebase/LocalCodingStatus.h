#pragma once

#include <QString>

#include <optional>

namespace keldra {

// Whether a chat can ask its codebase on this computer, and if not, why and what to do.
struct LocalCodingStatus {
    bool ready = false;
    std::optional<QString> reason; // lower-case code, "folder_missing", "not_authorized"
    std::optional<QString> fix;
    std::optional<QString> codebase;
    std::optional<QString> device;
    bool needsChoice = false;

    bool operator==(const LocalCodingStatus&) const = default;
};

} // namespace keldra
