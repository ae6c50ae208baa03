/*
 * Holds exactly one blocker at a time as a variant, with the details needed to word it, and
 * compares by value, so two needs are equal only when both the kind and its details match.
 */
#pragma once

#include "codebase/CodebaseConnectionStatus.h"
#include "codebase/CodexLocator.h"

#include <QString>

#include <variant>

namespace keldra {

// What stands between a step's chosen folder and a draft grounded in it.
struct CodebaseNeed {
    struct Folder {
        CodebaseConnectionStatus status;
        bool operator==(const Folder&) const = default;
    };
    struct Codex {
        CodexSetup setup;
        bool operator==(const Codex&) const = default;
    };
    struct Service {
        QString message;
        bool operator==(const Service&) const = default;
    };
    // Carries nothing, so any two of these compare equal.
    struct Authorization {
        bool operator==(const Authorization&) const = default;
    };
    using Value = std::variant<Folder, Codex, Service, Authorization>;
    Value value;

    QString message() const;
    bool operator==(const CodebaseNeed&) const = default;
};

} // namespace keldra
