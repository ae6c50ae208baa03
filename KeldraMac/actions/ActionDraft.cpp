#include "actions/ActionDraft.h"

namespace keldra {

DraftListState ActionDraft::listStateFor(const std::optional<QString>& draftState)
{
    if (draftState == QStringLiteral("sent") || draftState == QStringLiteral("sent_edited"))
        return DraftListState::sent;
    if (draftState == QStringLiteral("archived"))
        return DraftListState::archived;
    return DraftListState::active;
}

} // namespace keldra
