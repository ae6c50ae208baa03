/*
 * Translates between the home list's sections and the keyed groups of MacPinnedGroupHeader, which
 * does the pinning. Sections go in as raw keys with a title and a count, and placement turns the
 * key of the pinned group back into a section.
 */
#include "threads/views/MacPinnedSectionHeader.h"

namespace keldra {

MacPinnedSectionHeader::MacPinnedSectionHeader(const std::vector<MacThreadGroup>& groups, MacPinnedHeaders& headers,
                                               QWidget* parent)
    : MacPinnedGroupHeader(pinnedGroups(groups), headers, parent)
{
}

void MacPinnedSectionHeader::setGroups(const std::vector<MacThreadGroup>& groups)
{
    MacPinnedGroupHeader::setGroups(pinnedGroups(groups));
}

std::vector<MacPinnedGroupHeader::Group> MacPinnedSectionHeader::pinnedGroups(const std::vector<MacThreadGroup>& groups)
{
    std::vector<Group> pinned;
    pinned.reserve(groups.size());
    // Order is kept and a group without threads still gets an entry, with count 0, so positions
    // match those of the list.
    for (const MacThreadGroup& group : groups)
        pinned.push_back(pinnedGroup(group.section, int(group.threads.size())));
    return pinned;
}

MacPinnedGroupHeader::Group MacPinnedSectionHeader::pinnedGroup(ThreadListSection section, int count)
{
    return {thread_list_section::toRaw(section), title(section), count};
}

QString MacPinnedSectionHeader::title(ThreadListSection section)
{
    switch (section) {
    case ThreadListSection::action:
        return tr("Action owed");
    case ThreadListSection::other:
        return tr("Unclear / other");
    case ThreadListSection::resolved:
        return tr("Resolved");
    }
    // Reached only by a value outside the three named sections.
    return {};
}

std::optional<MacPinnedSectionHeader::Placement> MacPinnedSectionHeader::placement(
    const std::vector<MacThreadGroup>& groups, const MacPinnedHeaders& headers)
{
    const auto pinned = MacPinnedGroupHeader::placement(pinnedGroups(groups), headers);
    if (!pinned)
        return std::nullopt;
    const auto section = thread_list_section::fromRaw(pinned->group.key);
    // The key was written by toRaw in pinnedGroup; the dereference relies on fromRaw knowing each
    // key that toRaw gives.
    return Placement{*section, pinned->group.count, pinned->offset};
}

} // namespace keldra
