#include "threads/ThreadTimelineBuilder.h"

namespace keldra {

ThreadTimelineBuilder::Timeline ThreadTimelineBuilder::build(const std::vector<APIThreadNode>& nodes,
    const std::vector<APIThreadTimelineEvent>&, const std::vector<APIThreadWorkUpdate>&,
    const std::vector<APIThreadWork::Snapshot>&, const std::vector<APIThreadUserUpdate>&)
{
    Timeline built;
    built.entries.reserve(nodes.size());
    for (const APIThreadNode& node : nodes)
        built.entries.push_back(Entry{node.id, node.text, std::nullopt, node.metadata, std::nullopt});
    return built;
}

} // namespace keldra
