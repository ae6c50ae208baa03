#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace keldra {

class MacPinnedHeaders;
class MacSectionHeader;

// Keeps the header of the group at the top of a painted list fixed at the list's top edge while
// the rows scroll; the next group's header pushes it up and out as it arrives. Laid over the
// list, as tall as one header; hidden while no group has reached the top. The list writes where
// each group's header is into MacPinnedHeaders under the group's key.
class MacPinnedGroupHeader : public QWidget {
    Q_OBJECT

public:
    struct Group {
        QString key;
        QString title;
        int count = 0;
        bool operator==(const Group&) const = default;
    };

    struct Placement {
        Group group;
        // How far down the header is moved: zero or negative.
        double offset;
        bool operator==(const Placement&) const = default;
    };

    MacPinnedGroupHeader(std::vector<Group> groups, MacPinnedHeaders& headers, QWidget* parent = nullptr);

    void setGroups(std::vector<Group> groups);
    // Which group is pinned and where; none when no group's header has reached the top edge.
    static std::optional<Placement> placement(const std::vector<Group>& groups, const MacPinnedHeaders& headers);

    MacSectionHeader* header() const { return header_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutHeader();

    std::vector<Group> groups_;
    QPointer<MacPinnedHeaders> headers_;
    MacSectionHeader* header_;
    std::optional<Placement> placement_;
};

} // namespace keldra
