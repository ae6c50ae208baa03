#pragma once

#include "api/models/APIThreadNode.h"
#include "api/models/ThreadNextMeeting.h"
#include "threads/ThreadDetailViewModel.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class AppState;

// What the Thread screen's title row shows beside the title, and its acts.
struct ThreadTitleRowState {
    // The Thread's first transcript and the memory that holds it.
    struct Transcript {
        APIThreadNode node;
        QString memoryId;

        bool operator==(const Transcript&) const = default;
    };

    static QString placementChipText(ThreadDetailViewModel::Placement placement);
    // "1 memory", "3 memories"; none below one.
    static std::optional<QString> memoryCountText(qint64 count);
    // The memory a transcript node was made from: its file name up to the first dot.
    static std::optional<QString> transcriptMemoryId(const APIThreadNode& node);
    // Only the first transcript node is offered, even when it names no memory and a later one does.
    static std::optional<Transcript> transcript(const std::vector<APIThreadNode>& nodes);
    // Opens the meeting's calendar page in the browser; only a web address is opened.
    static bool openNextMeeting(const ThreadNextMeeting& meeting);
};

// Renames the Thread on the backend, then shows the title in the model's header and the tab's
// title. A refusal changes nothing and says nothing; so does a missing client (signed out). The
// work ends where it waits once the model is gone (see Bound). Answers whether the title changed.
QCoro::Task<bool> renameThread(QPointer<ThreadDetailViewModel> model, std::shared_ptr<APIClient> api, AppState& state,
                               QString tabId, QString title);

} // namespace keldra
