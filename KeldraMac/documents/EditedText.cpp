#include "documents/EditedText.h"

#include <algorithm>

namespace keldra {

namespace {

constexpr std::chrono::seconds formerBaseLifetime{60};
constexpr std::size_t formerBaseLimit = 8;

} // namespace

void EditedText::advanceBase(QString text, Timestamp at)
{
    formerBases.push_back({std::move(base), at});
    base = std::move(text);
    std::erase_if(formerBases, [&](const FormerBase& former) { return former.at < at - formerBaseLifetime; });
    if (formerBases.size() > formerBaseLimit)
        formerBases.erase(formerBases.begin(), formerBases.end() - formerBaseLimit);
}

} // namespace keldra
