#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

// The service's verdict on a Codex program; `path` is the one asked about, none when the tool looked.
struct CodexCheck {
    std::optional<QString> path;
    std::optional<QString> version;
    bool ready = false;
    std::optional<QString> problem;

    bool operator==(const CodexCheck&) const = default;
};

// Whatever judges a Codex program: the codebase service. Throws CodebaseServiceError.
class CodexChecking {
public:
    virtual ~CodexChecking() = default;
    virtual QCoro::Task<CodexCheck> checkCodex(std::optional<QString> path) = 0;
};

} // namespace keldra
