#include "search/MacBrowseSearchIndex.h"

#include "search/MacBrowseItem.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace keldra {

namespace {

#if defined(__SSE2__)
// ASCII bytes with their capitals lowered.
__m128i loweredAsciiBytes(__m128i bytes)
{
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
    return _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
}
#endif

// Appends the UTF-8 of the parts lower-cased, separated by spaces; false, having appended nothing,
// when a part holds a character outside ASCII that lower-casing changes, or a surrogate: only the
// full case mapping of the whole text may lower those.
bool appendLowered(std::string& to, std::initializer_list<const QString*> parts)
{
    std::size_t length = parts.size() - 1;
    for (const QString* part : parts)
        length += std::size_t(part->size());
    const std::size_t start = to.size();
    to.resize(start + 3 * length);
    char* out = to.data() + start;
    bool first = true;
    for (const QString* part : parts) {
        if (!first)
            *out++ = ' ';
        first = false;
        const char16_t* const units = QStringView(*part).utf16();
        const qsizetype count = part->size();
        qsizetype i = 0;
#if defined(__SSE2__)
        // Eight ASCII characters at a time: narrowed to bytes (a unit past 0xff saturates, so any
        // unit outside ASCII leaves a byte's top bit set), the capitals among them lowered.
        for (; i + 8 <= count; i += 8) {
            const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i bytes = _mm_packus_epi16(wide, wide);
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), loweredAsciiBytes(bytes));
            out += 8;
        }
        // The rest of a part of eight or more that is ASCII so far as its last eight, some lowered
        // again.
        if (i < count && count - i < 8 && count >= 8) {
            const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + count - 8));
            const __m128i bytes = _mm_packus_epi16(wide, wide);
            if (_mm_movemask_epi8(bytes) == 0) {
                out += count - i;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out - 8), loweredAsciiBytes(bytes));
                i = count;
            }
        }
#endif
        if constexpr (std::endian::native == std::endian::little) {
            // Four ASCII characters at a time, lowered without a branch; the first group holding
            // another character goes on one by one.
            for (; i + 4 <= count; i += 4) {
                std::uint64_t group;
                std::memcpy(&group, units + i, sizeof group);
                if (group & 0xff80ff80ff80ff80ull)
                    break;
                // Bit 7 of a unit's lane: at least "A", and not past "Z".
                const std::uint64_t upper =
                    (group + 0x003f003f003f003full) & ~(group + 0x0025002500250025ull) & 0x0080008000800080ull;
                group |= upper >> 2;
                const auto bytes = std::uint32_t((group & 0xff) | ((group >> 8) & 0xff00) | ((group >> 16) & 0xff0000) |
                                                 ((group >> 24) & 0xff000000));
                std::memcpy(out, &bytes, sizeof bytes);
                out += sizeof bytes;
            }
        }
        for (; i < count; ++i) {
            const char16_t c = units[i];
            if (c < 0x80) {
                *out++ = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
            } else if (QChar::isSurrogate(c) || QChar::toLower(char32_t(c)) != c) {
                to.resize(start);
                return false;
            } else if (c < 0x800) {
                *out++ = char(0xc0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3f));
            } else {
                *out++ = char(0xe0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3f));
                *out++ = char(0x80 | (c & 0x3f));
            }
        }
    }
    to.resize(std::size_t(out - to.data()));
    return true;
}

} // namespace

MacBrowseSearchIndex::MacBrowseSearchIndex(const std::vector<MacBrowseItem>& items)
{
    ends_.reserve(items.size());
    traits_.reserve(items.size());
    // Whether a document type is known, asked once per type.
    std::unordered_map<QString, bool> knownTypes;
    const auto isKnown = [&](const MacBrowseItem& item) {
        if (item.kind() != MacSearchResult::Kind::document || !item.documentType)
            return true;
        const auto [known, added] = knownTypes.try_emplace(*item.documentType);
        if (added)
            known->second = item.hasKnownType();
        return known->second;
    };
    for (const MacBrowseItem& item : items)
        add(item, isKnown(item));
}

void MacBrowseSearchIndex::add(const MacBrowseItem& item, bool knownType)
{
    if (!appendLowered(text_, {&item.title, &item.subtitle, &item.searchText}))
        text_ += item.haystack().toStdString();
    ends_.push_back(std::uint32_t(text_.size()));
    std::uint8_t traits = std::uint8_t(mac_search_kind::raw(item.kind()));
    if (knownType)
        traits |= knownTrait;
    if (item.statusLabel())
        traits |= markedTrait;
    traits_.push_back(traits);
}

void MacBrowseSearchIndex::append(const MacBrowseSearchIndex& other)
{
    const auto offset = std::uint32_t(text_.size());
    text_ += other.text_;
    ends_.reserve(ends_.size() + other.ends_.size());
    for (const std::uint32_t end : other.ends_)
        ends_.push_back(offset + end);
    traits_.insert(traits_.end(), other.traits_.begin(), other.traits_.end());
}

bool MacBrowseSearchIndex::fits(std::uint32_t at, std::optional<MacSearchResult::Kind> kind) const
{
    const std::uint8_t traits = traits_[at];
    return (traits & knownTrait) && (!kind || (traits & kindMask) == mac_search_kind::raw(*kind));
}

bool MacBrowseSearchIndex::holds(std::uint32_t at, const std::string& word) const
{
    const std::size_t start = startOf(at);
    return memmem(text_.data() + start, ends_[at] - start, word.data(), word.size()) != nullptr;
}

std::vector<std::uint32_t> MacBrowseSearchIndex::find(const QStringList& words, std::optional<MacSearchResult::Kind> kind) const
{
    std::vector<std::uint32_t> found;
    if (words.isEmpty()) {
        for (std::uint32_t at = 0; at < traits_.size(); ++at) {
            if (fits(at, kind))
                found.push_back(at);
        }
        return found;
    }
    std::vector<std::string> needles;
    for (const QString& word : words)
        needles.push_back(word.toStdString());
    // The longest word is looked for through the whole text, which passes over most items at once;
    // the others only inside the items it was found in.
    std::stable_sort(needles.begin(), needles.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    const std::string& first = needles.front();
    const char* text = text_.data();
    std::size_t from = 0;
    std::uint32_t at = 0;
    while (from < text_.size()) {
        const void* hit = memmem(text + from, text_.size() - from, first.data(), first.size());
        if (!hit)
            break;
        const std::size_t offset = std::size_t(static_cast<const char*>(hit) - text);
        at = std::uint32_t(std::upper_bound(ends_.begin() + at, ends_.end(), offset) - ends_.begin());
        if (offset + first.size() > ends_[at]) {
            // The hit runs on into the next item's text.
            from = offset + 1;
            continue;
        }
        if (fits(at, kind) && std::all_of(needles.begin() + 1, needles.end(),
                                          [&](const std::string& word) { return holds(at, word); }))
            found.push_back(at);
        from = ends_[at];
    }
    return found;
}

} // namespace keldra
