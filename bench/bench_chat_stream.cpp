// The chat's figures, from one run:
//   history_scaling_ratio    stored rows to display sections, 2,000 messages over 200 (target: at
//                            most 12, as the work is linear)
//   flush_ms_50k             one publish of a 50,000-character answer: the row's rewrite taken in,
//                            the buffer flushed and the answer's section made (target: under 16.7)
//   gui_late_ms_p99          how late a 5 ms timer on the GUI thread fires, 99th percentile, while
//                            300 rewrites of an answer stream into a chat of 2,000 messages
//                            (target: under 16.7)
//   transcript_filter_ratio  the transcript tab's filter over 5,000 segments, over 500 (target: at
//                            most 12)

#include "BenchStats.h"
#include "BenchTiming.h"
#include "TranscriptTabBench.h"

#include "chat/ChatDisplaySections.h"
#include "chat/ChatStreamController.h"
#include "chat/ChatViewModel.h"
#include "recording/TranscriptLines.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace keldra;
using namespace keldra::bench;

namespace {

// Runs four measurements one after another, from plain functions up to a live database with a
// second thread. The history and transcript figures time the same call on a small and a ten times
// larger input, so linear work gives about 10. The flush figure drives a stream controller by
// hand, with its timer silenced. The lateness figure lets a model and a controller follow a real
// database while a writer thread rewrites one row and a timer on the main thread records its own
// delays. Failed sanity checks are written to stderr and the run goes on.
constexpr int historyRuns = 21;
constexpr int flushRuns = 15;
constexpr int filterRuns = 41;
constexpr int streamedRewrites = 300;
constexpr int chatHistorySize = 2000;

const char* const answerParagraphs[] = {
    "The launch moves to **Friday**; marketing keeps its budget until the numbers are final.",
    "Ana sends the report to the customers once finance signs off — café meeting at 10:00 in Zürich.",
    "Three questions stay open from the design review: pricing, the onboarding flow and the beta list.",
};

// The text of an answer of about the given length, in paragraphs, with a combining mark now and then.
QString answerText(int length)
{
    // The marker line counts towards the length. The loop runs until the text is long enough and
    // truncate then cuts it, so the result has exactly the asked number of UTF-16 code units and
    // may stop in the middle of a word.
    QString text = QStringLiteral("[RESPONSE]\n");
    for (int index = 0; text.size() < length; ++index) {
        text += QString::fromUtf8(answerParagraphs[index % 3]);
        // The mark comes with paragraphs 0, 7, 14 and so on. As 3 and 7 share no factor, it
        // follows each of the three texts in turn.
        text += index % 7 == 0 ? QStringLiteral(" Cafe\u0301.\n\n") : QStringLiteral("\n\n");
    }
    text.truncate(length);
    return text;
}

QString dataJson(const QString& response)
{
    QString escaped = response;
    // Backslashes go first; done later, the ones added for quotes and line feeds would be doubled.
    // Only these three characters are escaped, which is enough for answerText but not for text
    // with other control characters.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
    return QStringLiteral(R"({"response":"%1","type":"agentResponse"})").arg(escaped);
}

// A conversation's stored rows: questions and answers taking turns, the answers with payloads.
std::vector<MessageRecord> chatRows(int count)
{
    std::vector<MessageRecord> rows;
    rows.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index) {
        MessageRecord row;
        // Zero padding makes the ids sort as text in the order of their numbers: m00009 comes
        // before m00010.
        row.id = QStringLiteral("m%1").arg(index, 5, 10, QLatin1Char('0'));
        row.conversationId = QStringLiteral("c1");
        // One second per row: row 1999 is at 10:33:19. Dates rise without repeating up to 3,600
        // rows, after which the minutes start again from zero.
        row.date = QStringLiteral("2025-01-02T10:%1:%2.000Z").arg(index / 60 % 60, 2, 10, QLatin1Char('0')).arg(index % 60, 2, 10, QLatin1Char('0'));
        row.createdAt = row.date;
        row.updatedAt = row.date;
        if (index % 2 == 0) {
            row.type = QStringLiteral("agentQuery");
            row.sender = QStringLiteral("user");
            row.query = QStringLiteral("What did we decide about item %1?").arg(index);
        } else {
            row.type = QStringLiteral("agentResponse");
            row.sender = QStringLiteral("assistant");
            // Lengths run from 400 to 800 in steps of 100. Ten rows in a row hold five answers,
            // one of each length, so both history sizes have the same average answer.
            row.data = dataJson(answerText(400 + index % 5 * 100));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

double historyScalingRatio()
{
    const std::vector<MessageRecord> small = chatRows(200);
    const std::vector<MessageRecord> large = chatRows(chatHistorySize);
    std::vector<double> smallSeconds;
    std::vector<double> largeSeconds;
    std::size_t built = 0;
    for (int run = 0; run < historyRuns; ++run) {
        for (const auto* rows : {&small, &large}) {
            const auto start = SteadyClock::now();
            // The temporary messages and sections are destroyed at the end of this statement, so
            // freeing them is part of the time. Adding up the sizes keeps the result in use.
            built += buildDisplaySections(conversationMessages(*rows)).size();
            (rows == &small ? smallSeconds : largeSeconds).push_back(secondsSince(start));
        }
    }
    if (built == 0)
        std::fprintf(stderr, "no sections built\n");
    return printedRatio("history_build_large", percentile(largeSeconds, 0.5), "history_build_200",
                        percentile(smallSeconds, 0.5));
}

// Ticks only when told: the flush is timed alone.
class BenchTicks : public StreamTickSource {
public:
    // Drops both the interval and the callback, so no tick ever reaches the controller and
    // flushTokenBuffer is called by hand.
    std::unique_ptr<StreamTimer> startTimer(std::chrono::milliseconds, std::function<void()>) override
    {
        return std::make_unique<StreamTimer>();
    }
};

double flushMilliseconds()
{
    const QString whole = answerText(50000);
    // The earlier state lacks the last 120 characters, so the timed rewrite carries the full
    // 50,000-character payload but adds little new text, as late in a long stream.
    const QString before = dataJson(whole.left(whole.size() - 120));
    const QString after = dataJson(whole);
    const QString progress = QStringLiteral(R"({"toolName":"getMemories","pct":40})");
    const QString processing = QStringLiteral("processing");
    BenchTicks ticks;
    ChatStreamController controller(ticks);
    std::size_t rows = 0;
    // Building the section is part of publishing, so it happens in the callback and falls inside
    // the timed flush.
    controller.onStreamContent = [&](const QString& text) {
        const DisplaySection section = streamingSection(QStringLiteral("answer"), text);
        rows += section.as<DisplaySection::AssistantResponse>()->rows.size();
    };
    std::vector<double> milliseconds;
    for (int run = 0; run < flushRuns; ++run) {
        controller.stop();
        // Brings the controller to the earlier text before the clock starts. Without this step the
        // timed part would take in the whole answer as new.
        controller.handleRowChange(processing, progress, before);
        controller.flushTokenBuffer();
        const auto start = SteadyClock::now();
        controller.handleRowChange(processing, progress, after);
        controller.flushTokenBuffer();
        milliseconds.push_back(secondsSince(start) * 1000);
    }
    // The row count shows that the callback ran; the comparison shows that the last run ended with
    // the full text.
    if (rows == 0 || controller.streamingContent() != whole)
        std::fprintf(stderr, "the answer did not arrive whole\n");
    return percentile(milliseconds, 0.5);
}

void insertChat(AppDatabase& database)
{
    const std::vector<MessageRecord> rows = chatRows(chatHistorySize);
    database.dbQueue()->write([&](SQLite::Database& db) {
        SQLite::Statement insert(db, R"(INSERT INTO message (id, type, sender, date, query, conversationId, data,
                                        processingStatus, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
        // Binds NULL for a missing value: questions have no data and answers have no query.
        // SQLiteCpp's bind copies a std::string, so the temporary may go at once.
        const auto bindText = [&](int index, const std::optional<QString>& value) {
            if (value)
                insert.bind(index, value->toStdString());
            else
                insert.bind(index);
        };
        for (const MessageRecord& row : rows) {
            // One prepared statement serves all rows. A reset keeps the old bindings, so each of
            // the ten parameters is bound again, NULL included, or a value from the row before
            // would stay. The numbers follow the column list and start at 1.
            insert.reset();
            bindText(1, row.id);
            bindText(2, row.type);
            bindText(3, row.sender);
            bindText(4, row.date);
            bindText(5, row.query);
            bindText(6, row.conversationId);
            bindText(7, row.data);
            bindText(8, QStringLiteral("done"));
            bindText(9, row.createdAt);
            bindText(10, row.updatedAt);
            insert.exec();
        }
    });
}

// The first call inserts the row; later calls meet the same id and replace only its data and
// status. The date is a day after the history's, which places the answer last by date.
void rewriteAnswer(AppDatabase& database, const QString& status, const QString& text)
{
    database.dbQueue()->write([&](SQLite::Database& db) {
        SQLite::Statement upsert(db, R"(INSERT INTO message (id, type, sender, date, conversationId, data, processingStatus,
                                          progress, createdAt, updatedAt)
                                        VALUES ('answer', 'agentResponse', 'assistant', '2025-01-03T00:00:00.000Z', 'c1',
                                          ?, ?, '{"toolName":"getMemories"}', 'c', 'u')
                                        ON CONFLICT (id) DO UPDATE SET data = excluded.data,
                                          processingStatus = excluded.processingStatus)");
        upsert.bind(1, dataJson(text).toStdString());
        upsert.bind(2, status.toStdString());
        upsert.exec();
    });
}

// Runs this thread's events while waiting, so timers and queued calls keep working. It gives up
// after 60 seconds and does not tell the caller whether the condition was met.
void spinUntil(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The conversation model follows its 2,000 stored messages; the answer's row is rewritten 300 times
// from another thread, as shape sync writes it, and the model streams it as a send would.
double guiLateMillisecondsP99()
{
    const auto database = std::make_shared<AppDatabase>(QStringLiteral("bench-chat"));
    insertChat(*database);
    ChatViewModel model;
    model.setDatabase(database);
    model.setConversationId(QStringLiteral("c1"));
    model.startHistoryObservation(QStringLiteral("c1"), database);
    // Loading the history must be over before the probe starts, or its cost would be counted as
    // lateness.
    spinUntil([&] { return model.sections().size() >= std::size_t(chatHistorySize); });

    ChatStreamController controller;
    // Becomes null when the model is destroyed, which the callbacks test before they use it.
    const QPointer<ChatViewModel> owner(&model);
    controller.onStreamContent = [owner](const QString& text) {
        if (!owner)
            return;
        owner->setStreamingContent(text);
        owner->handleStreamContent();
    };
    controller.onToolName = [owner](const std::optional<QString>& name) {
        if (owner)
            owner->handleToolName(name);
    };
    controller.onProgress = [owner](const std::optional<WorkflowProgressData>& progress) {
        if (owner)
            owner->handleProgress(progress);
    };
    bool finished = false;
    controller.onFinalize = [&finished](const QString&) { finished = true; };
    model.setIsStreaming(true);
    model.setStreamingMessageId(QStringLiteral("answer"));
    // Puts an empty answer row in place before the controller starts to follow it.
    rewriteAnswer(*database, QStringLiteral("processing"), QString());
    controller.start(QStringLiteral("answer"), database);

    std::vector<double> lateness;
    QElapsedTimer sinceTick;
    QTimer probe;
    // Qt's default coarse timers may be off by 5 percent of the interval; a precise one keeps that
    // out of the figure.
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Time since the last tick less the 5 ms interval: a gap of 12 ms counts as 7 ms late, and
        // an early tick counts as 0.
        lateness.push_back(std::max(0.0, double(sinceTick.nsecsElapsed()) / 1e6 - 5.0));
        sinceTick.restart();
    });
    sinceTick.start();
    probe.start();

    const QString whole = answerText(12000);
    std::atomic<bool> written = false;
    std::thread writer([&] {
        for (int rewrite = 1; rewrite <= streamedRewrites; ++rewrite) {
            // Each rewrite stores the whole text so far, 40 characters longer than the last: 40,
            // 80 and so on up to 12,000.
            rewriteAnswer(*database, QStringLiteral("processing"), whole.left(whole.size() * rewrite / streamedRewrites));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        rewriteAnswer(*database, QStringLiteral("done"), whole);
        // Set on the writer thread and read on this one, hence atomic.
        written = true;
    });
    // Waits for the controller's final callback as well as the last write, so the end of the
    // stream is still probed.
    spinUntil([&] { return written.load() && finished; });
    probe.stop();
    // The thread uses locals by reference and must end before they go. After it, the controller
    // and the observation stop before the database they read is closed.
    writer.join();
    controller.stop();
    model.stopHistoryObservation();
    database->dbQueue()->close();
    if (lateness.empty())
        return -1;
    return percentile(lateness, 0.99);
}

double transcriptFilterRatio()
{
    const std::vector<TranscriptSegmentDTO> small = benchTranscriptSegments(500);
    const std::vector<TranscriptSegmentDTO> large = benchTranscriptSegments(5000);
    const QString query = QStringLiteral("Design Review");
    std::vector<double> smallSeconds;
    std::vector<double> largeSeconds;
    std::size_t found = 0;
    for (int run = 0; run < filterRuns; ++run) {
        for (const auto* segments : {&small, &large}) {
            const auto start = SteadyClock::now();
            // Both sizes are searched in each run, and the pointer tells which list gets the time.
            // The sum of matches shows afterwards that the query found something.
            found += transcriptSegmentMatches(*segments, query).size();
            (segments == &small ? smallSeconds : largeSeconds).push_back(secondsSince(start));
        }
    }
    if (found == 0)
        std::fprintf(stderr, "nothing found\n");
    return printedRatio("transcript_filter_5000", percentile(largeSeconds, 0.5), "transcript_filter_500",
                        percentile(smallSeconds, 0.5));
}

} // namespace

int main(int argc, char** argv)
{
    // glibc gives a freed history's pages back to the system after each run and faults them in again
    // on the next, at a cost (several times the work itself on a virtual machine) that follows the
    // size of the blocks rather than the messages. The figures compare our work: freed memory stays
    // in the process.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // glibc returns memory in two ways, by unmapping large blocks and by trimming the top of the
    // heap, so there are two limits. Both are 268,435,456 bytes.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + u'/' + QString::fromLatin1(name)).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keldra-bench"));
    // Each figure is out as soon as it is measured.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    std::printf("history_scaling_ratio: %.2f\n", historyScalingRatio());
    std::printf("flush_ms_50k: %.2f\n", flushMilliseconds());
    std::printf("gui_late_ms_p99: %.2f\n", guiLateMillisecondsP99());
    std::printf("transcript_filter_ratio: %.2f\n", transcriptFilterRatio());
    return 0;
}
