#pragma once

#include "codebase/CodexActivityRecords.h"
#include "codebase/InvestigationActivity.h"
#include "codebase/protocol/ServiceMessage.h"

#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// The account's log of what Codex was asked and what it said, in "codex_question" and "codex_reply".
// Each call is the body of one transaction of the account's database; both tables stay bounded.
struct CodexActivityLog {
    static constexpr int keptReplies = 1000;
    static constexpr int keptQuestions = 200;

    struct Snapshot {
        // Latest asked (or finished) first.
        std::vector<CodexQuestionRecord> questions;
        // Newest first.
        std::vector<CodexReplyRecord> replies;
    };

    // Inserts the reply, then keeps only the replies within 1000 ids of the newest.
    static void store(SQLite::Database& db, const ServiceMessageCodexReply& reply);
    // Records a question asked or finished, in whichever order they come, then keeps the 200 latest.
    static void store(SQLite::Database& db, const InvestigationActivity& activity);
    static Snapshot fetch(SQLite::Database& db);
    static void clear(SQLite::Database& db);
};

} // namespace keldra
