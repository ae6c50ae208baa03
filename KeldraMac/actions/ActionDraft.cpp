/*
 * Maps a row's draftState text to one of three list states, and a list state back to its name.
 */
#include "actions/ActionDraft.h"

namespace keldra {

QString draftListStateName(DraftListState state)
{
    switch (state) {
    case DraftListState::sent:
        return QStringLiteral("sent");
    case DraftListState::archived:
        return QStringLiteral("archived");
    case DraftListState::active:
        break;
    }
    return QStringLiteral("active");
}

DraftListState ActionDraft::listStateFor(const std::optional<QString>& draftState)
{
    // An absent state equals none of these texts, so it falls through to active, as an unknown one
    // does.
    if (draftState == QStringLiteral("sent") || draftState == QStringLiteral("sent_edited"))
        return DraftListState::sent;
    if (draftState == QStringLiteral("archived"))
        return DraftListState::archived;
    return DraftListState::active;
}

} // namespace keldra
