#pragma once

#include "devserver/CalendarRoutes.h"
#include "devserver/ChatAnswers.h"
#include "devserver/DigestScript.h"
#include "devserver/DocumentGenerations.h"
#include "devserver/EmailSearchRoutes.h"
#include "devserver/GmailRoutes.h"
#include "devserver/OperationalizationRoutes.h"
#include "devserver/PlanGenerations.h"
#include "devserver/ShapeRoutes.h"
#include "devserver/SpeechRoutes.h"
#include "devserver/TranscribeRoutes.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

// One request as the stand-in received it, for tests to inspect.
struct RecordedRequest {
    std::string method;
    std::string path;  // decoded path, without the query
    std::string query; // raw query string after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Case-insensitive header lookup.
    std::optional<std::string> header(const std::string& name) const;
};

// A scripted misbehaviour for the next requests of one route.
struct Fault {
    // Wait this long before answering (or before the scripted reply).
    std::chrono::milliseconds delay{0};
    // When set, answer with this status and body instead of the route's own reply.
    std::optional<int> status;
    std::string body;
    std::string contentType = "application/json";
    // Send the head and half of the body, then close the connection.
    bool truncateBody = false;
    // Send the head and this many bytes of the body, its full length announced, then close the
    // connection: a download dropped mid-body.
    std::optional<std::size_t> dropAfterBytes;
    // When above zero, send a whole body in eight pieces with this pause before each after the
    // first, its full length announced: a slow download that a client can watch and cancel.
    std::chrono::milliseconds bodyPause{0};
};

// The local stand-in for the backend: same paths, payloads, headers and statuses as the real one,
// data in SQLite under the data folder. Serves on 127.0.0.1 from a thread of its own.
class LogIngest;
class NotebookRuns;
class RegistryImages;
class ShapeLog;
class StandInUpdates;

class DevServer {
public:
    struct Options {
        std::filesystem::path dataDir;
        int port = 0; // 0 picks a free port
        // Time for upload-address expiry; the system clock when empty. Tests move it forward.
        std::function<std::chrono::system_clock::time_point()> clock;
        ShapeServiceOptions shapes;
        // How often the memory jobs (summaries, transcript rebuilds) and the documents being written
        // move a step on their own while
        // the server runs; zero leaves them to advanceJobs() and advanceGenerations().
        std::chrono::milliseconds jobStep{0};
        // How often the chat answers' clock catches up with real time while the server runs; zero
        // leaves it to advanceChat().
        std::chrono::milliseconds chatStep{0};
        // Whether queued notebook runs are answered at once by the simulated runner rather than
        // left for a claim.
        bool simulatedNotebookRuns = false;
        // Whether a posted seen mark is answered with "{}", as the backend may, rather than its time.
        bool emptySeenReplies = false;
        // Whether the same routes are also served over https on a second port, its certificate
        // made at start and written to the data folder.
        bool tls = false;
        int tlsPort = 0; // 0 picks a free port
    };

    static inline const char* certificateAuthorityName = "stand-in-ca.pem";

    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts serving; returns once requests are accepted. Throws std::runtime_error.
    void start();
    void stop();
    int port() const;
    std::string baseURL() const; // "http://127.0.0.1:N"
    // The https listener of Options::tls; 0 and the certificate's path without it.
    int tlsPort() const;
    std::string tlsBaseURL() const; // "https://127.0.0.1:N"
    std::filesystem::path certificateAuthority() const;

    // Bearer tokens the server accepts, each for one user of the store.
    void acceptToken(const std::string& token, const std::string& userId = "demo-user");
    void revokeToken(const std::string& token);

    // A signed upload address under "/storage/" for PUT without authorisation.
    std::string makeUploadURL(const std::string& objectPath);
    std::optional<std::string> storedObject(const std::string& objectPath) const;

    // The rows of the shape service: tests change them and see the change arrive.
    ShapeLog& shapeLog();
    // The notebook runs handed out: tests queue runs and read what was reported.
    NotebookRuns& notebookRuns();
    // The asset's work summary as the backend would write it (a build's state, say), JSON text or
    // NULL; false when the user has no live row of that asset.
    bool setWorkSummary(const std::string& assetId, const std::optional<std::string>& summary,
                        const std::string& userId = "demo-user");
    // Turns the simulated notebook runner on or off for the runs queued from now on.
    void simulateNotebookRuns(bool on);
    // A demo account's lists: a few hundred threads, memories, tasks, conversations and assets.
    void seedDemoShapes(const std::string& userId = "demo-user");
    // `count` generated rows of each kind the program's catalogue reads, the same for the same count,
    // for measuring: shape rows only, with no details behind them.
    void seedLargeShapes(int count, const std::string& userId = "demo-user");
    // How the Thread's next speech renders end.
    void scriptSpeech(const std::string& threadId, SpeechOutcome outcome);
    // The Thread's briefing was asked for earlier: its next status read settles it as scripted.
    bool renderSpeech(const std::string& threadId, const std::string& userId = "demo-user");
    // How the digest reads from now on; its current day is the day of setCalendarNow's instant in the
    // account's digest zone.
    void scriptDigest(DigestScript script);
    // New mail arrives for the user's Thread, its shape row follows and the user's devices get a
    // push naming the Thread; answers the message's id, none for a Thread the user does not have.
    std::optional<std::string> addThreadMail(const std::string& threadId, const std::string& subject,
        const std::string& snippet, const std::string& userId = "demo-user");

    // What the transcription endpoint answers for a chunk with sound: the fixed text, or a text
    // scripted for one chunk index. Chunks below -60 dBFS are always "".
    void setTranscriptText(std::string text);
    void scriptChunkTranscript(int chunkIndex, std::string text);
    std::vector<TranscribedChunk> transcribedChunks(const std::string& memoryId) const;

    // How long the memory audio addresses handed out from now on stay valid (15 minutes until set); a
    // lifetime of zero or less hands out addresses that storage already refuses with 403.
    void setAudioAddressLifetime(std::chrono::seconds lifetime);

    // Moves every memory job one step ("pending" → "processing" 30 % → 70 % → "done" or "failed");
    // answers how many still run.
    std::size_t advanceJobs();
    // Runs every memory job to its end.
    void finishJobs();
    // The next memory job of the memory ends "failed" with this error in its progress.
    void failNextJob(const std::string& memoryId, const std::string& error);

    // Moves the chat answers' clock on and writes the rewrites that fell due; answers how many
    // answers still run.
    std::size_t advanceChat(std::chrono::milliseconds by);
    // Moves the clock to the next rewrite of any answer and writes it.
    std::size_t advanceChatFrame();
    // Writes every running answer to its end.
    void finishChat();
    // The next chat answer follows the script (its texts, a dropped rewrite, a late row, a failure).
    void scriptChatAnswer(ChatAnswerScript script);
    // The next chat answer ends "failed" with this error in its progress.
    void failNextChatAnswer(const std::string& error);

    // The instant the demo calendar's events are placed around; the system clock's until set.
    void setCalendarNow(std::chrono::system_clock::time_point now);
    // Events the user turned down for the memory through "?reject=", in id order.
    std::vector<std::string> rejectedCalendarEvents(const std::string& memoryId) const;

    // Where the speech model files are served: the hub address the model downloads are pointed at,
    // ending in "/". Faults are scripted on "GET" and "/models/" + the file name.
    std::string modelHubURL() const;

    // Writes one more paragraph of every document being generated (the job clock does it on its own
    // while it runs); answers how many are still being written.
    std::size_t advanceGenerations();
    // Moves every task plan being written one step (a phase, the plan row, "done"); answers how
    // many were running. The job step moves them too.
    std::size_t advancePlanGenerations();
    void scriptPlanGeneration(PlanGenerations::Script script);
    // Writes every document being generated to its end.
    void finishGenerations();
    // How the next generation's event stream misbehaves.
    void scriptGeneration(GenerationFault fault);
    // The next answers of an asset's codebase-run status, before the stand-in's own.
    void scriptCodebaseRun(const std::string& assetId, std::vector<ScriptedReply> replies);
    // What is left of a grounded draft's progress reports, written one per step before its text.
    void scriptDraftProgress(const std::string& assetId, std::vector<std::string> progressTexts);
    // Another writer changes the document's text, as a save from elsewhere would; false when the
    // user has no such document.
    bool writeDocumentContent(
        const std::string& assetId, const std::string& content, const std::string& userId = "demo-user");

    // How the next email draft asked of an action ends; drafts not scripted end "done".
    void scriptEmailDraft(EmailDraftOutcome outcome);
    // Finishes the email drafts being written (the job clock does it on its own while it runs);
    // answers how many.
    std::size_t finishEmailDrafts();

    // The state of the e-mail search's meaning index from now on: a meaning search finds nothing and
    // says so while it is not ready.
    void setEmailSemanticIndex(EmailSemanticIndex index);
    // The second Gmail account ("google/work") connected again, or not: until then its search asks
    // to be connected again and finds none of its mail.
    void setSecondMailAccountConnected(bool connected);

    // Gmail changed, deleted or sent the copy of the user's email draft: its saves are refused so
    // until one answers the refusal (a sent draft, for good).
    void refuseGmailDraft(const std::string& assetId, GmailDraftRefusal refusal, const std::string& userId = "demo-user");

    // How the next execution of an action that reaches the provider ends; unscripted ones succeed.
    void scriptActionExecute(ExecuteOutcome outcome);
    // How the next provider connect through the connect page ends; unscripted ones succeed.
    void scriptGateConnect(ConnectOutcome outcome);
    // Whether a provider's consent page allows at once, as a test's browser would click Allow.
    void setConsentAutoAllow(bool allow);
    // Queues a push ("title", "body", "category", "userInfo") for the devices the user registered.
    void sendPush(const std::string& userId, const nlohmann::ordered_json& push);

    // The image registry under "/v2/", its token realm and the runtime files under "/runtime/".
    RegistryImages& registry();

    // The outside log service's ingest, served over both listeners (the program sends only over https).
    LogIngest& logIngest();
    // The program's update feed, its signature and release archives.
    StandInUpdates& updates();

    // The bytes of live streams written so far, over all requests.
    std::size_t liveBytesWritten() const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& method, const std::string& path) const;
    void clearRequests();

    // The next `times` requests with this method and path meet the fault.
    void failNext(const std::string& method, const std::string& path, Fault fault, int times = 1);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace keldra::devserver
