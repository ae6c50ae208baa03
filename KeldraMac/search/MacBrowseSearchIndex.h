#pragma once

#include "search/MacSearchResult.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keldra {

class MacBrowseItem;

// The haystacks of a list of items as one lower-cased UTF-8 text, with what a search tests of each
// item beside it (its kind, a known type, a status mark), so that a keystroke reads a few bytes per
// item in sequence and never the items themselves.
class MacBrowseSearchIndex {
public:
    MacBrowseSearchIndex() = default;
    explicit MacBrowseSearchIndex(const std::vector<MacBrowseItem>& items);

    // Adds an item after those held, `knownType` being what its hasKnownType() says: a loader
    // adds each item as it reads it, while its texts are still in the cache.
    void add(const MacBrowseItem& item, bool knownType);
    // Adds the items of another index after those held.
    void append(const MacBrowseSearchIndex& other);

    std::size_t size() const { return traits_.size(); }
    // The positions, ascending, of the items of a known type and of the kind (any when none) whose
    // haystack holds every word; the words are lower-cased already.
    std::vector<std::uint32_t> find(const QStringList& words, std::optional<MacSearchResult::Kind> kind) const;
    // Whether the item at the position has a status label.
    bool isMarked(std::uint32_t at) const { return (traits_[at] & markedTrait) != 0; }

    bool operator==(const MacBrowseSearchIndex&) const = default;

private:
    static constexpr std::uint8_t kindMask = 0x0f;
    static constexpr std::uint8_t knownTrait = 0x10;
    static constexpr std::uint8_t markedTrait = 0x20;

    bool fits(std::uint32_t at, std::optional<MacSearchResult::Kind> kind) const;
    bool holds(std::uint32_t at, const std::string& word) const;
    std::size_t startOf(std::uint32_t at) const { return at == 0 ? 0 : ends_[at - 1]; }

    std::string text_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::uint8_t> traits_;
};

} // namespace keldra
