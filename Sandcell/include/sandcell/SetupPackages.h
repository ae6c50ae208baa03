#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace sandcell {

// The package check run in a notebook's kernel: what the requirements lack, and what pip said.
struct SetupPackages {
    struct Report {
        // Requirements not satisfied before installing.
        std::vector<QString> missing;
        std::vector<QString> installed;
        // The end of pip's error output (else its standard output); none when pip succeeded or did
        // not run.
        std::optional<QString> error;
        // Installed packages neither in the image's base set nor needed by the requirements, sorted.
        std::vector<QString> extras;
        bool operator==(const Report&) const = default;
    };
};

} // namespace sandcell
