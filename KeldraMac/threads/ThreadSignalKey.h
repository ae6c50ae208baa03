#pragma once

#include "actions/ActionDraft.h"
#include "api/models/ThreadDetailResponse.h"
#include "threads/SuccessSignalTarget.h"

#include <QString>

#include <vector>

namespace keldra {

// What the screen's signal model follows of a detail reply: the latest item, the backend's signal
// and whether updates are offered. The model is handed a reply only when this changes, so that an
// unrelated change of the reply does not overwrite a thumb the user just gave. Empty without a reply.
QString signalKey(const ThreadDetailResponse* reply);

// The signal panel's options for a reply and the Thread's drafts (those sent, in their order).
std::vector<SuccessSignalTarget> signalTargets(const ThreadDetailResponse* reply,
                                               const std::vector<ActionDraft>& drafts);

} // namespace keldra
