#pragma once

#include "threads/MacThreadGroup.h"

#include "ui/MacPinnedGroupHeader.h"

#include <optional>
#include <vector>

namespace keldra {

class MacPinnedHeaders;

// The pinned group header of the home list, whose groups are the Threads' sections.
class MacPinnedSectionHeader : public MacPinnedGroupHeader {
    Q_OBJECT

public:
    struct Placement {
        ThreadListSection section;
        int count;
        // How far down the header is moved: zero or negative.
        double offset;
        bool operator==(const Placement&) const = default;
    };

    MacPinnedSectionHeader(const std::vector<MacThreadGroup>& groups, MacPinnedHeaders& headers,
                           QWidget* parent = nullptr);

    void setGroups(const std::vector<MacThreadGroup>& groups);
    // The same from each section's count alone, for a list that holds no group of its own.
    using MacPinnedGroupHeader::setGroups;
    static MacPinnedGroupHeader::Group pinnedGroup(ThreadListSection section, int count);
    // Which group is pinned and where; none when no group's header has reached the top edge.
    static std::optional<Placement> placement(const std::vector<MacThreadGroup>& groups, const MacPinnedHeaders& headers);
    static QString title(ThreadListSection section);

private:
    static std::vector<MacPinnedGroupHeader::Group> pinnedGroups(const std::vector<MacThreadGroup>& groups);
};

} // namespace keldra
