#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

enum class ContextPackFamily { recording, document };
enum class ContextPackInputKind { person, text, choice };

namespace context_pack_family {
QString toRaw(ContextPackFamily family);
// Exact, case-sensitive match; any other text gives none.
std::optional<ContextPackFamily> fromRaw(const QString& raw);
} // namespace context_pack_family

namespace context_pack_input_kind {
QString toRaw(ContextPackInputKind kind);
// Exact, case-sensitive match; any other text gives none.
std::optional<ContextPackInputKind> fromRaw(const QString& raw);
} // namespace context_pack_input_kind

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

    // The fourteen packs, in catalogue order. This and the collections below are built once, on
    // first use, and never change.
    static const std::vector<ContextPackDefinition>& catalogue();
    // By exact, case-sensitive id; an unknown id gives none.
    static const ContextPackDefinition* byId(const QString& id);
    // The recording packs offered when choosing what to capture, in catalogue order.
    static const std::vector<const ContextPackDefinition*>& offeredRecordingPacks();
    // Every recording pack, offered or not, in catalogue order.
    static const std::vector<const ContextPackDefinition*>& recordingPacks();
};

size_t qHash(const ContextPackInputOption& option, size_t seed = 0) noexcept;
size_t qHash(const ContextPackInput& input, size_t seed = 0) noexcept;
size_t qHash(const ContextPackDefinition& pack, size_t seed = 0) noexcept;

} // namespace keldra
