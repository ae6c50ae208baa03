#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

enum class ContextPackFamily { recording, document };
enum class ContextPackInputKind { person, text, choice };

struct ContextPackInputOption {
    QString id;
    QString label;

    bool operator==(const ContextPackInputOption&) const = default;
};

// One input a pack asks for when it is captured; its key is unique within the pack.
struct ContextPackInput {
    QString key;
    ContextPackInputKind kind = ContextPackInputKind::text;
    QString label;
    bool required = false;
    std::optional<QString> fallback;
    std::vector<ContextPackInputOption> options;
    std::optional<QString> defaultOption;

    bool operator==(const ContextPackInput&) const = default;
};

// One kind of captured memory or generated document of the built-in catalogue.
struct ContextPackDefinition {
    QString id;
    int version = 1;
    ContextPackFamily family = ContextPackFamily::recording;
    QString label;
    QString plural;
    QString symbol;
    bool offered = false;
    std::vector<ContextPackInput> inputs;
    std::vector<QString> fields;
    std::optional<QString> variantInput;

    bool operator==(const ContextPackDefinition&) const = default;

    // The fourteen packs, in catalogue order; built once.
    static const std::vector<ContextPackDefinition>& catalogue();
    // By exact id; an unknown id gives none.
    static const ContextPackDefinition* byId(const QString& id);
};

} // namespace keldra
