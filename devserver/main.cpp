// keldra-devserver: the local stand-in backend on 127.0.0.1 until SIGINT or SIGTERM; SIGUSR1 brings
// new mail when --mail names a Thread, SIGUSR2 finishes the work --finish-work names.

#include "devserver/DevServer.h"
#include "devserver/LogIngest.h"
#include "devserver/ModelFileRoutes.h"
#include "devserver/Reply.h"
#include "devserver/StandInRuntime.h"
#include "devserver/StandInUpdates.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pthread.h>

namespace {

// The parsed command line. The options member goes to the DevServer constructor as it is, while
// main applies the other fields through calls on the running or not yet started server. Where an
// optional is unset, its call is skipped and the server keeps its own default.
struct Arguments {
    keldra::devserver::DevServer::Options options;
    // Bearer tokens for the server to accept, one for each --token.
    std::vector<std::string> tokens;
    // Thread id and scripted outcome, one pair for each --speech.
    std::vector<std::pair<std::string, keldra::devserver::SpeechOutcome>> speech;
    std::string mailThread; // the Thread each SIGUSR1 brings new mail to; none when empty
    std::vector<std::string> finishWork; // the assets each SIGUSR2 marks as finished now
    std::string transcript; // what every chunk with sound is heard as; the default when empty
    std::filesystem::path runtimeGuest; // the guest folder the runtime is made from; none when empty
    std::filesystem::path runtimeOut;   // where its manifest and the certificate go; the data folder when empty
    std::filesystem::path runtimeRoot = KELDRA_RUNTIME_ROOTFS; // the root file system its image holds
    // Unset when --digest was not given, which is different from asking for "none" by name.
    std::optional<keldra::devserver::DigestScript> digest;
    bool seedDemo = true; // false leaves the account without Threads or digest
    int seedLarge = 0;    // generated rows of each kind on top, for measuring
    std::optional<keldra::devserver::EmailSemanticIndex> emailSemantic;
    std::string ingestDataset;          // the log service's dataset; no ingest when empty
    std::string ingestToken;
    std::optional<std::string> ingestOrg;
    std::vector<keldra::devserver::Fault> ingestFaults; // met by the ingest's next requests, in order
    bool failNextGeneration = false;
    bool wrongModelFiles = false; // the first download of each speech model is a wrong file
    // Releases the update feed offers, as "BUILD:VERSION" or "BUILD:VERSION:CHANNEL".
    std::vector<std::string> updateReleases;
    std::optional<int> updateSignatureStatus; // the feed's signature file answered with this status
    std::optional<std::string> chatAnswer; // the next chat answer's whole text, read from a file
};

// Exits with status 2, while an exception in main ends the program with 1. As it never returns,
// the parsers can call it in the middle of a check and carry on below as if the input were good.
[[noreturn]] void usage()
{
    std::cerr << "usage: keldra-devserver --port N --data DIR [--token TOKEN]... [--speech THREAD=OUTCOME]...\n"
                 "                       [--mail THREAD] [--transcript TEXT] [--notebook-runs simulated|queued]\n"
                 "                       [--generation-fault failed] [--seen-reply empty] [--finish-work ID]...\n"
                 "                       [--model-file wrong]\n"
                 "                       [--runtime GUEST_DIR [--runtime-root DIR] [--runtime-out DIR]\n"
                 "                       [--tls-port N]]\n"
                 "                       [--digest none|quiet|full|pending|signed|unsafe] [--seed demo|none]\n"
                 "                       [--seed-large N] [--email-semantic ready|no_index|unavailable]\n"
                 "                       [--ingest-dataset NAME --ingest-token TOKEN [--ingest-org ID]\n"
                 "                        [--ingest-fault STATUS|drop|stall=MS]...]\n"
                 "                       [--update-release BUILD:VERSION[:CHANNEL]]... [--update-signature STATUS]\n"
                 "                       [--chat-answer FILE]\n"
                 "  OUTCOME: ready, failed, endless, missing (audio answers 404), garbage (audio is no sound),\n"
                 "           local (ready with a file: address) or long (a 64 MiB recording sent slowly)\n"
                 "  --digest: no digest (none), a quiet day, every section (full), audio still being made\n"
                 "            (pending), signed part addresses (signed), or file: and smb: parts (unsafe)\n"
                 "  --seed none: an account without Threads, memories or tasks\n"
                 "  --seed-large: N more Threads, memories, chats, tasks and documents (and a plan for every\n"
                 "                tenth task), the same for the same N; they list but do not open\n"
                 "  --email-semantic: the meaning index of e-mail search: ready (the default), nothing\n"
                 "                    indexed yet (no_index) or not answering (unavailable)\n"
                 "  --mail: each SIGUSR1 brings the demo account new mail on THREAD, pushed to its devices\n"
                 "  --transcript: the text every transcribed chunk with sound comes back as\n"
                 "  --chat-answer: the next chat answer is the file's text, written at once\n"
                 "  --generation-fault: the first document written starts and then fails\n"
                 "  --model-file wrong: the first download of each speech model file (the hub at /models/)\n"
                 "                      is another file of the same length; later ones are right\n"
                 "  --seen-reply empty: a posted seen mark is answered with \"{}\" rather than its seenAt\n"
                 "  --finish-work: each SIGUSR2 stamps the asset's work summary finished now, so it is ready\n"
                 "                 and not yet seen\n"
                 "  --notebook-runs: answer queued notebook runs at once with fixed results (simulated) or\n"
                 "                   leave them for a claim (queued, the default)\n"
                 "  --runtime: serve a notebook runtime made from GUEST_DIR over https and write its\n"
                 "             runtime-manifest.json and the https certificate (stand-in-ca.pem) to DIR;\n"
                 "             its image holds the root file system --runtime-root names, by default the\n"
                 "             one the build made from Debian's packages\n"
                 "  --ingest-*: serve the outside log service's ingest over https for one dataset; each\n"
                 "              --ingest-fault meets one ingest request, in order: an HTTP status, a\n"
                 "              dropped connection or a reply held for MS milliseconds\n"
                 "  --update-release: the update feed (over https) offers this release, a small program that\n"
                 "                    prints its version, signed with the key in DIR/updates/ed25519.pem\n"
                 "  --update-signature: the feed's signature file is answered with this status (404: gone)\n";
    std::exit(2);
}

// Reads a whole number from 0 to most, both included, and ends the program through usage for
// anything else.
int parseNumber(const std::string& text, int most)
{
    // stoi throws when the text has no leading number or the number does not fit an int. The
    // handler is empty on purpose: both cases fall through to usage, just as a number out of range
    // does.
    try {
        std::size_t used = 0;
        const int number = std::stoi(text, &used);
        // stoi stops at the first character it cannot use, so the length check is what refuses
        // "80x": used is 2 and the size is 3.
        if (used == text.size() && number >= 0 && number <= most)
            return number;
    } catch (const std::exception&) {
    }
    usage();
}

// Port 0 passes. The same range check also serves for HTTP statuses and stall times elsewhere in
// this parser.
int parsePort(const std::string& text)
{
    return parseNumber(text, 65535);
}

int parseCount(const std::string& text)
{
    return parseNumber(text, 1000000);
}

std::pair<std::string, keldra::devserver::SpeechOutcome> parseSpeech(const std::string& text)
{
    // The last "=" splits the text, so a Thread id may hold one itself: "a=b=ready" gives the
    // Thread "a=b" and the outcome "ready". An "=" in first place would leave the id empty and is
    // refused.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0)
        usage();
    const auto outcome = keldra::devserver::speechOutcomeNamed(text.substr(equals + 1));
    if (!outcome)
        usage();
    return {text.substr(0, equals), *outcome};
}

// Turns one --ingest-fault value into a fault. A value that is neither "drop" nor "stall=MS" must
// be a number and is taken as the status.
keldra::devserver::Fault parseIngestFault(const std::string& text)
{
    keldra::devserver::Fault fault;
    if (text == "drop") {
        fault.status = 200;
        fault.body = R"({"ingested":0})";
        // A dropped connection is played as a good reply whose body is cut short, so the client
        // sees a success status and then a broken transfer.
        fault.truncateBody = true;
    } else if (text.starts_with("stall=")) {
        // The text after the six characters of "stall=" is the delay, so "stall=1500" holds the
        // reply for 1.5 seconds. The port parser's bound limits it to 65535 milliseconds. Status
        // and body stay at the defaults of Fault.
        fault.delay = std::chrono::milliseconds(parsePort(text.substr(6)));
    } else {
        fault.status = parsePort(text);
        fault.body = R"({"message":"scripted"})";
    }
    return fault;
}

// Walks the arguments in pairs of name and value. A repeated option that fills a list adds to it;
// for the others the last one wins. An unknown name, or a known one whose value its condition
// refuses, reaches the final else and ends in usage.
Arguments parseArguments(int argc, char** argv)
{
    Arguments arguments;
    // A summary or a transcript rebuild ends about three seconds after it was asked for.
    arguments.options.jobStep = std::chrono::seconds(1);
    // Chat answers are written in real time.
    arguments.options.chatStep = std::chrono::milliseconds(10);
    // Needed because 0 is an accepted port, so the number alone cannot tell whether --port was
    // given.
    bool hasPort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // There are no options without a value, so a name in last place is an error.
        if (i + 1 >= argc)
            usage();
        // Moves past the value as well, so the loop's own step lands on the next name. The value
        // is taken as it stands, even when it begins with "--".
        const std::string value = argv[++i];
        if (name == "--port") {
            arguments.options.port = parsePort(value);
            hasPort = true;
        } else if (name == "--data") {
            arguments.options.dataDir = value;
        } else if (name == "--token") {
            arguments.tokens.push_back(value);
        } else if (name == "--speech") {
            arguments.speech.push_back(parseSpeech(value));
        } else if (name == "--mail") {
            arguments.mailThread = value;
        } else if (name == "--transcript") {
            arguments.transcript = value;
        } else if (name == "--runtime") {
            arguments.runtimeGuest = value;
            // The runtime is served over https, so naming a guest folder turns TLS on. The ingest
            // dataset and the update releases do the same; --tls-port sets just the number.
            arguments.options.tls = true;
        } else if (name == "--runtime-root") {
            arguments.runtimeRoot = value;
        } else if (name == "--runtime-out") {
            arguments.runtimeOut = value;
        } else if (name == "--tls-port") {
            arguments.options.tlsPort = parsePort(value);
        } else if (name == "--digest") {
            arguments.digest = keldra::devserver::digestScriptNamed(value);
            // A name the lookup does not know comes back as an empty optional. It must be refused
            // here, since main would otherwise read it as an option not given.
            if (!arguments.digest)
                usage();
        } else if (name == "--seed" && (value == "demo" || value == "none")) {
            arguments.seedDemo = value == "demo";
        } else if (name == "--seed-large") {
            arguments.seedLarge = parseCount(value);
        } else if (name == "--email-semantic") {
            arguments.emailSemantic = keldra::devserver::emailSemanticIndexNamed(value);
            if (!arguments.emailSemantic)
                usage();
        } else if (name == "--ingest-dataset") {
            arguments.ingestDataset = value;
            arguments.options.tls = true;
        } else if (name == "--ingest-token") {
            arguments.ingestToken = value;
        } else if (name == "--ingest-org") {
            arguments.ingestOrg = value;
        } else if (name == "--ingest-fault") {
            arguments.ingestFaults.push_back(parseIngestFault(value));
        } else if (name == "--finish-work") {
            arguments.finishWork.push_back(value);
        } else if (name == "--seen-reply" && value == "empty") {
            arguments.options.emptySeenReplies = true;
        } else if (name == "--model-file" && value == "wrong") {
            arguments.wrongModelFiles = true;
        } else if (name == "--generation-fault" && value == "failed") {
            arguments.failNextGeneration = true;
        } else if (name == "--update-signature") {
            arguments.updateSignatureStatus = parsePort(value);
        } else if (name == "--update-release" && value.find(':') != std::string::npos) {
            arguments.updateReleases.push_back(value);
            arguments.options.tls = true;
        } else if (name == "--chat-answer") {
            // Read at once and in binary, so line ends arrive unchanged and a file that cannot be
            // opened is reported before a server exists. An empty file still sets the answer, to
            // an empty text.
            std::ifstream file(value, std::ios::binary);
            if (!file)
                usage();
            arguments.chatAnswer = std::string(std::istreambuf_iterator<char>(file), {});
        } else if (name == "--notebook-runs" && (value == "simulated" || value == "queued")) {
            arguments.options.simulatedNotebookRuns = value == "simulated";
        } else {
            usage();
        }
    }
    // Runs after the loop because options may come in any order. The last comparison is true when
    // exactly one of dataset and token is empty: a dataset without a token, or a token without a
    // dataset, is refused, while both or neither pass.
    if (!hasPort || arguments.options.dataDir.empty() || arguments.ingestDataset.empty() != arguments.ingestToken.empty())
        usage();
    return arguments;
}

// Written beside each other and renamed into place, so a program never reads half a manifest.
void writeRuntimeFiles(keldra::devserver::DevServer& server, const Arguments& arguments)
{
    const std::filesystem::path out = arguments.runtimeOut.empty() ? arguments.options.dataDir : arguments.runtimeOut;
    // Does nothing when the folder already exists.
    std::filesystem::create_directories(out);
    const std::filesystem::path authority = out / keldra::devserver::DevServer::certificateAuthorityName;
    // With the default folder both paths may name the same file, and copy_file fails when asked to
    // copy a file onto itself.
    if (authority != server.certificateAuthority())
        std::filesystem::copy_file(server.certificateAuthority(), authority,
            std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path manifest = out / "runtime-manifest.json";
    // Kept in the same folder as the manifest, because a rename replaces its target in one step
    // only within one file system.
    const std::filesystem::path written = out / ".runtime-manifest.json.new";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file, so the whole text is there before the rename; a named stream would have to be
    // closed first.
    std::ofstream(written, std::ios::binary | std::ios::trunc)
        << keldra::devserver::publishStandInRuntime(server, arguments.runtimeGuest, arguments.runtimeRoot);
    std::filesystem::rename(written, manifest);
    std::cout << "runtime manifest at " << manifest.string() << std::endl;
}

} // namespace

// Sets the server up from the arguments, starts it, announces its addresses and then waits for
// signals on this thread. Returns 0 after SIGINT or SIGTERM, and 1 when an exception ends the
// setup or the run.
int main(int argc, char** argv)
{
    const Arguments arguments = parseArguments(argc, argv);

    // Block the signals before any thread starts, so that only sigwait below receives them.
    sigset_t handledSignals;
    sigemptyset(&handledSignals);
    sigaddset(&handledSignals, SIGINT);
    sigaddset(&handledSignals, SIGTERM);
    sigaddset(&handledSignals, SIGUSR1);
    sigaddset(&handledSignals, SIGUSR2);
    // Threads inherit the mask of the thread that creates them, so this must stay ahead of the
    // DevServer. A thread with SIGTERM unblocked could take the signal by its default action and
    // end the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &handledSignals, nullptr);

    try {
        // Everything from here to start() is set before the server runs, so the very first request
        // already meets the seeded rows and the scripted behaviour.
        keldra::devserver::DevServer server(arguments.options);
        for (const std::string& token : arguments.tokens)
            server.acceptToken(token);
        if (arguments.seedDemo)
            server.seedDemoShapes();
        // Independent of the demo rows: with "--seed none" the generated rows are the ones seeded.
        if (arguments.seedLarge > 0)
            server.seedLargeShapes(arguments.seedLarge);
        if (arguments.emailSemantic)
            server.setEmailSemanticIndex(*arguments.emailSemantic);
        if (arguments.digest)
            server.scriptDigest(*arguments.digest);
        for (const auto& [threadId, outcome] : arguments.speech)
            server.scriptSpeech(threadId, outcome);
        if (!arguments.transcript.empty())
            server.setTranscriptText(arguments.transcript);
        if (arguments.failNextGeneration)
            server.scriptGeneration({keldra::devserver::GenerationFault::Kind::failedRow,
                                     "The writer stopped halfway.", "WRITER_FAILED"});
        if (arguments.wrongModelFiles)
            keldra::devserver::scriptWrongModelFiles(server);
        if (arguments.chatAnswer)
            server.scriptChatAnswer({{*arguments.chatAnswer}});
        // The runtime files, ingest and update feed are set up after this, and their messages
        // print the server's addresses.
        server.start();
        if (!arguments.runtimeGuest.empty())
            writeRuntimeFiles(server, arguments);
        if (!arguments.ingestDataset.empty()) {
            server.logIngest().acceptDataset(arguments.ingestDataset, arguments.ingestToken, arguments.ingestOrg);
            // The path the dataset's requests arrive on; the scripted faults are tied to exactly
            // this method and path.
            const std::string path = "/v1/datasets/" + arguments.ingestDataset + "/ingest";
            // Queued in command-line order, so the first --ingest-fault meets the first ingest
            // request.
            for (const keldra::devserver::Fault& fault : arguments.ingestFaults)
                server.failNext("POST", path, fault);
            std::cout << "log ingest at " << server.tlsBaseURL() << path << std::endl;
        }
        for (const std::string& release : arguments.updateReleases) {
            // Splits "BUILD:VERSION[:CHANNEL]". In "12:1.2.0:beta" first is 2 and second is 8, so
            // the build is "12", the version is the 8 - 2 - 1 = 5 characters "1.2.0" and the
            // channel is "beta". In "12:1.2.0" second is npos: the version runs to the end and the
            // channel stays unset.
            const std::size_t first = release.find(':');
            const std::size_t second = release.find(':', first + 1);
            std::optional<std::string> channel;
            if (second != std::string::npos)
                channel = release.substr(second + 1);
            server.updates().publish(keldra::devserver::StandInUpdates::scriptRelease(release.substr(0, first),
                release.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1), channel));
        }
        if (arguments.updateSignatureStatus) {
            keldra::devserver::Fault missing;
            missing.status = *arguments.updateSignatureStatus;
            missing.contentType = "text/plain";
            // The largest int as the count keeps this answer in place for repeated fetches; an
            // ingest fault is queued without a count.
            server.failNext("GET", "/macos/updates/appcast.xml.sig", missing, std::numeric_limits<int>::max());
        }
        if (!arguments.updateReleases.empty())
            std::cout << "update feed at " << server.tlsBaseURL() << "/macos/updates/appcast.xml" << std::endl;
        // Printed last and flushed by endl, so a program that waits for this line finds the
        // runtime files, ingest and update feed already in place.
        std::cout << "listening on " << server.baseURL() << std::endl;

        int received = 0;
        int mails = 0;
        // Sleeps until one of the blocked signals is pending and takes it. The two user signals
        // keep the loop going; SIGINT, SIGTERM or an error from sigwait ends it and leads to
        // server.stop(). The work is done here as ordinary code, not in a signal handler, so it
        // may allocate, lock and print.
        while (sigwait(&handledSignals, &received) == 0 && (received == SIGUSR1 || received == SIGUSR2)) {
            if (received == SIGUSR2) {
                // The time is taken anew for each asset. An unknown id is reported and the rest
                // are still handled.
                for (const std::string& assetId : arguments.finishWork)
                    if (!server.setWorkSummary(assetId, R"({"finishedAt":")" + keldra::devserver::internetNow() + R"("})"))
                        std::cerr << "keldra-devserver: no asset " << assetId << '\n';
                continue;
            }
            // Without --mail the signal is still taken and ignored; left unblocked, its default
            // action would end the process.
            if (arguments.mailThread.empty())
                continue;
            // Numbers the mails from 1, so the first has the subject "Re: follow-up 1". The count
            // also rises when the Thread is not found.
            const std::string number = std::to_string(++mails);
            if (!server.addThreadMail(arguments.mailThread, "Re: follow-up " + number, "Another reply, number " + number + "."))
                std::cerr << "keldra-devserver: no Thread " << arguments.mailThread << '\n';
        }
        // Reached by the normal way out alone; after an exception, cleaning up is left to the
        // server's destructor.
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "keldra-devserver: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
