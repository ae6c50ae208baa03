/*
 * Runs an HTTP server on the loopback address, with a TLS twin when asked, over state held in
 * Impl. A request is recorded, may meet a scripted fault, is checked for a bearer token where one
 * is needed, handled by the route the router finds, and written whole, in pieces or live. Two
 * optional clock threads move background work on between requests. stop() first wakes whatever
 * waits on the stop signal and then joins, and the server can be started again. The remaining
 * methods script or read the same state that the routes use.
 */
#include "devserver/DevServer.h"

#include "devserver/AccountRoutes.h"
#include "devserver/AdapterRoutes.h"
#include "devserver/AuthRoutes.h"
#include "devserver/CalendarRoutes.h"
#include "devserver/ChatAnswerRoutes.h"
#include "devserver/ChatAnswers.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CLIReleaseRoutes.h"
#include "devserver/ContactRoutes.h"
#include "devserver/CreationRoutes.h"
#include "devserver/Crypto.h"
#include "devserver/DigestRoutes.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/EmailInterestRoutes.h"
#include "devserver/EmailReaderRoutes.h"
#include "devserver/EmailRoutes.h"
#include "devserver/EmailSearchRoutes.h"
#include "devserver/GmailRoutes.h"
#include "devserver/LargeSeed.h"
#include "devserver/LogIngest.h"
#include "devserver/StandInUpdates.h"
#include "devserver/FileRoutes.h"
#include "devserver/ImportRoutes.h"
#include "devserver/NotebookCellRoutes.h"
#include "devserver/FaultScript.h"
#include "devserver/MemoryJobs.h"
#include "devserver/GenerationRoutes.h"
#include "devserver/MemoryRoutes.h"
#include "devserver/MobileRoutes.h"
#include "devserver/ModelFileRoutes.h"
#include "devserver/OperationalizationRoutes.h"
#include "devserver/ProviderRoutes.h"
#include "devserver/PushRoutes.h"
#include "devserver/SuccessPatternRoutes.h"
#include "devserver/PotentialActionRoutes.h"
#include "devserver/RegistryRoutes.h"
#include "devserver/RequestLog.h"
#include "devserver/NotebookRunRequests.h"
#include "devserver/NotebookRunRoutes.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/NotebookTransferRoutes.h"
#include "devserver/SettingsRoutes.h"
#include "devserver/ShapeLog.h"
#include "devserver/PacketRoutes.h"
#include "devserver/ShapeSeed.h"
#include "devserver/SimulatedNotebookRunner.h"
#include "devserver/StandInCertificate.h"
#include "devserver/Router.h"
#include "devserver/StopSignal.h"
#include "devserver/StorageRoutes.h"
#include "devserver/ThreadRoutes.h"
#include "devserver/TranscribeRoutes.h"
#include "devserver/PlanGenerations.h"
#include "devserver/TaskRoutes.h"
#include "devserver/TrashRoutes.h"
#include "devserver/WorkerRoutes.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <stdexcept>
#include <thread>

namespace keldra::devserver {

namespace {

constexpr const char* host = "127.0.0.1";
// The gap between the pieces of a streamed reply; it is waited on the stop signal, so stop() need
// not sit it out.
constexpr std::chrono::milliseconds streamPause{20};
// How many pieces of a live stream a truncated reply sends before it drops the connection.
constexpr std::size_t liveTruncatedPieces = 2;

// The parameters are unsigned char because tolower() is undefined for negative values.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The result is a view into the argument and must not outlive it; text of blanks alone gives an
// empty view.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// httplib adds the connection's addresses to the request headers; they were never sent.
bool isConnectionPseudoHeader(const std::string& name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

RecordedRequest record(const httplib::Request& request)
{
    RecordedRequest recorded{request.method, request.path, {}, {}, request.body};
    // Cut from the raw target, so escapes in the query stay as they were sent; without a '?' the
    // query stays empty.
    if (const auto mark = request.target.find('?'); mark != std::string::npos)
        recorded.query = request.target.substr(mark + 1);
    for (const auto& [name, value] : request.headers) {
        if (!isConnectionPseudoHeader(name))
            recorded.headers.emplace_back(name, value);
    }
    return recorded;
}

std::optional<std::string> bearerToken(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The size test comes first: a header of "Bearer " alone holds no token. "bearer abc" passes,
    // since the scheme ignores letter case.
    if (header.size() <= scheme.size() || !equalsIgnoringCase(std::string_view(header).substr(0, scheme.size()), scheme))
        return std::nullopt;
    const std::string_view token = trimmed(std::string_view(header).substr(scheme.size()));
    if (token.empty())
        return std::nullopt;
    // Copied, as the view points into the local header.
    return std::string(token);
}

Reply unauthorized()
{
    Reply reply = errorReply(401, "Unauthorized", "UNAUTHORIZED");
    reply.headers.emplace_back("WWW-Authenticate", "Bearer");
    return reply;
}

// If-None-Match holds "*" or a comma-separated list of tags; the comparison is the weak one.
bool matchesAnyTag(const std::string& ifNoneMatch, const std::string& tag)
{
    std::string_view rest = ifNoneMatch;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        // For the last tag find() gave npos, and substr() then takes the rest. A header of W/"a",
        // "b" is tried as "a" and then "b", quotes included.
        std::string_view candidate = trimmed(rest.substr(0, comma));
        if (candidate.starts_with("W/"))
            candidate.remove_prefix(2);
        if (candidate == "*" || candidate == tag)
            return true;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return false;
}

// The tag is a hash of the whole body, which a streamed reply does not have at hand.
bool isEntityTagged(const httplib::Request& request, const Reply& reply)
{
    return (request.method == "GET" || request.method == "HEAD") && reply.status == 200 && !reply.streamed
        && reply.contentType == "application/json";
}

// The bound port, or -1.
int bindLoopback(httplib::Server& server, int port)
{
    // Port 0 lets the system choose a free port. Failure comes back as -1, which the callers catch
    // as a port not above 0.
    if (port == 0)
        return server.bind_to_any_port(host);
    return server.bind_to_port(host, port) ? port : -1;
}

} // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    // The first match wins when a header was sent more than once.
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

struct DevServer::Impl {
    // The parameter hides the member of the same name, hence this->options wherever the member is
    // meant; the parameter has been moved from by then.
    explicit Impl(Options options)
        : options(std::move(options))
        , store(this->options.dataDir)
        , signer(this->options.clock)
        , shapes(store)
        , jobs(store, shapes)
        , generations(store, shapes)
        , planGenerations(shapes)
        , chatAnswers(store, shapes, this->options.clock)
        , notebookRunner(notebookRows)
        , logIngest(this->options.dataDir)
        , updates(this->options.dataDir)
    {
        logIngest.addRoutes(router);
        updates.addRoutes(router);
        // The runner is installed as the answerer for good; setEnabled() switches it on and off
        // later without registering again.
        notebookRunner.setEnabled(this->options.simulatedNotebookRuns);
        notebookRuns.setAnswerer([this](NotebookRuns::Run& run) { return notebookRunner.answer(run); });
        addMobileRoutes(router, store, shapes);
        addAuthRoutes(router, store, this->options.clock);
        addStorageRoutes(router, store, signer);
        addFileRoutes(router, store, signer, shapes);
        addNotebookCellRoutes(router, notebookRows, shapes);
        addAccountRoutes(router, store);
        addThreadRoutes(router, store, shapes);
        addEmailRoutes(router, store);
        addEmailReaderRoutes(router);
        addEmailSearchRoutes(router, emailSearch);
        addGmailRoutes(router, store, shapes, gmailRefusals);
        addSettingsRoutes(router, providers);
        addNotebookRunRoutes(router, store, signer, notebookRuns, notebookRows);
        addNotebookRunRequestRoute(router, notebookRows, notebookRuns);
        addNotebookTransferRoutes(router, store, shapes, signer, notebookRows);
        addEmailInterestRoutes(router, store, shapes);
        addCreationRoutes(router, store, shapes, notebookRows);
        addMemoryRoutes(router, store, signer, shapes, jobs);
        addPotentialActionRoutes(router, store, shapes);
        addOperationalizationRoutes(router, store, shapes, emailDrafts, executions);
        addProviderRoutes(router, store, providers, connects);
        addPushRoutes(router, pushes, stopping);
        addSuccessPatternRoutes(router);
        addTranscribeRoutes(router, store, shapes, transcripts);
        addCalendarRoutes(router, store, shapes, calendarNow);
        addModelFileRoutes(router);
        addRegistryRoutes(router, registryImages);
        // The chat routes get a question to ask instead of the log itself: whether the user has a
        // given conversation.
        addChatRoutes(router, store, [&shapes = shapes](const std::string& userId, const std::string& conversationId) {
            return conversationExists(shapes, userId, conversationId);
        });
        addChatAnswerRoutes(router, store, shapes, chatAnswers);
        addAdapterRoutes(router, store, shapes);
        addGenerationRoutes(router, shapes, generations);
        addDocumentRoutes(router, store, shapes, generations);
        addPlanGenerationRoutes(router, shapes, planGenerations);
        addPacketRoutes(router, store, shapes);
        addDigestRoutes(router, store, digest, pushes);
        addWorkerRoutes(router);
        addCLIReleaseRoutes(router, KELDRA_CLI_STANDIN);
        addContactRoutes(router, store);
        addSpeechAudioRoute(router, store);
        addTaskRoutes(router, shapes);
        addTrashRoutes(router, shapes, this->options.emptySeenReplies);
        addImportRoutes(router, store, signer, shapes, this->options.clock, pushes);
        addShapeRoutes(router, shapes, this->options.shapes);
    }

    void handle(const httplib::Request& request, httplib::Response& response);
    void handleUpload(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader);
    void respond(const httplib::Request& request, httplib::Response& response, const BodyReceiver& receive);
    Reply route(const httplib::Request& request, const BodyReceiver& receive);
    void write(const httplib::Request& request, Reply reply, httplib::Response& response);
    void writeStream(std::vector<std::string> pieces, std::size_t count, httplib::Response& response,
        const std::string& contentType);
    void writeTruncated(Reply reply, std::optional<std::size_t> keptBytes, httplib::Response& response);
    void writeSlowly(Reply reply, std::chrono::milliseconds pause, httplib::Response& response);
    void writeLive(std::function<std::optional<std::string>()> produce, httplib::Response& response,
        const std::string& contentType, std::optional<std::size_t> dropAfter = std::nullopt);

    // Members are built in the order they are declared here, not in that of the initializer list.
    // The options come first because the store, the signer and others read them, and shapes
    // precedes what is built on it. Threads must have ended before these are destroyed.
    Options options;
    // Added to by the server's worker threads and read from the caller's thread, hence atomic.
    std::atomic<std::size_t> liveBytesWritten{0};
    Store store;
    UploadSigner signer;
    NotebookRuns notebookRuns;
    ShapeLog shapes;
    NotebookShapeRows notebookRows{shapes};
    MemoryJobs jobs;
    DocumentGenerations generations;
    PlanGenerations planGenerations;
    ChatAnswers chatAnswers;
    SimulatedNotebookRunner notebookRunner;
    Router router;
    RequestLog log;
    FaultScript faults;
    TranscriptScript transcripts;
    CalendarNow calendarNow;
    // The digest's current day follows the same injected instant as the calendar.
    DigestState digest{[this] { return calendarNow.get(); }};
    EmailDraftScript emailDrafts;
    ExecuteScript executions;
    ConnectScript connects;
    ProviderTable providers;
    PushTable pushes;
    GmailDraftScript gmailRefusals;
    EmailSearchScript emailSearch;
    RegistryImages registryImages;
    LogIngest logIngest;
    StandInUpdates updates;
    // Raised by stop(). waitFor() on it serves as an interruptible sleep: true when the time has
    // passed, false when the server is stopping.
    StopSignal stopping;

    void startTLS();
    void stopTLS();

    // Set while the server runs; start() and stop() test it to tell.
    std::unique_ptr<httplib::Server> server;
    std::thread loop;
    std::unique_ptr<httplib::SSLServer> tlsServer;
    std::thread tlsLoop;
    int tlsPort = 0;
    std::thread jobClock;
    std::thread chatClock;
    // Tells stop() that the loop has already returned, in which case is_running() would not become
    // true any more.
    std::atomic<bool> loopEnded{false};
    int port = 0;
};

void DevServer::Impl::handle(const httplib::Request& request, httplib::Response& response)
{
    // Logged before the fault and the token check, so refused and failed requests are on record
    // too.
    log.add(record(request));
    respond(request, response, {});
}

// A storage upload: its body is passed on as it arrives. The log keeps a body up to a limit, so that
// tests still read small uploads back; whatever the route leaves unread is drained.
void DevServer::Impl::handleUpload(
    const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader)
{
    constexpr std::size_t loggedBodyLimit = 1 << 20;
    std::string logged;
    // Turns false with the first piece that would carry the log past 1,048,576 bytes and stays so,
    // which keeps a smaller later piece from being appended after a gap. The log thus has the
    // whole body or an empty one.
    bool wholeLogged = true;
    bool received = false;
    const BodyReceiver receive = [&](const BodySink& sink) {
        // Set before reading, so a body that the route began and broke off is not read a second
        // time below.
        received = true;
        return reader([&](const char* data, std::size_t size) {
            wholeLogged = wholeLogged && logged.size() + size <= loggedBodyLimit;
            if (wholeLogged)
                logged.append(data, size);
            return sink(data, size);
        });
    };
    respond(request, response, receive);
    // A request that was refused or answered by a fault has had nothing read. Draining through
    // receive() still logs the body.
    if (!received)
        receive([](const char*, std::size_t) { return true; });
    RecordedRequest recorded = record(request);
    recorded.body = wholeLogged ? std::move(logged) : std::string();
    log.add(std::move(recorded));
}

void DevServer::Impl::respond(const httplib::Request& request, httplib::Response& response, const BodyReceiver& receive)
{
    // httplib would cut every reply again by the request's ranges; the routes that honour Range (the
    // storage GETs) have already answered with the asked bytes.
    const_cast<httplib::Request&>(request).ranges.clear();
    const std::optional<Fault> fault = faults.take(request.method, request.path);
    // The delay comes before the route runs; if the server stops meanwhile, the route is skipped
    // and an empty 503 goes out.
    if (fault && fault->delay.count() > 0 && !stopping.waitFor(fault->delay)) {
        response.status = 503;
        return;
    }
    // A fault with a status replaces the route, so the request changes nothing in the store. One
    // without lets the route do its work and affects just timing or delivery; a cut reply may then
    // follow a change that was stored.
    Reply reply = fault && fault->status ? Reply{*fault->status, fault->contentType, fault->body} : route(request, receive);
    // Truncation wins over slowness, and the pause applies to whole bodies; streams have their own
    // pace.
    if (fault && (fault->truncateBody || fault->dropAfterBytes))
        writeTruncated(std::move(reply), fault->dropAfterBytes, response);
    else if (fault && fault->bodyPause.count() > 0 && !reply.streamed && !reply.produce)
        writeSlowly(std::move(reply), fault->bodyPause, response);
    else
        write(request, std::move(reply), response);
}

Reply DevServer::Impl::route(const httplib::Request& request, const BodyReceiver& receive)
{
    try {
        // The router gets the raw target without its query, escapes included; request.path is
        // already decoded.
        const auto match = router.find(request.method, request.target.substr(0, request.target.find('?')));
        // An unknown path under /api/ asks for a token as well: it gives 401 without a valid one
        // and 404 with one. Other unknown paths give 404 at once.
        const bool requiresAuth = match ? match->route->requiresAuth : request.path.starts_with("/api/");
        // Left empty for routes that need no sign-in.
        std::string userId;
        if (requiresAuth) {
            const auto token = bearerToken(request);
            const auto user = token ? store.userForToken(*token) : std::nullopt;
            if (!user)
                return unauthorized();
            userId = *user;
        }
        if (!match)
            return errorReply(404, "Not found", "NOT_FOUND");
        return match->route->handler(RouteRequest{request, match->params, userId, receive});
    } catch (const std::exception&) {
        // An exception from the handler or the token lookup ends the request, not the server; its
        // text is not sent.
        return errorReply(500, "Internal error", "INTERNAL", true);
    }
}

void DevServer::Impl::write(const httplib::Request& request, Reply reply, httplib::Response& response)
{
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    if (isEntityTagged(request, reply)) {
        // Derived from the body alone, so equal content gives an equal tag without anything being
        // remembered between requests.
        const std::string tag = '"' + crypto::sha256Hex(reply.body) + '"';
        response.set_header("ETag", tag);
        if (matchesAnyTag(request.get_header_value("If-None-Match"), tag)) {
            // The route has run and its headers are set by now; a match saves just the body.
            response.status = 304;
            return;
        }
    }
    if (reply.produce) {
        writeLive(std::move(reply.produce), response, reply.contentType);
    } else if (reply.streamed) {
        // Counted before the move, since argument evaluation order would leave the size open.
        const std::size_t count = reply.pieces.size();
        writeStream(std::move(reply.pieces), count, response, reply.contentType);
    } else if (!reply.body.empty() || !reply.contentType.empty()) {
        response.set_content(reply.body, reply.contentType);
    }
}

// Writes the first `count` pieces one at a time; with fewer than all, drops the connection after them.
void DevServer::Impl::writeStream(
    std::vector<std::string> pieces, std::size_t count, httplib::Response& response, const std::string& contentType)
{
    // Shared because httplib keeps the provider as a std::function and calls it again for each
    // piece; the counter must survive between calls and be writable from the const lambda.
    auto next = std::make_shared<std::size_t>(0);
    const std::size_t total = pieces.size();
    response.set_chunked_content_provider(contentType,
        [this, pieces = std::move(pieces), count, total, next](std::size_t, httplib::DataSink& sink) {
            // Returning false makes httplib end the connection without the closing chunk, so the
            // client can tell the reply is broken. With 2 of 5 pieces wanted, the third call ends
            // here.
            if (*next == count)
                return false;
            // No pause before the first piece. A stop during the pause cuts the stream.
            if (*next > 0 && !stopping.waitFor(streamPause))
                return false;
            const std::string& piece = pieces[(*next)++];
            if (!sink.write(piece.data(), piece.size()))
                return false;
            // The closing chunk goes out with the last piece, so a complete stream does not reach
            // the test at the top again.
            if (*next == total)
                sink.done();
            return true;
        });
}

// Writes each piece as it is produced; with `dropAfter`, drops the connection after that many.
void DevServer::Impl::writeLive(std::function<std::optional<std::string>()> produce, httplib::Response& response,
    const std::string& contentType, std::optional<std::size_t> dropAfter)
{
    auto written = std::make_shared<std::size_t>(0);
    response.set_chunked_content_provider(contentType,
        [this, produce = std::move(produce), dropAfter, written](std::size_t, httplib::DataSink& sink) {
            // Tested before produce(), so no piece is taken from the source and then lost.
            if (dropAfter && *written == *dropAfter)
                return false;
            // Runs on the worker thread, which is held for as long as the source waits.
            const std::optional<std::string> piece = produce();
            if (!piece) {
                sink.done();
                return true;
            }
            ++*written;
            if (!sink.write(piece->data(), piece->size()))
                return false;
            // Bytes of a failed write are not counted.
            liveBytesWritten += piece->size();
            return true;
        });
}

// Sends part of the reply, then drops the connection: a stream stops after half of its pieces (a
// live one after its first two), a whole body announces its full length and sends `keptBytes` of it, half when none are given.
void DevServer::Impl::writeTruncated(Reply reply, std::optional<std::size_t> keptBytes, httplib::Response& response)
{
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    if (reply.streamed) {
        // Rounded down: five pieces give two, and a single piece gives none.
        const std::size_t half = reply.pieces.size() / 2;
        writeStream(std::move(reply.pieces), half, response, reply.contentType);
        return;
    }
    if (reply.produce) {
        writeLive(std::move(reply.produce), response, reply.contentType, liveTruncatedPieces);
        return;
    }
    // At least one announced byte is kept back. A body of 10 bytes announces 10 and sends 5, or 9
    // when 50 are asked for; an empty one announces 2 and sends none, so it too arrives cut.
    const std::size_t announced = std::max<std::size_t>(reply.body.size(), 2);
    const std::string kept = reply.body.substr(0, std::min(keptBytes.value_or(reply.body.size() / 2), announced - 1));
    response.set_content_provider(announced, reply.contentType,
        [kept](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0 && !kept.empty())
                sink.write(kept.data(), kept.size());
            // Returning false with bytes still owed makes httplib close the connection.
            return false;
        });
}

void DevServer::Impl::writeSlowly(Reply reply, std::chrono::milliseconds pause, httplib::Response& response)
{
    constexpr std::size_t pieces = 8;
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    // Owned by the provider, which httplib calls after this method has returned.
    const auto body = std::make_shared<std::string>(std::move(reply.body));
    // Rounded up: 20 bytes make pieces of 3, seven in all, the last with 2. Bodies of up to 8
    // bytes go byte by byte, and the minimum of 1 holds for an empty one.
    const std::size_t pieceSize = std::max<std::size_t>(1, (body->size() + pieces - 1) / pieces);
    response.set_content_provider(body->size(), reply.contentType,
        [this, body, pieceSize, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // httplib calls again with the offset reached so far until the announced size is sent;
            // the first piece goes without delay.
            if (offset > 0 && !stopping.waitFor(pause))
                return false;
            const std::size_t length = std::min(pieceSize, body->size() - offset);
            return sink.write(body->data() + offset, length);
        });
}

DevServer::DevServer(Options options)
    : impl_(std::make_unique<Impl>(std::move(options)))
{
}

DevServer::~DevServer()
{
    // A thread still joinable when Impl is destroyed would terminate the program.
    stop();
}

namespace {

// Storage uploads are read by their route as they arrive rather than whole before it runs.
void routeEverything(httplib::Server& server, const httplib::Server::Handler& handler,
    const httplib::Server::HandlerWithContentReader& upload)
{
    // Live shape streams hold a worker each for their whole hold: leave room for everything else.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // One request per connection: an idle kept-alive connection would hold stop() for its whole timeout.
    server.set_keep_alive_max_count(1);
    // Unlike ".*", this matches line breaks too, which a decoded path can hold.
    const std::string anyPath = R"([\s\S]*)";
    // httplib serves HEAD through the GET handlers.
    server.Get(anyPath, handler);
    server.Post(anyPath, handler);
    // httplib tries handlers with a content reader before it reads the body, so a storage upload
    // goes here and other PUTs reach the plain handler with their body read.
    server.Put(R"(/storage/[\s\S]*)", upload);
    server.Put(anyPath, handler);
    server.Patch(anyPath, handler);
    server.Delete(anyPath, handler);
    server.Options(anyPath, handler);
}

} // namespace

void DevServer::Impl::startTLS()
{
    const StandInCertificate certificate;
    // Written before the listener takes connections, so a client that reads the file after start()
    // has the authority it needs.
    certificate.writePEM(options.dataDir / certificateAuthorityName);
    tlsServer = std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key());
    routeEverything(
        *tlsServer, [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); },
        [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
            handleUpload(request, response, reader);
        });
    tlsPort = bindLoopback(*tlsServer, options.tlsPort);
    if (tlsPort <= 0)
        throw std::runtime_error("cannot bind the TLS listener to 127.0.0.1:" + std::to_string(options.tlsPort));
    tlsLoop = std::thread([this] { tlsServer->listen_after_bind(); });
}

void DevServer::Impl::stopTLS()
{
    if (!tlsServer)
        return;
    // The same wait as in stop(), for the TLS loop.
    while (!tlsServer->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tlsServer->stop();
    tlsLoop.join();
    tlsServer.reset();
}

void DevServer::start()
{
    if (impl_->server)
        throw std::runtime_error("the server is already running");
    // Kept local until every bind has succeeded. If one throws, impl_->server is still null, so
    // stop() returns at once and start() can be called again.
    auto server = std::make_unique<httplib::Server>();
    routeEverything(
        *server, [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
            impl->handle(request, response);
        },
        [impl = impl_.get()](const httplib::Request& request, httplib::Response& response,
            const httplib::ContentReader& reader) { impl->handleUpload(request, response, reader); });

    const int port = bindLoopback(*server, impl_->options.port);
    if (port <= 0)
        throw std::runtime_error("cannot bind to 127.0.0.1:" + std::to_string(impl_->options.port));
    if (impl_->options.tls)
        impl_->startTLS();

    impl_->port = port;
    // Undoes what stop() raised and closed, and does so before the clocks start: a clock that
    // found the signal still raised would end at once.
    impl_->stopping.reset();
    impl_->shapes.open();
    impl_->generations.open();
    impl_->loopEnded = false;
    impl_->server = std::move(server);
    impl_->loop = std::thread([impl = impl_.get()] {
        impl->server->listen_after_bind();
        impl->loopEnded = true;
    });
    // With a step of zero no thread runs, and the jobs move when advanceJobs() and its like are
    // called.
    if (impl_->options.jobStep.count() > 0) {
        impl_->jobClock = std::thread([impl = impl_.get()] {
            while (impl->stopping.waitFor(impl->options.jobStep)) {
                impl->jobs.advance();
                impl->generations.advance();
                impl->planGenerations.advance();
                impl->emailDrafts.finish(impl->shapes);
            }
        });
    }
    if (impl_->options.chatStep.count() > 0) {
        impl_->chatClock = std::thread([impl = impl_.get()] {
            auto last = std::chrono::steady_clock::now();
            while (impl->stopping.waitFor(impl->options.chatStep)) {
                const auto now = std::chrono::steady_clock::now();
                // Moves by the time that really passed instead of by chatStep, so a late wake-up
                // does not slow the answers.
                impl->chatAnswers.advance(std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
                last = now;
            }
        });
    }
}

void DevServer::stop()
{
    if (!impl_->server)
        return;
    // The order matters. Raising the signal ends pauses, delays and both clocks, and closing the
    // log and the generations comes before httplib's loop is joined, because that join waits for
    // the workers still answering. A stream left waiting would hold it up.
    impl_->stopping.raise();
    impl_->shapes.close();
    impl_->generations.close();
    // httplib's stop() does nothing until its loop runs.
    while (!impl_->server->is_running() && !impl_->loopEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->server->stop();
    impl_->loop.join();
    impl_->stopTLS();
    // Joinable just when its step was above zero.
    if (impl_->jobClock.joinable())
        impl_->jobClock.join();
    if (impl_->chatClock.joinable())
        impl_->chatClock.join();
    // Last, since the loop thread uses the server and a null pointer means stopped.
    impl_->server.reset();
}

int DevServer::port() const
{
    // 0 before the first start; after a stop it keeps the last port.
    return impl_->port;
}

int DevServer::tlsPort() const
{
    return impl_->tlsPort;
}

std::string DevServer::tlsBaseURL() const
{
    return std::string("https://") + host + ':' + std::to_string(impl_->tlsPort);
}

std::filesystem::path DevServer::certificateAuthority() const
{
    // The path is given whether or not TLS is on; the file is written when TLS starts.
    return impl_->options.dataDir / certificateAuthorityName;
}

std::string DevServer::baseURL() const
{
    return std::string("http://") + host + ':' + std::to_string(impl_->port);
}

void DevServer::acceptToken(const std::string& token, const std::string& userId)
{
    impl_->store.addToken(token, userId);
}

void DevServer::revokeToken(const std::string& token)
{
    // Tokens are looked up for each request that needs one, so this takes effect with the next.
    impl_->store.removeToken(token);
}

std::string DevServer::makeUploadURL(const std::string& objectPath)
{
    // Needs a started server, because the address holds the bound port.
    return baseURL() + "/storage/" + impl_->signer.signedTarget(objectPath);
}

std::optional<std::string> DevServer::storedObject(const std::string& objectPath) const
{
    auto object = impl_->store.object(objectPath);
    if (!object)
        return std::nullopt;
    // A member of a local is not moved by itself on return; without std::move the bytes would be
    // copied.
    return std::move(object->bytes);
}

NotebookRuns& DevServer::notebookRuns()
{
    return impl_->notebookRuns;
}

void DevServer::simulateNotebookRuns(bool on)
{
    impl_->notebookRunner.setEnabled(on);
}

ShapeLog& DevServer::shapeLog()
{
    return impl_->shapes;
}

bool DevServer::setWorkSummary(const std::string& assetId, const std::optional<std::string>& summary,
                               const std::string& userId)
{
    return impl_->shapes.update(userId, "Asset", {{"id", assetId}, {"workSummary", summary}}) != 0;
}

std::size_t DevServer::liveBytesWritten() const
{
    return impl_->liveBytesWritten;
}

void DevServer::scriptSpeech(const std::string& threadId, SpeechOutcome outcome)
{
    ThreadStore(impl_->store).setSpeechScript(threadId, speechOutcomeName(outcome));
}

bool DevServer::renderSpeech(const std::string& threadId, const std::string& userId)
{
    // Each call starts over with a fresh id and the state "pending".
    return ThreadStore(impl_->store).setSpeech(userId, threadId, "pending", crypto::newId("tts-"));
}

void DevServer::scriptDigest(DigestScript script)
{
    impl_->digest.setScript(std::move(script));
}

std::optional<std::string> DevServer::addThreadMail(
    const std::string& threadId, const std::string& subject, const std::string& snippet, const std::string& userId)
{
    std::optional<std::string> id = addIncomingMail(impl_->store, impl_->shapes, userId, threadId, subject, snippet);
    // Pushed after the mail was added, and not at all when addIncomingMail() gives no id.
    if (id)
        impl_->pushes.send(userId, {{"title", subject}, {"body", snippet}, {"category", "THREAD_MAIL"},
            {"userInfo", {{"threadId", threadId}, {"accountUserId", userId}}}});
    return id;
}

void DevServer::seedDemoShapes(const std::string& userId)
{
    // The calendar's instant is read here once, so setCalendarNow() has to come first if the
    // seeded rows are to follow it.
    seedShapes(impl_->shapes, impl_->store, userId, impl_->calendarNow.get());
}

void DevServer::seedLargeShapes(int count, const std::string& userId)
{
    // Qualified because the member of the same name hides the free function; the other qualified
    // calls below have the same reason.
    devserver::seedLargeShapes(impl_->shapes, userId, count);
}

void DevServer::setTranscriptText(std::string text)
{
    impl_->transcripts.setFixedText(std::move(text));
}

void DevServer::scriptChunkTranscript(int chunkIndex, std::string text)
{
    impl_->transcripts.setChunkText(chunkIndex, std::move(text));
}

std::vector<TranscribedChunk> DevServer::transcribedChunks(const std::string& memoryId) const
{
    return devserver::transcribedChunks(impl_->store, memoryId);
}

void DevServer::setAudioAddressLifetime(std::chrono::seconds lifetime)
{
    impl_->signer.setReadLifetime(lifetime);
}

std::size_t DevServer::advanceJobs()
{
    return impl_->jobs.advance();
}

void DevServer::finishJobs()
{
    // Repeats until a round reports nothing moved, so that jobs of several steps are carried to
    // their end.
    while (impl_->jobs.advance() > 0) {
    }
}

void DevServer::failNextJob(const std::string& memoryId, const std::string& error)
{
    impl_->jobs.failNext(memoryId, error);
}

std::size_t DevServer::advanceChat(std::chrono::milliseconds by)
{
    return impl_->chatAnswers.advance(by);
}

std::size_t DevServer::advanceChatFrame()
{
    return impl_->chatAnswers.advanceToNextFrame();
}

void DevServer::finishChat()
{
    // Goes from frame to frame without waiting for real time, until none is left.
    while (impl_->chatAnswers.advanceToNextFrame() > 0) {
    }
}

void DevServer::scriptChatAnswer(ChatAnswerScript script)
{
    impl_->chatAnswers.scriptNext(std::move(script));
}

void DevServer::failNextChatAnswer(const std::string& error)
{
    // A script of an error alone, with its other fields empty; it goes the same way as one from
    // scriptChatAnswer().
    impl_->chatAnswers.scriptNext(ChatAnswerScript{{}, error, {}, {}});
}

void DevServer::setCalendarNow(std::chrono::system_clock::time_point now)
{
    impl_->calendarNow.set(now);
}

std::vector<std::string> DevServer::rejectedCalendarEvents(const std::string& memoryId) const
{
    return devserver::rejectedCalendarEvents(impl_->store, memoryId);
}

std::string DevServer::modelHubURL() const
{
    return baseURL() + "/models/";
}

std::vector<RecordedRequest> DevServer::requests() const
{
    return impl_->log.all();
}

std::vector<RecordedRequest> DevServer::requests(const std::string& method, const std::string& path) const
{
    return impl_->log.matching(method, path);
}

void DevServer::clearRequests()
{
    impl_->log.clear();
}

void DevServer::scriptEmailDraft(EmailDraftOutcome outcome)
{
    impl_->emailDrafts.push(outcome);
}

void DevServer::setEmailSemanticIndex(EmailSemanticIndex index)
{
    impl_->emailSearch.semanticIndex = index;
}

void DevServer::setSecondMailAccountConnected(bool connected)
{
    impl_->emailSearch.secondAccountConnected = connected;
}

void DevServer::refuseGmailDraft(const std::string& assetId, GmailDraftRefusal refusal, const std::string& userId)
{
    devserver::refuseGmailDraft(impl_->gmailRefusals, impl_->shapes, userId, assetId, refusal);
}

void DevServer::scriptActionExecute(ExecuteOutcome outcome)
{
    impl_->executions.push(outcome);
}

void DevServer::scriptGateConnect(ConnectOutcome outcome)
{
    impl_->connects.push(outcome);
}

void DevServer::sendPush(const std::string& userId, const nlohmann::ordered_json& push)
{
    impl_->pushes.send(userId, push);
}

void DevServer::setConsentAutoAllow(bool allow)
{
    impl_->providers.autoAllow = allow;
}

std::size_t DevServer::advanceGenerations()
{
    return impl_->generations.advance();
}

std::size_t DevServer::advancePlanGenerations()
{
    return impl_->planGenerations.advance();
}

void DevServer::scriptPlanGeneration(PlanGenerations::Script script)
{
    impl_->planGenerations.script(script);
}

void DevServer::finishGenerations()
{
    impl_->generations.finish();
}

void DevServer::scriptGeneration(GenerationFault fault)
{
    impl_->generations.scriptFault(std::move(fault));
}

void DevServer::scriptCodebaseRun(const std::string& assetId, std::vector<ScriptedReply> replies)
{
    impl_->generations.scriptCodebaseRun(assetId, std::move(replies));
}

void DevServer::scriptDraftProgress(const std::string& assetId, std::vector<std::string> progressTexts)
{
    impl_->generations.scriptProgress(assetId, std::move(progressTexts));
}

bool DevServer::writeDocumentContent(const std::string& assetId, const std::string& content, const std::string& userId)
{
    return writeAssetContent(impl_->store, impl_->shapes, userId, assetId, content);
}

std::size_t DevServer::finishEmailDrafts()
{
    // The job clock makes the same call; without a clock this is what completes the drafts.
    return impl_->emailDrafts.finish(impl_->shapes);
}

RegistryImages& DevServer::registry()
{
    return impl_->registryImages;
}

LogIngest& DevServer::logIngest()
{
    return impl_->logIngest;
}

StandInUpdates& DevServer::updates()
{
    return impl_->updates;
}

void DevServer::failNext(const std::string& method, const std::string& path, Fault fault, int times)
{
    // respond() takes the fault by method and decoded path, without the query. Unless the fault
    // has a status, the route still runs.
    impl_->faults.add(method, path, std::move(fault), times);
}

} // namespace keldra::devserver
