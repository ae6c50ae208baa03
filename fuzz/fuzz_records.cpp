// Arbitrary bytes through every reader of what the backend sends and the program stores: a reply
// may be broken in any way, but it must only ever decode or fail with a DecodingError. A record
// that decodes and has an encoder is encoded, read back from its text and encoded again: its
// values must survive. The lenient records' repair reports go through an installed remote log,
// which must receive every report the console printed, and none may quote an input text.
//
// An input is one byte that picks its reader in `readers` below, then that reader's bytes.

#include "api/APIError.h"
#include "codebase/protocol/ServiceCommandFrame.h"
#include "codebase/protocol/ServiceFrame.h"
#include "api/models/APIAppliedPattern.h"
#include "api/models/APIEmailMetadata.h"
#include "api/models/APIFileMetadata.h"
#include "api/models/APIGenericNodeMetadata.h"
#include "api/models/APILatestItem.h"
#include "api/models/APIPipelineJob.h"
#include "api/models/APIRecommendedAction.h"
#include "api/models/APISuccessSignal.h"
#include "api/models/APITaskItem.h"
#include "api/models/APIThreadAction.h"
#include "api/models/APIThreadActionRecommendation.h"
#include "api/models/APIThreadIncomingMessage.h"
#include "api/models/APIThreadItem.h"
#include "api/models/APIThreadNode.h"
#include "api/models/APIThreadStatus.h"
#include "api/models/APIThreadTimelineEvent.h"
#include "api/models/APIThreadUserUpdate.h"
#include "api/models/APIThreadWork.h"
#include "api/models/APIThreadWorkUpdate.h"
#include "api/models/AdapterSuccessResponse.h"
#include "api/models/ArchivedThreadItem.h"
#include "api/models/AssetDataPayload.h"
#include "api/models/AssetDetailResponse.h"
#include "api/models/AssetDraftOutcome.h"
#include "api/models/AssetDraftOutdated.h"
#include "api/models/AssetEmailHeaders.h"
#include "api/models/AssetGenerationEvent.h"
#include "api/models/AssetGmailDraft.h"
#include "api/models/AssetListItem.h"
#include "api/models/AssetNotebookData.h"
#include "api/models/AssetStructuredData.h"
#include "api/models/AssetsResponse.h"
#include "api/models/AttendeesUpdateResponse.h"
#include "api/models/BootstrapResponse.h"
#include "api/models/CLIEnvelope.h"
#include "api/models/CaptureInputValue.h"
#include "api/models/ChatSkillPlatform.h"
#include "api/models/ChatSkillState.h"
#include "api/models/ChatSkillSurface.h"
#include "api/models/ChatSkillsResponse.h"
#include "api/models/ChatStartResponse.h"
#include "api/models/CodebaseReadingPayload.h"
#include "api/models/CodebaseRunStatusResponse.h"
#include "api/models/CodingAgentSessionReply.h"
#include "api/models/CreateAssetResponse.h"
#include "api/models/DesignSearchItem.h"
#include "api/models/DesignSearchResponse.h"
#include "api/models/DraftCancelResult.h"
#include "api/models/DraftRewriteResult.h"
#include "api/models/EmailContact.h"
#include "api/models/FileUploadResponse.h"
#include "api/models/ImproveNotesResult.h"
#include "api/models/LinearProviderStatus.h"
#include "api/models/MemoriesResponse.h"
#include "api/models/MemoryAudioResponse.h"
#include "api/models/MemoryAudioUploadResponse.h"
#include "api/models/MemoryCalendarEventInfo.h"
#include "api/models/MemoryCalendarSuggestion.h"
#include "api/models/MemoryDetailResponse.h"
#include "api/models/MemoryItem.h"
#include "api/models/MemoryReplies.h"
#include "api/models/MemorySearchResponse.h"
#include "api/models/MemorySummary.h"
#include "api/models/MemoryTranscript.h"
#include "api/models/MemoryType.h"
#include "api/models/MutationResponse.h"
#include "api/models/NotesUpdateRequest.h"
#include "api/models/PersonRef.h"
#include "api/models/PipelineJobsResponse.h"
#include "api/models/PipelineRetryResponse.h"
#include "api/models/PlanStepEdits.h"
#include "api/models/ProviderStatus.h"
#include "api/models/RecentItem.h"
#include "api/models/ReindexJobResponse.h"
#include "api/models/RepositoryReadingReport.h"
#include "api/models/RetranscribeResponse.h"
#include "api/models/SourceActivityFrames.h"
#include "api/models/SourceChunkWords.h"
#include "api/models/SourceSessionAnchor.h"
#include "api/models/StanceProposal.h"
#include "api/models/StartedThreadAction.h"
#include "api/models/StoredMediaFile.h"
#include "api/models/SuccessSignalDirection.h"
#include "api/models/SuccessSignalTargetKind.h"
#include "api/models/TTSStatusResponse.h"
#include "api/models/TaskActionPrompt.h"
#include "api/models/TaskActionType.h"
#include "api/models/TaskPlan.h"
#include "api/models/TemplateFieldValue.h"
#include "api/models/TextNoteCreated.h"
#include "api/models/TextNoteNaming.h"
#include "api/models/ThreadDetailResponse.h"
#include "api/models/ThreadIconLabelResult.h"
#include "api/models/ThreadListSection.h"
#include "api/models/ThreadMoveResult.h"
#include "api/models/ThreadNextMeeting.h"
#include "api/models/ThreadRefreshInfo.h"
#include "api/models/ThreadReplies.h"
#include "api/models/ThreadSectionResponse.h"
#include "api/models/ThreadStatusRefreshState.h"
#include "api/models/ThreadsRegenerationStatus.h"
#include "api/models/ThreadsResponse.h"
#include "api/models/TitleUpdateRequest.h"
#include "api/models/TranscriptCommitResponse.h"
#include "api/models/TranscriptSegmentDTO.h"
#include "api/models/TranscriptionResponse.h"
#include "api/models/WireRecord.h"
#include "api/models/WorkflowProgressData.h"
#include "api/models/WorkspaceItem.h"
#include "api/models/WorkspacesResponse.h"
#include "auth/IDTokenClaims.h"
#include "auth/OAuthTokenResponse.h"
#include "core/Clock.h"
#include "core/JsonCoder.h"
#include "logging/RemoteLog.h"
#include "platform/EventStreamReader.h"
#include "platform/URLRequest.h"
#include "sync/ShapeLogProtocol.h"
#include "sync/ShapeValue.h"

#include <QStringList>

#include <algorithm>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace keldra;

namespace {

// Aborting makes the fuzzer save the input as a crash. An exception would not do: this is also
// called inside catch blocks and from log, which runs on background tasks, where a throw could end
// up in some handler. As it never returns, the code after a check can rely on the condition having
// held.
[[noreturn]] void fail(const char* reader, const char* what)
{
    std::fprintf(stderr, "fuzz_records: %s: %s\n", reader, what);
    std::abort();
}

// Dates that replies leave out decode as "now": pinned, so that a failing input fails again.
class FixedClock final : public Clock {
public:
    // A constant, not a reading taken at start, so two runs of the same input see the same moment.
    Timestamp now() const override { return Timestamp(std::chrono::seconds(1'750'000'000)); }
    // The zero point of the steady clock on every call, so any interval measured with it comes out
    // as zero.
    std::chrono::steady_clock::time_point monotonicNow() const override { return {}; }
};

// The texts of one input that a report must never quote: its string values long enough not to
// be found by chance, except those that occur in a key, as keys are named in reports.
class InputTexts {
public:
    // The filter has to wait until the walk has seen the whole tree, since the key that contains a
    // text may come after it. For {"title": "created_at_source", "created_at_source_id": 1} the
    // walk keeps the 17-byte title, then finds it inside the second key and drops it, because a
    // report may name that key.
    void collect(const json::Json& input)
    {
        texts_.clear();
        keys_.clear();
        walk(input);
        texts_.removeIf([this](const QString& text) {
            return std::any_of(keys_.begin(), keys_.end(), [&](const QString& key) { return key.contains(text); });
        });
    }
    // The keys can stay: quotedIn reads only the texts, and collect empties both lists before it
    // fills them.
    void clear() { texts_.clear(); }

    // Looks for each text as an exact, case-sensitive substring. With no texts collected the
    // answer is false for every report.
    bool quotedIn(const QString& report) const
    {
        return std::any_of(texts_.begin(), texts_.end(), [&](const QString& text) { return report.contains(text); });
    }

private:
    // Visits nested objects and arrays by recursion. Numbers, booleans and nulls fall through, as
    // only strings are looked for in reports.
    void walk(const json::Json& value)
    {
        // The length is counted in UTF-8 bytes, not characters: eight letters of two bytes each
        // reach 16 and are kept.
        if (value.is_string() && value.get_ref<const std::string&>().size() >= 16) {
            texts_.append(QString::fromStdString(value.get_ref<const std::string&>()));
        } else if (value.is_object()) {
            for (const auto& [key, member] : value.items()) {
                // Keys are kept at any length, at every depth, as any of them may contain a text
                // found elsewhere in the tree.
                keys_.append(QString::fromStdString(key));
                walk(member);
            }
        } else if (value.is_array()) {
            for (const auto& element : value)
                walk(element);
        }
    }

    QStringList texts_;
    QStringList keys_;
};

// Filled by the reader while it parses, read by checkReports afterwards. The message handler and
// the remote log leave it alone, so it needs no lock.
InputTexts inputTexts;

// The lenient records' reports as the console prints them, each as the remote log must receive it.
std::mutex printedMutex;
// Guarded by printedMutex, because Qt calls the message handler on whichever thread logs.
QStringList printed;

// A task plan whose prompts fail as a whole prints this line and logs its own remote entry.
constexpr QLatin1StringView wholePromptsPrinted("[TaskPlan] actionPrompts whole-dict decode failed, trying entry-by-entry: ");
// The two leads differ in wording, so keepReports swaps one for the other; otherwise checkReports
// would find no remote entry for that console line.
constexpr QLatin1StringView wholePromptsLogged("[TaskPlan] actionPrompts dict decode failed: ");

// Qt's message handler for the whole run. Warnings of the decoding category are held back for
// checkReports, in the form the remote log should receive, and do not reach stderr. Everything
// else is passed on to stderr.
void keepReports(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category may be null in a message context. qstrcmp accepts a null pointer and reports a
    // difference, where strcmp would be undefined.
    if (type == QtWarningMsg && qstrcmp(context.category, "keldra.api") == 0) {
        std::lock_guard lock(printedMutex);
        // The prefix selects the lines that have a remote copy. A line kept here without one would
        // make checkReports wait in vain and fail.
        if (message.startsWith(QLatin1String("[SafeDecode] ")))
            printed.append(message);
        else if (message.startsWith(wholePromptsPrinted))
            printed.append(wholePromptsLogged + message.mid(wholePromptsPrinted.size()));
        // Also reached by warnings of this category with neither lead: they are dropped, as no
        // remote entry is expected for them.
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Hands over the lines and leaves an empty list for the next input, both under one lock, so a line
// added from another thread lands in one batch or the next and is never lost between.
QStringList takePrinted()
{
    std::lock_guard lock(printedMutex);
    return std::exchange(printed, {});
}

// The remote log as the program installs it, shipping into a queue in memory.
class QueuedRemoteLog final : public RemoteLog {
public:
    // Checks the form of an entry as it arrives and queues its text for take. It runs on the
    // threads of the reports' background tasks, hence the lock around the queue.
    void log(Level level, const QString& message, const QString& category, const std::optional<QString>& path,
             const std::optional<QString>& keyValues) override
    {
        // Checked ahead of the general test below so that an analytics event gets its own message.
        if (category == QLatin1String("Analytics"))
            fail("remote log", "a decoder sent an analytics event");
        std::lock_guard lock(mutex_);
        // A report is an error in the SafeDecode category and carries its whole content in the
        // message: even an empty path or an empty set of fields, if present, counts as a failure.
        if (level != Level::error || category != QLatin1String("SafeDecode") || path || keyValues)
            fail("remote log", "a report arrived with another level, category, path or fields");
        // Queued before the notification, both under the lock, so a woken waiter finds the entry
        // already counted.
        entries_.append(message);
        arrived_.notify_all();
    }

    // Waits for `count` entries, which the reports' background tasks deliver, and takes them.
    QStringList take(qsizetype count)
    {
        // A unique_lock, because the wait has to release the mutex while it sleeps; otherwise log
        // could not add the entries waited for.
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping and after each wake-up, so entries that came
        // early count and a count of 0 returns at once. More entries than asked for are accepted
        // here and caught by checkReports as left over. The time limit turns a lost report into a
        // failure instead of a hang.
        if (!arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return entries_.size() >= count; }))
            fail("remote log", "a printed report never reached the remote log");
        return std::exchange(entries_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    QStringList entries_;
};

// Held as the concrete class, since checkReports needs take besides what the installed log offers.
// It is the same object that RemoteLog::install receives, so what the decoders send is what is
// taken here.
std::shared_ptr<QueuedRemoteLog> remoteLog;

// A printed report matches its remote copy, which withholds the preview the console shows.
bool sameReport(const QString& printed, const QString& remote)
{
    // Static, so the pattern is compiled once and not for every pair compared. The end anchor
    // keeps the same words in the middle of a report from counting as the withheld part.
    static const QRegularExpression withheld(QStringLiteral("\\(withheld, \\d+ bytes\\)$"));
    const QRegularExpressionMatch match = withheld.match(remote);
    // Without a withheld preview the two texts have to be identical.
    if (!match.hasMatch())
        return printed == remote;
    // Only what precedes the placeholder is compared. A remote "[SafeDecode] x: (withheld, 8
    // bytes)" gives the lead "[SafeDecode] x: ", which the console line "[SafeDecode] x: {"id":1}"
    // begins with. The byte count itself is not checked. The view points into remote, which
    // outlives it.
    const QStringView lead = QStringView(remote).left(match.capturedStart());
    return printed.startsWith(lead);
}

// Every report printed while reading one input reached the remote log, and none quotes the input.
void checkReports()
{
    // The console lines come first because their number tells how many remote entries to wait for.
    // Qt runs the handler inside the logging call, so what the reader itself logged is already
    // here, while the remote copies may still be under way.
    const QStringList console = takePrinted();
    QStringList remote = remoteLog->take(console.size());
    // The matching below uses up remote, and the quoting check needs the full list afterwards, so
    // a copy is kept.
    const QStringList reports = remote;
    for (const QString& line : console) {
        // Searched instead of compared by position, since background tasks may deliver in another
        // order than the console printed.
        const auto found = std::find_if(remote.begin(), remote.end(), [&](const QString& r) { return sameReport(line, r); });
        if (found == remote.end())
            fail("remote log", "a printed report is missing from the remote log");
        // Each entry answers for one line only. Two equal console lines therefore need two remote
        // entries; without the erase a single one would satisfy both.
        remote.erase(found);
    }
    // What is left has no console line. Together with the search above this makes the two logs
    // match one to one.
    if (!remote.isEmpty())
        fail("remote log", "the remote log has a report that was not printed");
    // Only the remote entries are searched for input texts, as the console lines may show a
    // preview of the value.
    for (const QString& report : reports) {
        if (inputTexts.quotedIn(report))
            fail("remote log", "a report quotes a text of the input");
    }
}

// The JSON of the reader's bytes, or none; its texts are kept for the report check.
std::optional<json::Json> parsed(const QByteArray& bytes)
{
    // Text that is not JSON is an ordinary outcome and gives none, with no texts collected. Any
    // other exception escapes and ends the run as a finding.
    try {
        json::Json value = json::parse(bytes);
        inputTexts.collect(value);
        return value;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// True when the call to_json(j, value) compiles for T. Records without it are only decoded.
template <class T>
concept Encodable = requires(json::Json& j, const T& value) { to_json(j, value); };

// Goes through the same JsonCoder that decodes the record, so the round trip in record tests the
// pair the program uses.
template <class T>
json::Json encoded(const T& value)
{
    json::Json j;
    json::JsonCoder<T>::encode(j, value);
    return j;
}

// What a record's own encoding gives back when it is read again.
enum class Encoding {
    // The same record.
    exact,
    // Dates written to the millisecond: the same text from the second round on.
    millisecondDates,
    // Dates written as seconds since 2001, as request bodies carry them, which no reply uses: the
    // encoding is only written, never read back.
    requestDates,
};

// The reader behind most entries of the table. It parses, decodes, encodes, decodes the text of
// that encoding and encodes again, then compares. Input that is refused at the first parse or
// decode ends quietly; once a record has been accepted, a refusal of its own encoding is a
// failure.
template <class T, Encoding encoding = Encoding::exact>
void record(const char* name, const QByteArray& bytes)
{
    const auto input = parsed(bytes);
    if (!input)
        return;
    // Declared outside the try so that only the decoding is covered by it. An exception from the
    // encoder must not pass for a refused input.
    std::optional<T> first;
    try {
        first.emplace(json::JsonCoder<T>::decode(*input));
    } catch (const DecodingError&) {
        return;
    }
    // Discarded at compile time for types without an encoder, for which the calls inside would not
    // compile.
    if constexpr (Encodable<T>) {
        // Done for requestDates too: its encoder still has to cope with every decoded value, even
        // though nothing reads the result.
        const json::Json written = encoded(*first);
        if constexpr (encoding != Encoding::requestDates) {
            std::optional<T> second;
            try {
                // Read back from serialized text and not from the value in memory, so that string
                // escaping and number formatting are tested as well.
                second.emplace(json::JsonCoder<T>::decode(json::parse(json::serialize(written))));
            } catch (const DecodingError&) {
                fail(name, "its own encoding does not decode");
            }
            // Compares two encodings and not the input, which may hold unknown keys or broken
            // entries that decoding drops or repairs. It needs no equality on T, so it covers
            // every record that is read back.
            if (encoded(*second) != written)
                fail(name, "its encoding changes when read back");
            // Values are compared only where T has an equality and nothing is lost in writing.
            // With millisecondDates a time of 0.1234 s is written as 0.123, so the second record
            // differs from the first although both encode to the same text.
            if constexpr (std::equality_comparable<T> && encoding == Encoding::exact) {
                if (!(*second == *first))
                    fail(name, "a value changes when read back");
            }
        }
    }
}

// An asset generation's event stream: the first byte is the size of the pieces the rest arrives
// in. The lines must not depend on the pieces; every event line decodes, if only to Other.
void generationStream(const char* name, const QByteArray& bytes)
{
    // Without a first byte there is no piece size to take.
    if (bytes.isEmpty())
        return;
    // The cast matters where char is signed: byte 0xFF becomes 255 and the size 256, where a plain
    // char would give -1 and a size of 0. Adding one makes byte 0 mean pieces of one byte, as a
    // size of 0 would keep the loop below from advancing.
    const qsizetype pieceSize = qsizetype(std::uint8_t(bytes[0])) + 1;
    const QByteArray stream = bytes.mid(1);
    // Feeds the stream to a new reader in pieces of the given size, so no buffered rest carries
    // over from one cut to the other. For 5 bytes and size 3 the pieces start at 0 and 3, and mid
    // shortens the last one to 2 bytes.
    const auto dataOf = [&](qsizetype size) {
        EventStreamReader reader(EventStreamReader::Dispatch::perDataLine);
        QList<QByteArray> data;
        for (qsizetype start = 0; start < stream.size(); start += size)
            data += reader.append(stream.mid(start, size));
        // Collects what the reader still holds when the stream ends, such as a last line without a
        // line break.
        data += reader.finish();
        return data;
    };
    // One more than the length delivers everything in a single piece, which serves as the
    // reference for the cut version.
    const QList<QByteArray> data = dataOf(stream.size() + 1);
    if (dataOf(pieceSize) != data)
        fail(name, "the data lines depend on how the stream is cut");
    for (const QByteArray& value : data) {
        // Data lines without an event payload are skipped. The decoding stands outside any try on
        // purpose of the check: an exception here, even a DecodingError, ends the run.
        if (const auto payload = AssetGenerationEvents::eventData(value))
            (void)AssetGenerationEvent::decode(*payload);
    }
}

// A recording's stored file, kept as JSON text: what reads back is stored again unchanged.
void storedMediaFile(const char* name, const QByteArray& bytes)
{
    // Refusal comes back as an empty optional, not as an exception. Bytes that are not valid UTF-8
    // become replacement characters, so every input yields a string to read.
    const auto file = StoredMediaFile::decoded(QString::fromUtf8(bytes));
    if (!file)
        return;
    const auto again = StoredMediaFile::decoded(QString::fromUtf8(json::serialize(encoded(*file))));
    // The test for an empty result has to come first, as the comparisons dereference it.
    if (!again || again->originalPath != file->originalPath || again->url != file->url)
        fail(name, "a stored file changes when read back");
}

// An asset's side data sent as a JSON text: read as the text's own payload would be.
void assetDataText(const char* name, const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // The text sits in the reply as a JSON string, not as nested JSON. Having passed through
    // QString it is valid UTF-8, whatever the input bytes were.
    json::Json reply{{"id", "asset-1"}, {"data", text.toStdString()}};
    // The reply is built here and not by parsed, so its texts are collected by hand. The side data
    // counts as one long text; strings within it are not listed separately.
    inputTexts.collect(reply);
    // Not in a try: unreadable side data must not make the whole asset fail, so a DecodingError
    // here ends the run.
    const auto asset = json::JsonCoder<AssetDetailResponse>::decode(reply);
    std::optional<AssetDataPayload> direct;
    try {
        // Parses the converted text, not the raw bytes, so both ways see the same replacement
        // characters.
        direct = json::JsonCoder<AssetDataPayload>::decode(json::parse(text.toUtf8()));
    } catch (const DecodingError&) {
    }
    // Text that does not parse or decode leaves direct empty, and the asset must then have no side
    // data either.
    if (asset.data != direct)
        fail(name, "the side data read from its text differs from the text's payload");
}

// The claims of an ID token, the reader's bytes as its payload: the token's payload is exactly
// the bytes' JSON object.
void idTokenClaims(const char* name, const QByteArray& bytes)
{
    // The payload part of a token is base64url without padding, the form idTokenPayload gets to
    // read.
    const QByteArray payload = bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const auto claims = idTokenPayload(QStringLiteral("eyJhbGciOiJub25lIn0.") + QString::fromLatin1(payload)
                                       + QStringLiteral(".signature"));
    // Stays empty for broken JSON and for anything but an object: for [1] the token must yield no
    // claims.
    std::optional<json::Json> expected;
    try {
        json::Json value = json::parse(bytes);
        if (value.is_object())
            expected = std::move(value);
    } catch (const DecodingError&) {
    }
    // With no bytes the middle part of the token is empty; that case is run but its result is not
    // compared.
    if (!bytes.isEmpty() && claims != expected)
        fail(name, "the payload read from the token differs from its JSON");
}

// Gets the raw bytes and discards the result. With no try around it, the check is that decoding
// never throws, whatever the bytes are.
void serverErrorPayload(const char*, const QByteArray& bytes)
{
    (void)ServerErrorPayload::decode(bytes);
}

// One catch-up page of the shape log, as the sync reads it.
void shapePage(const char*, const QByteArray& bytes)
{
    // The bytes are the body of a reply with status 200, read from a default position. A
    // DecodingError is an accepted answer; any other exception is a finding.
    try {
        (void)shape_protocol::readCatchUpPage(HTTPResponse{200, {}, {}}, bytes, ShapePosition{}, false);
    } catch (const DecodingError&) {
    }
}

// A shape column value is written back as the JSON it came from.
void shapeValue(const char* name, const QByteArray& bytes)
{
    // Parsed through the shared helper, so the column's texts take part in the check that reports
    // do not quote them.
    const auto input = parsed(bytes);
    if (!input)
        return;
    std::optional<ShapeValue> value;
    try {
        value = ShapeValue::decode(*input);
    } catch (const DecodingError&) {
        return;
    }
    json::Json written;
    value->encode(written);
    // Stricter than record: the output is compared with the input itself, so a value may be
    // neither dropped nor normalized.
    if (written != *input)
        fail(name, "a value is written back differently");
}

// One entry of the table. The name is handed back to the function when it is called, so that a
// shared template can say in fail which record broke.
struct Reader {
    const char* name;
    void (*read)(const char* name, const QByteArray& bytes);
};

// Append only: the first byte of every input, and of every seed in seeds/, is its reader's place.
const Reader readers[] = {
    // The lenient lists.
    {"ThreadsResponse", record<ThreadsResponse>},
    {"APIThreadItem", record<APIThreadItem, Encoding::requestDates>},
    {"ThreadSectionResponse", record<ThreadSectionResponse>},
    {"ArchivedThreadItem", record<ArchivedThreadItem>},
    {"AssetsResponse", record<AssetsResponse>},
    {"AssetListItem", record<AssetListItem>},
    {"WorkspacesResponse", record<WorkspacesResponse>},
    {"WorkspaceItem", record<WorkspaceItem>},
    {"PipelineJobsResponse", record<PipelineJobsResponse>},
    {"APIPipelineJob", record<APIPipelineJob>},
    {"BootstrapResponse", record<BootstrapResponse>},
    {"BootstrapResponse::Profile", record<BootstrapResponse::Profile>},
    {"BootstrapResponse::AppConfig", record<BootstrapResponse::AppConfig>},
    {"RecentItem", record<RecentItem>},
    {"TaskPlan", record<TaskPlan>},
    {"TaskPlanHeader", record<TaskPlanHeader>},
    {"TaskPlanAction", record<TaskPlanAction>},
    // Streams and JSON inside strings.
    {"asset generation stream", generationStream},
    {"StoredMediaFile text", storedMediaFile},
    {"AssetDetailResponse data text", assetDataText},
    {"ID token claims", idTokenClaims},
    // Every other record.
    {"APIAppliedPattern", record<APIAppliedPattern>},
    {"APIEmailMetadata", record<APIEmailMetadata>},
    {"APIFileMetadata", record<APIFileMetadata>},
    {"APIGenericNodeMetadata", record<APIGenericNodeMetadata>},
    {"APILatestItem", record<APILatestItem>},
    {"APIRecommendedAction", record<APIRecommendedAction>},
    {"APISuccessSignal", record<APISuccessSignal>},
    {"APITaskItem", record<APITaskItem, Encoding::requestDates>},
    {"APIThreadAction", record<APIThreadAction>},
    {"APIThreadActionRecommendation", record<APIThreadActionRecommendation>},
    {"APIThreadIncomingMessage::MatchKind", record<APIThreadIncomingMessage::MatchKind>},
    {"APIThreadIncomingMessage::State", record<APIThreadIncomingMessage::State>},
    {"APIThreadIncomingMessage", record<APIThreadIncomingMessage>},
    {"APIThreadNode", record<APIThreadNode>},
    {"APIThreadStatus", record<APIThreadStatus>},
    {"APIThreadStatus::RawNextStep", record<APIThreadStatus::RawNextStep>},
    {"APIThreadStatus::RawEvidence", record<APIThreadStatus::RawEvidence>},
    {"APIThreadTimelineEvent::Excerpt", record<APIThreadTimelineEvent::Excerpt>},
    {"APIThreadTimelineEvent", record<APIThreadTimelineEvent>},
    {"APIThreadUserUpdate", record<APIThreadUserUpdate>},
    {"APIThreadWork::Action", record<APIThreadWork::Action>},
    {"APIThreadWork::Device", record<APIThreadWork::Device>},
    {"APIThreadWork::Linked::Progress", record<APIThreadWork::Linked::Progress>},
    {"APIThreadWork::Linked", record<APIThreadWork::Linked>},
    {"APIThreadWork::Snapshot", record<APIThreadWork::Snapshot>},
    {"APIThreadWork", record<APIThreadWork>},
    {"APIThreadWorkUpdate", record<APIThreadWorkUpdate>},
    {"AdapterSuccessResponse", record<AdapterSuccessResponse>},
    {"AssetDataPayload", record<AssetDataPayload>},
    {"AssetDetailResponse", record<AssetDetailResponse>},
    {"AssetDraftSent", record<AssetDraftSent>},
    {"AssetDraftOutcome", record<AssetDraftOutcome>},
    {"AssetDraftOutdated", record<AssetDraftOutdated>},
    {"AssetEmailHeaders", record<AssetEmailHeaders>},
    {"AssetGmailDraft", record<AssetGmailDraft>},
    {"AssetNotebookData", record<AssetNotebookData>},
    {"AssetStructuredData", record<AssetStructuredData>},
    {"AttendeesUpdateResponse", record<AttendeesUpdateResponse>},
    {"CapturePerson", record<CapturePerson>},
    {"CaptureInputValue", record<CaptureInputValue>},
    {"ChatSkillPlatform", record<ChatSkillPlatform>},
    {"ChatSkillState::Status", record<ChatSkillState::Status>},
    {"ChatSkillState", record<ChatSkillState>},
    {"ChatSkillSurface", record<ChatSkillSurface>},
    {"ChatSkillsResponse", record<ChatSkillsResponse>},
    {"ChatStartResponse", record<ChatStartResponse>},
    {"CodebaseReadingPayload", record<CodebaseReadingPayload>},
    {"CodebaseRunStatusResponse::State", record<CodebaseRunStatusResponse::State>},
    {"CodebaseRunStatusResponse::Worker", record<CodebaseRunStatusResponse::Worker>},
    {"CodebaseRunStatusResponse::Outcome::Investigation", record<CodebaseRunStatusResponse::Outcome::Investigation>},
    {"CodebaseRunStatusResponse::Outcome", record<CodebaseRunStatusResponse::Outcome>},
    {"CodebaseRunStatusResponse", record<CodebaseRunStatusResponse>},
    {"CodingAgentSessionReply", record<CodingAgentSessionReply>},
    {"CreateAssetResponse", record<CreateAssetResponse>},
    {"DesignSearchItem", record<DesignSearchItem>},
    {"DesignSearchResponse", record<DesignSearchResponse>},
    {"DraftCancelResult", record<DraftCancelResult>},
    {"DraftRewriteResult", record<DraftRewriteResult>},
    {"EmailContact::Extra", record<EmailContact::Extra>},
    {"EmailContact", record<EmailContact>},
    {"FileUploadResponse", record<FileUploadResponse>},
    {"ImproveNotesResult", record<ImproveNotesResult>},
    {"LinearProviderStatus::LinearProviderData", record<LinearProviderStatus::LinearProviderData>},
    {"LinearProviderStatus", record<LinearProviderStatus>},
    {"MemoriesResponse", record<MemoriesResponse>},
    {"MemoryAudioResponse", record<MemoryAudioResponse>},
    {"MemoryAudioUploadResponse", record<MemoryAudioUploadResponse>},
    {"MemoryCalendarInvitee", record<MemoryCalendarInvitee>},
    {"MemoryCalendarEventInfo", record<MemoryCalendarEventInfo>},
    {"MemoryCalendarSuggestion", record<MemoryCalendarSuggestion>},
    {"MemoryDetailResponse", record<MemoryDetailResponse, Encoding::requestDates>},
    {"MemoryItem", record<MemoryItem, Encoding::requestDates>},
    {"MemorySearchResponse", record<MemorySearchResponse>},
    {"MemorySummary", record<MemorySummary>},
    {"MemoryTranscript", record<MemoryTranscript>},
    {"MemoryType", record<MemoryType>},
    {"MutationResponse", record<MutationResponse, Encoding::requestDates>},
    {"NotesUpdateRequest", record<NotesUpdateRequest>},
    {"PersonRef", record<PersonRef>},
    {"PipelineRetryResponse", record<PipelineRetryResponse>},
    {"StepStance", record<StepStance>},
    {"PlanStepEdits", record<PlanStepEdits>},
    {"ProviderStatus", record<ProviderStatus>},
    {"ReindexJobResponse", record<ReindexJobResponse>},
    {"RepositoryReadingReport", record<RepositoryReadingReport>},
    {"RetranscribeResponse", record<RetranscribeResponse>},
    {"SourceActivityFrames", record<SourceActivityFrames>},
    {"SourceTimedWord", record<SourceTimedWord>},
    {"SourceChunkWords", record<SourceChunkWords>},
    {"SourcePause", record<SourcePause, Encoding::millisecondDates>},
    {"SourceDevice", record<SourceDevice>},
    {"SourceSessionAnchor", record<SourceSessionAnchor, Encoding::millisecondDates>},
    {"StanceOption", record<StanceOption>},
    {"StanceProposal", record<StanceProposal>},
    {"StartedThreadAction", record<StartedThreadAction>},
    {"StoredMediaFile", record<StoredMediaFile>},
    {"SuccessSignalDirection", record<SuccessSignalDirection>},
    {"SuccessSignalTargetKind", record<SuccessSignalTargetKind>},
    {"TTSStatusResponse", record<TTSStatusResponse>},
    {"ContextPoint", record<ContextPoint>},
    {"ActionPromptDetail", record<ActionPromptDetail>},
    {"ActionMentions::PersonMention", record<ActionMentions::PersonMention>},
    {"ActionMentions::DocumentMention", record<ActionMentions::DocumentMention>},
    {"ActionMentions", record<ActionMentions>},
    {"TaskActionPrompt", record<TaskActionPrompt>},
    {"TaskActionType", record<TaskActionType>},
    {"TemplateFieldValue", record<TemplateFieldValue>},
    {"TextNoteCreated", record<TextNoteCreated>},
    {"TextNoteNaming", record<TextNoteNaming>},
    {"ThreadDetailResponse", record<ThreadDetailResponse>},
    {"ThreadIconLabelResult", record<ThreadIconLabelResult>},
    {"ThreadListSection", record<ThreadListSection>},
    {"ThreadMoveResult", record<ThreadMoveResult>},
    {"ThreadNextMeeting", record<ThreadNextMeeting>},
    {"ThreadRefreshInfo", record<ThreadRefreshInfo>},
    {"ThreadRefreshInfo::LastRun", record<ThreadRefreshInfo::LastRun>},
    {"ThreadStatusRefreshState", record<ThreadStatusRefreshState>},
    {"ThreadsRegenerationStatus", record<ThreadsRegenerationStatus>},
    {"ThreadsRegenerationStatus::Progress", record<ThreadsRegenerationStatus::Progress>},
    {"ThreadsRegenerationStatus::Stats", record<ThreadsRegenerationStatus::Stats>},
    {"ThreadsRegenerationStatus::ThreadBuild", record<ThreadsRegenerationStatus::ThreadBuild>},
    {"ThreadsRegenerationStatus::Threads", record<ThreadsRegenerationStatus::Threads>},
    {"TitleUpdateRequest", record<TitleUpdateRequest>},
    {"TranscriptCommitResponse", record<TranscriptCommitResponse>},
    {"TranscriptSegmentDTO", record<TranscriptSegmentDTO>},
    {"TranscriptionResponse", record<TranscriptionResponse>},
    {"WorkflowProgressData", record<WorkflowProgressData>},
    {"CLIEnvelope<EmailContact>", record<CLIEnvelope<EmailContact>>},
    {"IncomingMessageAnswer", record<IncomingMessageAnswer>},
    {"ThreadStatusRefreshResponse", record<ThreadStatusRefreshResponse>},
    {"OpenedRecommendedAction", record<OpenedRecommendedAction>},
    {"MemorySummarizeResponse", record<MemorySummarizeResponse>},
    {"OAuthTokenResponse", record<OAuthTokenResponse>},
    {"ServerErrorPayload", serverErrorPayload},
    {"shape page", shapePage},
    {"ShapeValue", shapeValue},
    {"ServiceFrame", record<ServiceFrame>},
    {"ServiceCommandFrame", record<ServiceCommandFrame>},
};

constexpr std::size_t readerCount = std::size(readers);
// A byte reaches places 0 to 255, so a 257th reader could never be picked.
static_assert(readerCount <= 256, "one byte picks the reader");

} // namespace

// libFuzzer calls this once before the first input. The remote log must exist by then, as
// checkReports uses it after every input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Both objects are static because the override has to last for the whole run. The clock comes
    // first so that it is destroyed after the override that refers to it.
    static const FixedClock clock;
    static const wire_record::DecodingClockOverride pinned(clock);
    qInstallMessageHandler(keepReports);
    remoteLog = std::make_shared<QueuedRemoteLog>();
    RemoteLog::install(remoteLog);
    return 0;
}

// Runs one input: pick the reader, read, then compare the logs. It returns 0 whether the bytes
// decoded or not; a finding ends the process instead.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The remainder keeps every byte valid by wrapping past the end of the table: with 100
    // readers, byte 100 would pick place 0, and after one more was appended it would pick the new
    // one.
    const Reader& reader = readers[data[0] % readerCount];
    // Not every reader collects texts, and those of the previous input must not be held against
    // the reports of this one.
    inputTexts.clear();
    // QByteArray copies the bytes, as the fuzzer owns the buffer. An input of one byte gives the
    // reader an empty array.
    reader.read(reader.name, QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    // Runs also when the reader gave up early, since repairs may have been reported before the
    // decoding failed.
    checkReports();
    return 0;
}
