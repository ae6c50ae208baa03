#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace keldra {

// One kind of asset: how it is named and drawn, and what part it plays in the work list. Lookups
// lower-case the asset type first, so they are case-insensitive.
struct AssetKindDefinition {
    enum class Family { email, document, slides };

    // The kind as stored in an asset's type, lower case.
    QString id;
    QString label;
    // The symbol name of the kind's icon.
    QString symbol;
    Family family = Family::document;
    // "work-hosted", "work-plan", "work-local" or one of the evidence roles.
    QString role;

    bool operator==(const AssetKindDefinition&) const = default;

    // The table, in its fixed order.
    static const std::vector<AssetKindDefinition>& all();
    // The table by id, built once: list rows and view bodies look kinds up on every pass.
    static const QHash<QString, AssetKindDefinition>& byId();
    static std::optional<AssetKindDefinition> definition(const QString& kind);
    // "Document" for a kind that is not in the table.
    static QString labelFor(const QString& kind);
    // "doc.fill" for a kind that is not in the table.
    static QString symbolFor(const QString& kind);
    // A kind of the table whose family is email.
    static bool isEmail(const QString& kind);
};

// The kinds that open in the rich text editor: a fixed list, not derived from the table.
const std::set<QString>& richTextKinds();
// The kinds that may carry a packet, read in the packet reader.
const std::set<QString>& designReaderKinds();
// The kinds whose menu offers "Rewrite as".
const std::set<QString>& rewritableKinds();

// A condition that keeps rows of the known kinds: "lower(<column>) IN (?, ?, ...)" with one
// placeholder per kind, and the kind names to bind to them in the same order.
struct AssetKindFilter {
    QString sql;
    std::vector<QString> arguments;
};

AssetKindFilter assetKindFilterSQL(const QString& column);

} // namespace keldra
