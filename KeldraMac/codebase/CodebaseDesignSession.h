#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace keldra {

// A design the codebase service has prepared, and how far its run has come.
struct CodebaseDesignSession {
    enum class State { prepared, attached, finishing };
    enum class Stage { claimed, investigating, delivering, delivered, interrupted };

    QUuid designID;
    State state = State::prepared;
    std::optional<QString> workerID;
    std::optional<QDateTime> expiresAt;
    std::optional<Stage> stage;

    bool operator==(const CodebaseDesignSession&) const = default;
};

} // namespace keldra
