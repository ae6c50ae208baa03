/*
 * Maps asset types to their part in the work list through one table, built from the asset kinds on
 * first use and only read after that. UTF-16 and Latin-1 lookups share the same buckets.
 * workRole() and isWorkAssetType() try the text as it stands and fold its case only after a miss.
 */
#include "work/WorkRole.h"

#include "api/models/AssetKindDefinition.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace keldra {

namespace {

std::optional<WorkRole> roleOfWord(const QString& word)
{
    if (word == QLatin1String("work-hosted"))
        return WorkRole::hosted;
    if (word == QLatin1String("work-plan"))
        return WorkRole::plan;
    if (word == QLatin1String("work-local"))
        return WorkRole::local;
    return std::nullopt;
}

// Every rebuild of the work list asks for each asset's role several times: a table by id, built
// once, bucketed by length and end letters, so a lookup compares a text or two instead of hashing
// it whole.
class WorkRoleTable {
public:
    WorkRoleTable()
    {
        for (const AssetKindDefinition& kind : AssetKindDefinition::all()) {
            // Kinds with any other role word are left out, which is how they come to have no work
            // role. An empty id is skipped because bucketOf() needs a first and a last character.
            const std::optional<WorkRole> role = roleOfWord(kind.role);
            if (role && !kind.id.isEmpty())
                buckets_[bucketOf(kind.id)].push_back(Entry{kind.id, *role});
        }
    }

    // An asset type read as a kind's shared id is that id itself: its characters are not compared.
    const WorkRole* find(QStringView type) const
    {
        const Entry* entry = entryOf(type);
        return entry ? &entry->role : nullptr;
    }

    // Points into the table, which does not change once built, so the pointer stays valid for
    // callers to share.
    const QString* id(QLatin1StringView type) const
    {
        const Entry* entry = entryOf(type);
        return entry ? &entry->id : nullptr;
    }

    QSet<QString> ids() const
    {
        QSet<QString> all;
        for (const std::vector<Entry>& bucket : buckets_) {
            for (const Entry& entry : bucket)
                all.insert(entry.id);
        }
        return all;
    }

private:
    struct Entry {
        QString id;
        WorkRole role;
    };

    template <class Text>
    const Entry* entryOf(Text type) const
    {
        if (type.isEmpty())
            return nullptr;
        for (const Entry& entry : buckets_[bucketOf(type)]) {
            if constexpr (std::is_same_v<Text, QStringView>) {
                // The size must match too, since a view of just the start of an id has the same
                // address.
                if (entry.id.constData() == type.data() && entry.id.size() == type.size())
                    return &entry;
            }
            if (entry.id == type)
                return &entry;
        }
        return nullptr;
    }

    template <class Text>
    static std::size_t bucketOf(Text type)
    {
        // Must give the same bucket for a text in either encoding, or Latin-1 lookups would miss.
        // For "ab": 2 * 7 + 97 + 98 * 3 = 405, and 405 % 64 = 21.
        return (std::size_t(type.size()) * 7 + QChar(type.front()).unicode() + QChar(type.back()).unicode() * 3) % bucketCount;
    }

    static constexpr std::size_t bucketCount = 64;
    std::array<std::vector<Entry>, bucketCount> buckets_;
};

const WorkRoleTable& roleTable()
{
    static const WorkRoleTable table;
    return table;
}

} // namespace

std::optional<WorkRole> workRole(const QString& assetType)
{
    const WorkRoleTable& roles = roleTable();
    const WorkRole* found = roles.find(assetType);
    // Lower-casing can allocate a new string, so it waits until the exact lookup has missed.
    if (!found)
        found = roles.find(assetType.toLower());
    if (!found)
        return std::nullopt;
    return *found;
}

const QString* workAssetTypeId(QLatin1StringView type)
{
    return roleTable().id(type);
}

const QSet<QString>& workAssetTypeIDs()
{
    static const QSet<QString> ids = roleTable().ids();
    return ids;
}

bool isWorkAssetType(std::string_view type)
{
    if (workAssetTypeId(QLatin1StringView(type.data(), qsizetype(type.size()))))
        return true;
    const auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
    // Without capitals folding would change nothing, so the first miss is final.
    if (std::none_of(type.begin(), type.end(), isCapital))
        return false;
    std::string folded(type);
    // Folds A to Z only and leaves other bytes alone.
    for (char& c : folded)
        c = isCapital(c) ? char(c - 'A' + 'a') : c;
    return workAssetTypeId(QLatin1StringView(folded.data(), qsizetype(folded.size()))) != nullptr;
}

} // namespace keldra
