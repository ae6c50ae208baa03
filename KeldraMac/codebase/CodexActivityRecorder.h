#pragma once

#include "codebase/InvestigationActivity.h"
#include "codebase/protocol/ServiceMessage.h"

#include <QCoroTask>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <variant>

namespace keldra {

class AppDatabase;

// Takes the service's Codex replies and investigation activity without waiting and writes them, one
// at a time and in order, into the Codex log of the database open when each one's turn comes.
// Entries that find no database are dropped. Main thread only.
class CodexActivityRecorder : public QObject {
    Q_OBJECT

public:
    using Entry = std::variant<ServiceMessageCodexReply, InvestigationActivity>;

    explicit CodexActivityRecorder(std::function<std::shared_ptr<AppDatabase>()> database, QObject* parent = nullptr);

    void record(Entry entry);
    bool isWriting() const { return writing_; }

signals:
    void drained();

private:
    QCoro::Task<void> writeQueued();

    std::function<std::shared_ptr<AppDatabase>()> database_;
    std::deque<Entry> queue_;
    bool writing_ = false;
};

} // namespace keldra
