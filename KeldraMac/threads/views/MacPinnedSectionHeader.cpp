#include "threads/views/MacPinnedSectionHeader.h"

#include "ui/MacPinnedHeaders.h"
#include "ui/MacSectionHeader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldra {

namespace {

constexpr double unmeasured = std::numeric_limits<double>::infinity();

double topOf(const MacThreadGroup& group, const MacPinnedHeaders& headers)
{
    const auto found = headers.tops().find(thread_list_section::toRaw(group.section));
    return found == headers.tops().end() ? unmeasured : found->second;
}

} // namespace

MacPinnedSectionHeader::MacPinnedSectionHeader(std::vector<MacThreadGroup> groups, MacPinnedHeaders& headers,
                                               QWidget* parent)
    : QWidget(parent)
    , groups_(std::move(groups))
    , headers_(&headers)
    , header_(new MacSectionHeader(QString(), 0, this))
{
    setObjectName(QStringLiteral("pinned-section-header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&headers, &MacPinnedHeaders::topsChanged, this, &MacPinnedSectionHeader::refresh);
    connect(&headers, &MacPinnedHeaders::heightChanged, this, &MacPinnedSectionHeader::refresh);
    refresh();
}

void MacPinnedSectionHeader::setGroups(std::vector<MacThreadGroup> groups)
{
    groups_ = std::move(groups);
    refresh();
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
    return {};
}

std::optional<MacPinnedSectionHeader::Placement> MacPinnedSectionHeader::placement(
    const std::vector<MacThreadGroup>& groups, const MacPinnedHeaders& headers)
{
    // The last group, in display order, whose header has reached or passed the top edge.
    for (auto index = groups.size(); index-- > 0;) {
        if (topOf(groups[index], headers) > 0)
            continue;
        const double nextTop = index + 1 < groups.size() ? topOf(groups[index + 1], headers) : unmeasured;
        const double offset = std::min(nextTop - headers.height(), 0.0);
        return Placement{groups[index].section, int(groups[index].threads.size()), offset};
    }
    return std::nullopt;
}

void MacPinnedSectionHeader::refresh()
{
    placement_ = headers_ ? placement(groups_, *headers_) : std::nullopt;
    if (placement_) {
        header_->setTitle(title(placement_->section));
        header_->setCount(placement_->count);
    }
    header_->setVisible(bool(placement_));
    setAttribute(Qt::WA_TransparentForMouseEvents, !placement_);
    layoutHeader();
}

void MacPinnedSectionHeader::layoutHeader()
{
    const double offset = placement_ ? placement_->offset : 0;
    // Offsets come from layout measurements; keep the move finite and within a header's reach.
    const double bounded = std::isfinite(offset) ? std::max(offset, -double(height())) : 0;
    header_->setGeometry(0, int(std::floor(bounded)), width(), header_->sizeHint().height());
}

QSize MacPinnedSectionHeader::sizeHint() const
{
    return {header_->sizeHint().width(), header_->sizeHint().height()};
}

void MacPinnedSectionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
}

} // namespace keldra
