#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace keldra::devserver {

class Store;

// The user's Threads with everything the program changes on them, kept in tables of their own
// beside the store's "threads" (which holds each Thread's owner, subject and creation time).
// Every call answers only for the given user's Threads.
class ThreadStore {
public:
    struct Thread {
        std::string id;
        std::string subject;
        std::string createdAt; // internet date-time
        bool isFavorite = false;
        std::string listSection;
        std::string userStatus;
        std::optional<std::string> userStatusNote;
        std::optional<std::string> archivedAt; // set while archived
        bool statusDismissed = false;
        std::optional<std::string> statusAsOf; // server timestamp of the last status refresh
        std::optional<std::string> workspaceId;
        std::string ttsStatus;
        std::optional<std::string> ttsWorkflowId;
    };

    struct Page {
        std::vector<Thread> threads;
        std::optional<std::string> nextCursor;
    };

    // Where a Thread is filed: its section, the user's verdict and whether it is archived.
    struct Filing {
        std::string listSection;
        std::string userStatus;
        std::optional<std::string> note;
        bool archived = false;
    };

    struct StartedAction {
        std::string taskId;
        std::string title;
    };

    // Mail that arrived for a Thread after it was built.
    struct IncomingMail {
        std::string id;
        std::string fromName;
        std::string fromAddress;
        std::string subject;
        std::string snippet;
        std::string sentAt; // internet date-time
        std::string gmailMessageId;
    };

    // A work item of the user's files linked to a Thread.
    struct WorkLink {
        std::string workItemId;
        std::string threadId;
        std::string key;
        std::string title;
        std::string source;
    };

    struct ReindexJob {
        std::string jobId;
        std::string refresh;
        std::int64_t polls = 0;
        double startedAt = 0; // milliseconds since 1970
    };

    // Creates the tables when missing and seeds the demo Threads' states when there are none.
    explicit ThreadStore(Store& store);

    // Active Threads (not archived), newest first, after the Thread named by the cursor.
    // No value when the cursor names none of the user's Threads.
    std::optional<Page> activePage(const std::string& userId, std::int64_t limit,
        const std::optional<std::string>& cursor) const;
    std::vector<Thread> archived(const std::string& userId) const;
    // Every Thread of the user, archived ones too, oldest first.
    std::vector<Thread> all(const std::string& userId) const;
    std::optional<Thread> thread(const std::string& userId, const std::string& threadId) const;

    // Adds the Threads whose ids are new, with their subject, creation time, favourite flag and
    // section; nothing for a user the store does not know.
    void add(const std::string& userId, const std::vector<Thread>& threads);

    // Each change answers false when the user has no such Thread.
    bool setSubject(const std::string& userId, const std::string& threadId, const std::string& subject);
    bool setFavorite(const std::string& userId, const std::string& threadId, bool isFavorite);
    bool setStatusDismissed(const std::string& userId, const std::string& threadId, bool dismissed);
    bool refreshStatus(const std::string& userId, const std::string& threadId, const std::string& asOf);
    bool file(const std::string& userId, const std::string& threadId, const Filing& filing, const std::string& at);
    // Archives the Thread, keeping the time of an earlier archive.
    bool archive(const std::string& userId, const std::string& threadId, const std::string& at);
    bool setWorkspace(const std::string& userId, const std::string& threadId, const std::optional<std::string>& workspaceId);
    bool setSpeech(const std::string& userId, const std::string& threadId, const std::string& status,
        const std::optional<std::string>& workflowId);

    // The scripted end of the Thread's speech renders ("ready" when none was scripted).
    std::string speechScript(const std::string& threadId) const;
    void setSpeechScript(const std::string& threadId, const std::string& outcome);
    // The Thread whose latest render has this workflow id.
    std::optional<std::string> threadOfSpeech(const std::string& workflowId) const;

    // Incoming-message states by message id, for the messages the user changed.
    std::map<std::string, std::string> messageStates(const std::string& threadId) const;
    void setMessageState(const std::string& threadId, const std::string& messageId, const std::string& state);
    // The user's success signal on the Thread, as the JSON text of its record.
    std::optional<std::string> signal(const std::string& threadId) const;
    void setSignal(const std::string& threadId, const std::string& signal);
    // Many (Thread, message) pairs set to one state in one transaction, for seeding.
    void setMessageStates(const std::vector<std::pair<std::string, std::string>>& messages, const std::string& state);

    // Mail added to the Thread, oldest first.
    std::vector<IncomingMail> incomingMail(const std::string& threadId) const;
    void addIncomingMail(const std::string& threadId, const IncomingMail& mail);
    // The user's added mail with this provider message id, and its Thread.
    std::optional<std::pair<std::string, IncomingMail>> mailByMessageId(
        const std::string& userId, const std::string& gmailMessageId) const;

    // A status refresh answers running for this many reads after it starts.
    void startStatusRefresh(const std::string& threadId, std::int64_t runningReads);
    // Whether the Thread's status refresh still runs; each read moves it one step.
    bool readStatusRefresh(const std::string& threadId);

    // Links the item (one key links once: a new link of the same key replaces the old one).
    void linkWork(const WorkLink& link);
    // Removes the user's link; none when there is no such work item.
    std::optional<WorkLink> unlinkWork(const std::string& userId, const std::string& workItemId);
    std::vector<WorkLink> workLinks(const std::string& threadId) const;
    // The sample detail's own linked work, which every Thread shows until its user unlinks it: false
    // when it was unlinked already.
    bool unlinkSampleWork(const std::string& userId, const std::string& workItemId);
    std::set<std::string> unlinkedSampleWork(const std::string& threadId) const;
    std::optional<WorkLink> workLinkOfKey(const std::string& userId, const std::string& key) const;

    std::vector<StartedAction> startedActions(const std::string& threadId) const;
    void addStartedAction(const std::string& threadId, const StartedAction& action);

    // Counts one more icon-labelling request of the user; returns how many there were in all.
    std::int64_t countIconRun(const std::string& userId);

    void startReindex(const std::string& userId, const ReindexJob& job);
    // Counts one more status read of the user's job and answers it; none when no job was started.
    std::optional<ReindexJob> pollReindex(const std::string& userId);
    std::int64_t activeCount(const std::string& userId) const;

private:
    bool change(const std::string& userId, const std::string& threadId, const char* assignments,
        const std::vector<std::optional<std::string>>& values);

    Store& store_;
};

} // namespace keldra::devserver
