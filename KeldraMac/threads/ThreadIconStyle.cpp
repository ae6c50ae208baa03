/*
 * Picks the icon and tint pair for a Thread from an optional symbol name, and answers whether a
 * name is in the icon set. The two answers are independent: the tint is worked out without asking
 * whether the symbol exists. The colour pairs are built on first use and then only read, while the
 * lookup answers sit in one shared map whose mutex is held for each read and write.
 */
#include "ThreadIconStyle.h"

#include "core/Fnv1a64.h"
#include "ui/AccentPalette.h"
#include "ui/Symbols.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <cstdint>
#include <utility>

namespace keldra {

namespace {

constexpr std::size_t paletteSize = 8;
// Must stay below paletteSize, as it indexes the palette unchecked.
constexpr std::size_t defaultPaletteEntry = 2;
constexpr qsizetype longestSymbolName = 64;

using ColorPair = std::pair<QColor, QColor>;

const std::array<ColorPair, paletteSize>& threadIconPalette()
{
    static const std::array<ColorPair, paletteSize> palette = [] {
        std::array<ColorPair, paletteSize> pairs;
        for (std::size_t i = 0; i < paletteSize; ++i)
            pairs[i] = {accent_palette::accentForeground(static_cast<int>(i)),
                        accent_palette::accentBackground(static_cast<int>(i))};
        return pairs;
    }();
    return palette;
}

struct SymbolAvailabilityCache {
    QMutex mutex;
    QHash<QString, bool> answers;
};

SymbolAvailabilityCache& symbolAvailabilityCache()
{
    static SymbolAvailabilityCache cache;
    return cache;
}

} // namespace

ThreadIconStyle threadIconStyle(const std::optional<QString>& symbolName)
{
    if (!symbolName) {
        const ColorPair& pair = threadIconPalette()[defaultPaletteEntry];
        return {QStringLiteral("text.bubble"), pair.first, pair.second};
    }
    // The remainder keeps the index within 0 to 7: a hash of 21 picks pair 5. A present but empty
    // name is hashed too and does not get the default.
    const ColorPair& pair = threadIconPalette()[fnv1a64(symbolName->toUtf8()) % paletteSize];
    return {*symbolName, pair.first, pair.second};
}

bool isAvailableSymbol(const QString& name)
{
    if (name.isEmpty() || name.size() > longestSymbolName)
        return false;
    SymbolAvailabilityCache& cache = symbolAvailabilityCache();
    {
        QMutexLocker lock(&cache.mutex);
        const auto found = cache.answers.constFind(name);
        if (found != cache.answers.constEnd())
            return *found;
    }
    // Looked up outside the lock: two threads may ask for one name at once, with the same answer.
    const bool available = Symbols::exists(name);
    // When two threads looked up the same name, the second insert just replaces an equal answer.
    QMutexLocker lock(&cache.mutex);
    cache.answers.insert(name, available);
    return available;
}

} // namespace keldra
