/*
 * Chooses which group's header is pinned at the top edge and moves one reused header widget to
 * match. A change of tops, header height or groups leads to refresh(), which recomputes the
 * placement from scratch, fills and shows or hides the header, and then lays it out. A resize
 * repeats only the layout, from the stored placement.
 */
#include "ui/MacPinnedGroupHeader.h"

#include "ui/MacPinnedHeaders.h"
#include "ui/MacSectionHeader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldra {

namespace {

constexpr double unmeasuredGroupTop = std::numeric_limits<double>::infinity();

// A group with no measured top counts as infinitely far down, so it is neither pinned nor able to
// push the pinned header.
double groupTop(const MacPinnedGroupHeader::Group& group, const MacPinnedHeaders& headers)
{
    const auto found = headers.tops().find(group.key);
    return found == headers.tops().end() ? unmeasuredGroupTop : found->second;
}

} // namespace

MacPinnedGroupHeader::MacPinnedGroupHeader(std::vector<Group> groups, MacPinnedHeaders& headers, QWidget* parent)
    : QWidget(parent)
    , groups_(std::move(groups))
    , headers_(&headers)
    , header_(new MacSectionHeader(QString(), 0, this))
{
    setObjectName(QStringLiteral("pinned-section-header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&headers, &MacPinnedHeaders::topsChanged, this, &MacPinnedGroupHeader::refresh);
    connect(&headers, &MacPinnedHeaders::heightChanged, this, &MacPinnedGroupHeader::refresh);
    refresh();
}

void MacPinnedGroupHeader::setGroups(std::vector<Group> groups)
{
    groups_ = std::move(groups);
    refresh();
}

std::optional<MacPinnedGroupHeader::Placement> MacPinnedGroupHeader::placement(const std::vector<Group>& groups,
                                                                               const MacPinnedHeaders& headers)
{
    // The last group, in display order, whose header has reached or passed the top edge.
    for (auto index = groups.size(); index-- > 0;) {
        if (groupTop(groups[index], headers) > 0)
            continue;
        // With a header height of 30, a next top of 12 gives min(12 - 30, 0) = -18, and a next top
        // of 80 gives 0. An absent or unmeasured next group is infinity, which also gives 0.
        const double nextTop = index + 1 < groups.size() ? groupTop(groups[index + 1], headers) : unmeasuredGroupTop;
        return Placement{groups[index], std::min(nextTop - headers.height(), 0.0)};
    }
    return std::nullopt;
}

void MacPinnedGroupHeader::refresh()
{
    // headers_ turns null once its object is destroyed; setGroups() can still lead here then, and
    // nothing is pinned.
    placement_ = headers_ ? placement(groups_, *headers_) : std::nullopt;
    if (placement_) {
        header_->setTitle(placement_->group.title);
        header_->setCount(placement_->group.count);
    }
    header_->setVisible(bool(placement_));
    setAttribute(Qt::WA_TransparentForMouseEvents, !placement_);
    layoutHeader();
}

void MacPinnedGroupHeader::layoutHeader()
{
    const double offset = placement_ ? placement_->offset : 0;
    // Offsets come from layout measurements; keep the move finite and within a header's reach.
    const double bounded = std::isfinite(offset) ? std::max(offset, -double(height())) : 0;
    header_->setGeometry(0, int(std::floor(bounded)), width(), header_->sizeHint().height());
}

QSize MacPinnedGroupHeader::sizeHint() const
{
    return header_->sizeHint();
}

void MacPinnedGroupHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
}

} // namespace keldra
