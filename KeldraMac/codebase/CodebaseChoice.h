#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace keldra {

// A codebase that can be offered to a chat: a ready, authorised connection.
struct CodebaseChoice {
    QUuid id;
    QString name;
    std::optional<QString> repository;

    bool operator==(const CodebaseChoice&) const = default;
};

} // namespace keldra
