// Cost of the lenient record decoders over the plain JSON parser: a generated thread detail reply
// of about 5 MB (thousands of nodes, timeline events and work updates) is parsed alone and parsed
// and decoded, in alternating rounds within one run.

#include "api/models/ThreadDetailResponse.h"
#include "core/JsonCoder.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace keldra;
using json::Json;
using Clock = std::chrono::steady_clock;

// An odd count, so the median is a round that was really measured.
constexpr int rounds = 9;
constexpr int nodeCount = 3300;
constexpr int eventCount = 2500;
constexpr int updateCount = 2500;
constexpr int actionCount = 400;
constexpr int linkedCount = 300;

// Deterministic filler. The index moves by 3 modulo 12, so one sentence cycles through four words:
// seed 1 takes 7, 10, 1, 4, 7 and gives "meeting signed review customer meeting". The seed must
// not be negative, or the index could be too.
std::string sentence(int seed, int words)
{
    static const char* const vocabulary[] = {"budget", "review", "the", "launch", "customer", "draft",
                                             "follow-up", "meeting", "contract", "timeline", "signed", "next"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i)
            text += ' ';
        text += vocabulary[(seed * 7 + i * 3) % 12];
    }
    return text;
}

// Days stop at 28, so each month accepts them. Seed 100 gives "2025-05-17T04:40:40.100Z": month 1
// + 4, day 1 + 16, hour 4, minute 40, second 700 % 60 = 40. The text is 24 characters and fits the
// buffer.
std::string isoDate(int seed)
{
    char text[40];
    std::snprintf(text, sizeof text, "2025-%02d-%02dT%02d:%02d:%02d.%03dZ", 1 + seed % 12, 1 + seed % 28, seed % 24,
                  seed % 60, (seed * 7) % 60, seed % 1000);
    return text;
}

std::string id(const char* prefix, int index)
{
    return std::string(prefix) + '-' + std::to_string(index);
}

// Even indexes become emails and odd ones transcripts, so the decoder meets both metadata shapes
// in equal numbers.
Json node(int i)
{
    Json j = {{"id", id("node", i)}, {"text", sentence(i, 60)}};
    if (i % 2 == 0) {
        j["type"] = "email";
        // Integer division puts two emails in each thread: nodes 4 and 6 both get gmail-1.
        j["metadata"] = {{"from", "Ann Lee <ann@example.com>"}, {"to", "team@example.com"}, {"subject", sentence(i, 6)},
                         {"date", isoDate(i)}, {"threadId", id("gmail", i / 4)},
                         {"gmailUrl", "https://mail.google.com/mail/u/0/#inbox/" + id("m", i)}};
    } else {
        j["type"] = "transcript";
        j["metadata"] = {{"file_path", "users/u1/" + id("rec", i) + ".m4a"}, {"file_name", id("rec", i) + ".m4a"},
                         {"file_size", 1000 + i}, {"creation_date", isoDate(i)}, {"content_type", "audio/mp4"}};
    }
    return j;
}

// Each event owns two units, numbered 2i and 2i + 1, so no two events share one: event 3 has
// unit-6 and unit-7.
Json timelineEvent(int i)
{
    return {{"eventId", id("event", i)}, {"sourceType", i % 2 ? "email" : "transcript"}, {"occurredAt", isoDate(i)},
            {"title", sentence(i, 8)},
            {"excerpts", Json::array({{{"unitId", id("unit", 2 * i)}, {"text", sentence(i, 20)}},
                                      {{"unitId", id("unit", 2 * i + 1)}, {"text", sentence(i + 1, 20)}}})}};
}

// Kind and host are both picked by i % 5, so they move in step and a "note" comes with "claude"
// each time. Two updates in three have the actor "user".
Json workUpdate(int i)
{
    static const char* const kinds[] = {"note", "decision", "draft", "action", "outcome"};
    static const char* const hosts[] = {"claude", "chatgpt", "codex", "cli", "other"};
    return {{"id", id("update", i)}, {"kind", kinds[i % 5]}, {"text", sentence(i, 30)}, {"actor", i % 3 ? "user" : "other"},
            {"artifactUrl", "https://docs.example.com/d/" + id("doc", i)}, {"occurredAt", isoDate(i)},
            {"createdAt", isoDate(i + 1)}, {"host", hosts[i % 5]}, {"hostSource", "client"}};
}

// Actions share 50 transcript ids, eight to each at the present count. The remainder is taken
// before the division, so the score runs from 0.5 to 0.99: action 75 gets 0.5 + 25 / 100.0 = 0.75.
Json action(int i)
{
    return {{"taskId", id("task", i)}, {"transcriptId", id("memory", i % 50)}, {"title", sentence(i, 6)},
            {"description", sentence(i, 25)}, {"status", "TODO"}, {"priority", "high"}, {"dueDate", isoDate(i)},
            {"updatedAt", isoDate(i + 2)},
            {"recommendation", {{"id", id("rec", i)}, {"section", "now"}, {"rationale", sentence(i, 12)},
                                {"reasoningTags", {"deadline", "owner"}}, {"score", 0.5 + i % 50 / 100.0}}}};
}

// Json::array is spelled out because a bare brace list can be taken for an object or a single
// value, depending on what is in it.
Json recommendedAction(int i)
{
    return {{"id", id("ra", i)}, {"title", sentence(i, 6)}, {"kind", "generated"}, {"rationale", sentence(i, 15)},
            {"threadId", "thread-1"}, {"priority", "medium"}, {"dueDate", isoDate(i)},
            {"appliedPatterns", Json::array({{{"patternId", id("p", i % 7)}, {"patternVersion", 2},
                                              {"explanation", sentence(i, 10)}}})}};
}

// Three consecutive messages share a thread id: 0, 1 and 2 get gt-0, and 3 starts gt-1.
Json incomingMessage(int i)
{
    return {{"id", id("in", i)}, {"matchKind", i % 2 ? "thread" : "reply"}, {"direction", "received"}, {"state", "new"},
            {"fromName", "Ann Lee"}, {"fromAddress", "ann@example.com"}, {"subject", sentence(i, 6)},
            {"snippet", sentence(i, 20)}, {"sentAt", isoDate(i)}, {"gmailMessageId", id("gm", i)},
            {"gmailThreadId", id("gt", i / 3)}};
}

// done runs from 0 to 6 against a total of 7, so it stays short of complete even for the one entry
// in four whose state is "shipped".
Json linked(int i)
{
    return {{"id", id("linked", i)}, {"title", sentence(i, 5)}, {"source", "linear"}, {"progress", {{"done", i % 7}, {"total", 7}}},
            {"state", i % 4 ? "active" : "shipped"}, {"action", {{"id", id("la", i)}, {"title", "Open"}}},
            {"devices", Json::array({{{"label", "laptop"}, {"lastSeenAt", isoDate(i)}}})}, {"looksDone", false}};
}

// Calls make with 0 to count - 1 in order, taking either one of the functions above or a lambda.
// Starting from an explicit array means a count of zero gives an empty list and not null.
template <class Make>
Json list(int count, Make make)
{
    Json j = Json::array();
    for (int i = 0; i < count; ++i)
        j.push_back(make(i));
    return j;
}

// Builds the reply as a tree and then serialises it, so both timed paths start from the same
// bytes. The section sizes come from the constants at the top and the literal counts here;
// changing any of them changes sample_mb, and results are comparable only between equal samples.
QByteArray threadDetailReply()
{
    Json j = {{"id", "thread-1"}, {"subject", "Quarterly launch"}, {"summary", sentence(1, 80)}, {"memoryCount", 120},
              {"ttsStatus", "ready"}, {"isFavorite", true}, {"createdAt", isoDate(3)}};
    j["nodes"] = list(nodeCount, node);
    j["actions"] = list(actionCount, action);
    // The evidence names node-0 to node-19, which exist as long as nodeCount is at least 20.
    j["currentStatus"] = {{"state", "waiting"}, {"headline", "Waiting on legal"}, {"explanation", sentence(2, 30)},
                          {"likelyNextStep", {{"text", "Chase the contract"}, {"actor", "user"}}},
                          {"evidence", list(20, [](int i) {
                               return Json{{"unitId", id("unit", i)}, {"sourceId", id("node", i)}, {"nodeIds", {id("node", i)}}};
                           })},
                          {"asOf", isoDate(4)}, {"dismissed", false}};
    j["recommendedActions"] = list(200, recommendedAction);
    j["timeline"] = list(eventCount, timelineEvent);
    j["userStatus"] = "action";
    j["archived"] = false;
    j["workUpdates"] = list(updateCount, workUpdate);
    j["work"] = {{"linked", list(linkedCount, linked)}, {"snapshots", list(linkedCount, [](int i) {
                     return Json{{"id", id("snap", i)}, {"title", sentence(i, 5)}, {"kind", "shipped"}, {"createdAt", isoDate(i)}};
                 })}};
    j["incomingMessages"] = list(200, incomingMessage);
    j["userUpdates"] = list(200, [](int i) {
        return Json{{"noteId", id("note", i)}, {"title", sentence(i, 5)}, {"preview", sentence(i, 15)}, {"occurredAt", isoDate(i)}};
    });
    return json::serialize(j);
}

// Atomic because Qt may call a message handler from any thread.
std::atomic<int> reportCount{0};
// Stays null until main stores what qInstallMessageHandler returned. The new handler is already
// active by then, which is why countReports tests the pointer before forwarding.
QtMessageHandler previousHandler = nullptr;

// Counts repair reports; the sample is meant to be clean, so any report is a fault of the sample
// or of the decoders.
void countReports(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Repair reports are recognised by this prefix alone. They are counted and not printed; other
    // messages go on to the earlier handler.
    if (message.startsWith(QLatin1String("[SafeDecode] ")))
        ++reportCount;
    else if (previousHandler)
        previousHandler(type, context, message);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The clock is read before the type check, and the tree is released on return, so neither is part
// of the result. The check also uses the parsed value, which keeps the parse from being unused
// work.
double timePlainParse(const QByteArray& bytes)
{
    const auto start = Clock::now();
    const Json j = json::parse(bytes);
    const double elapsed = millisecondsSince(start);
    if (!j.is_object())
        throw std::runtime_error("unexpected sample");
    return elapsed;
}

// Times parsing and decoding together, so the gap to timePlainParse is the price of decoding. The
// node count goes back to main, which compares it with what was generated.
double timeLenientDecode(const QByteArray& bytes, std::size_t& nodes)
{
    const auto start = Clock::now();
    const auto reply = json::JsonCoder<ThreadDetailResponse>::decode(json::parse(bytes));
    const double elapsed = millisecondsSince(start);
    nodes = reply.nodes.size();
    return elapsed;
}

// Takes a copy because it sorts. With nine values it returns index 4, the fifth smallest. The list
// must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    const QByteArray bytes = threadDetailReply();
    // Installed before the warm-up, so reports from that decode count as well.
    previousHandler = qInstallMessageHandler(countReports);

    std::vector<double> plain;
    std::vector<double> lenient;
    std::size_t nodes = 0;
    // Its time is dropped; it lets first-use costs such as heap growth fall outside the rounds.
    timeLenientDecode(bytes, nodes); // warm-up
    for (int round = 0; round < rounds; ++round) {
        // Taking turns within a round spreads a change in machine speed over both lists.
        plain.push_back(timePlainParse(bytes));
        lenient.push_back(timeLenientDecode(bytes, nodes));
    }
    qInstallMessageHandler(previousHandler);

    // nodes holds the last round's count, while reportCount adds up all ten decodes, the warm-up
    // included. On a mismatch the program exits with 1 before printing any figure, so numbers from
    // a bad sample never reach stdout.
    if (nodes != std::size_t(nodeCount) || reportCount != 0) {
        std::fprintf(stderr, "sample did not decode cleanly: %zu nodes, %d reports\n", nodes, reportCount.load());
        return 1;
    }
    const double plainMs = median(plain);
    const double lenientMs = median(lenient);
    // Units of 1024 * 1024 bytes, for the rate below as well.
    const double megabytes = double(bytes.size()) / (1024.0 * 1024.0);
    std::printf("sample_mb: %.2f\n", megabytes);
    std::printf("plain_parse_ms: %.1f\n", plainMs);
    std::printf("lenient_decode_ms: %.1f\n", lenientMs);
    // 1.0 would mean that decoding adds nothing; 30 ms against 20 ms prints 1.50.
    std::printf("lenient_decode_ratio: %.2f\n", lenientMs / plainMs);
    // 5 MiB decoded in 50 ms prints 100.0.
    std::printf("lenient_decode_mb_per_s: %.1f\n", megabytes / (lenientMs / 1000.0));
    return 0;
}
