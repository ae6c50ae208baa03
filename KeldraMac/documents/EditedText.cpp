/*
 * Keeps the user's edits in step with texts arriving from the server. absorb sorts out known texts
 * and late echoes, then adopts or merges the rest, and moves the base through advanceBase, which
 * remembers the replaced one. That short memory is what lets a later absorb recognise an echo.
 */
#include "documents/EditedText.h"

#include "documents/ThreeWayMerge.h"

#include <algorithm>

namespace keldra {

namespace {

constexpr std::chrono::seconds formerBaseLifetime{60};
constexpr std::size_t formerBaseLimit = 8;

} // namespace

void EditedText::advanceBase(QString text, Timestamp at)
{
    if (ThreeWayMerge::equivalent(text, base))
        return;
    formerBases.push_back({std::move(base), at});
    base = std::move(text);
    // The entry just added has age 0 and stays. The list is in order of arrival, so the size limit
    // below drops from the front: of nine entries the first goes.
    std::erase_if(formerBases, [&](const FormerBase& former) { return at - former.at >= formerBaseLifetime; });
    if (formerBases.size() > formerBaseLimit)
        formerBases.erase(formerBases.begin(), formerBases.end() - formerBaseLimit);
}

EditedText::AbsorbOutcome EditedText::absorb(const QString& server, Timestamp at)
{
    if (ThreeWayMerge::equivalent(server, base))
        return AbsorbOutcome::ignored;
    // A save of ours coming back late.
    const bool echo = std::any_of(formerBases.begin(), formerBases.end(), [&](const FormerBase& former) {
        // The age is tested again because old entries are removed only when the base advances. A
        // base replaced at second 10 is an echo until second 69; from second 70 the same text
        // counts as new.
        return at - former.at < formerBaseLifetime && ThreeWayMerge::equivalent(former.text, server);
    });
    if (echo)
        return AbsorbOutcome::ignored;
    if (ThreeWayMerge::equivalent(local, base)) {
        advanceBase(server, at);
        local = server;
        return AbsorbOutcome::adopted;
    }
    // Merges before the base moves, since the old base is the common ancestor of both sides. After
    // a conflict the base has still advanced, so the next merge starts from this server text.
    std::optional<QString> merged = ThreeWayMerge::merge(base, local, server);
    advanceBase(server, at);
    if (!merged)
        return AbsorbOutcome::conflict;
    local = std::move(*merged);
    return AbsorbOutcome::merged;
}

} // namespace keldra
