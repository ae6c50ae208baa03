#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

// Whether a connected folder can be used now.
struct CodebaseConnectionStatus {
    // A folder the service read as a Git checkout.
    struct Details {
        QString repository;
        // None on a detached head.
        std::optional<QString> branch;
        QString commit;
        bool hasLocalChanges = false;
        bool isLinkedWorktree = false;
        QString root;

        bool operator==(const Details&) const = default;
    };
    // No longer at its path, but found at this place.
    struct Moved {
        QString path;
        bool operator==(const Moved&) const = default;
    };
    // The service refused the folder as a checkout; its message, maybe empty.
    struct NotGit {
        QString message;
        bool operator==(const NotGit&) const = default;
    };
    // The check failed otherwise; the failure's sentence.
    struct Unavailable {
        QString message;
        bool operator==(const Unavailable&) const = default;
    };
    // Being checked, or never checked.
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    // Not at its path and not to be found.
    struct Missing {
        bool operator==(const Missing&) const = default;
    };

    using Value = std::variant<Details, Moved, NotGit, Unavailable, Checking, Missing>;
    Value value = Checking{};

    bool operator==(const CodebaseConnectionStatus&) const = default;
    const Details* ready() const { return std::get_if<Details>(&value); }
};

} // namespace keldra
