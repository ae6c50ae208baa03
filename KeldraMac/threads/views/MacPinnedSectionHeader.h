#pragma once

#include "threads/MacThreadGroup.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace keldra {

class MacPinnedHeaders;
class MacSectionHeader;

// Keeps the header of the group at the top of the home list fixed at the list's top edge while the
// rows scroll; the next group's header pushes it up and out as it arrives. Laid over the list, as
// tall as one header; hidden while no group has reached the top.
class MacPinnedSectionHeader : public QWidget {
    Q_OBJECT

public:
    struct Placement {
        ThreadListSection section;
        int count;
        // How far down the header is moved: zero or negative.
        double offset;

        bool operator==(const Placement&) const = default;
    };

    MacPinnedSectionHeader(std::vector<MacThreadGroup> groups, MacPinnedHeaders& headers, QWidget* parent = nullptr);

    void setGroups(std::vector<MacThreadGroup> groups);
    // Which group is pinned and where; none when no group's header has reached the top edge.
    static std::optional<Placement> placement(const std::vector<MacThreadGroup>& groups, const MacPinnedHeaders& headers);
    static QString title(ThreadListSection section);

    MacSectionHeader* header() const { return header_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutHeader();

    std::vector<MacThreadGroup> groups_;
    QPointer<MacPinnedHeaders> headers_;
    MacSectionHeader* header_;
    std::optional<Placement> placement_;
};

} // namespace keldra
