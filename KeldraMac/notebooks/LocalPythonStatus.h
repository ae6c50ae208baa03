#pragma once

#include <QString>

#include <optional>

namespace keldra {

// Whether this computer can run Python for a chat now; when not, a machine-readable reason and a
// sentence telling the user what to do.
struct LocalPythonStatus {
    bool ready = false;
    std::optional<QString> reason;
    std::optional<QString> fix;

    bool operator==(const LocalPythonStatus&) const = default;
};

} // namespace keldra
