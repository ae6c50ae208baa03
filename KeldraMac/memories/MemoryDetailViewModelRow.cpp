// The memory's detail and light state from its local "transcript" row.

#include "memories/MemoryDetailViewModel.h"

#include "api/models/MemoryType.h"
#include "app/MemoryTypeContextPack.h"
#include "core/JsonCoder.h"
#include "core/ServerDate.h"
#include "memories/MemoryCalendarLink.h"
#include "memories/MemoryRecordItem.h"
#include "storage/DetailVersion.h"
#include "storage/MinutesTemplateFields.h"
#include "storage/TranscriptRecord.h"
#include "sync/DetailShapeSubscribing.h"

#include <algorithm>

namespace keldra {

namespace {

// The table and column name the row when a detail refetch is requested and when it is cleared, so
// both calls must use the same pair.
const QString rowTable = QStringLiteral("transcript");
const QString rowColumn = QStringLiteral("id");

// The seven heavy columns, in their fixed order.
constexpr std::array<const char*, 7> rowHeavyKeys{"rawOutput", "editedOutput", "output", "meeting",
                                                  "file",      "data",         "userNotes"};

// Returns pointers into the row, so the result must not outlive it. The order must match
// rowHeavyKeys, because callers walk both by one index: index 2 is "output" in each.
std::array<const std::optional<QString>*, 7> rowHeavyTexts(const TranscriptRecord& row)
{
    return {&row.rawOutput, &row.editedOutput, &row.output, &row.meeting, &row.file, &row.data, &row.userNotes};
}

// Absent, invalid JSON and anything else than the expected shape read as a discarded value.
json::Json parseRowJSON(const std::optional<QString>& text)
{
    if (!text)
        return json::Json(json::Json::value_t::discarded);
    // The bytes need a name because the parser reads through pointers into them. The last argument
    // turns exceptions off, so bad JSON yields the discarded value instead of throwing.
    const QByteArray bytes = text->toUtf8();
    return json::Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

// A missing key, a null and a non-text value all give nullopt, while an empty text is returned as
// found.
std::optional<QString> objectString(const json::Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The member when it is a list of texts only.
std::optional<std::vector<QString>> objectTextList(const json::Json& object, const char* key)
{
    // No object check is needed: find on any other kind of JSON value returns end().
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return std::nullopt;
    std::vector<QString> texts;
    texts.reserve(found->size());
    for (const json::Json& item : *found) {
        // One wrong entry rejects the whole list: ["a", 3] gives nullopt, not ["a"]. An empty
        // array gives an empty list.
        if (!item.is_string())
            return std::nullopt;
        texts.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return texts;
}

std::optional<QString> rowCaptureType(const TranscriptRecord& row)
{
    // The column wins whenever it is not null, even if empty; the JSON in the data column is
    // parsed only as a fallback.
    if (row.captureType)
        return row.captureType;
    return objectString(parseRowJSON(row.data), "captureType");
}

MemorySummary rowSummary(const TranscriptRecord& row, const json::Json& minutes)
{
    MemorySummary summary;
    // The three lists are present but empty even without minutes, so a reader of the summary finds
    // a list rather than nullopt.
    summary.mainPoints.emplace();
    summary.actionItems.emplace();
    summary.followUp.emplace();
    if (!minutes.is_object()) {
        summary.text = row.summary;
        return summary;
    }
    summary.text = objectString(minutes, "summary");
    // The row's own summary fills in only when the minutes have no text under that key. An empty
    // text in the minutes counts as found and stays.
    if (!summary.text)
        summary.text = row.summary;
    summary.mainPoints = objectTextList(minutes, "mainPoints").value_or(std::vector<QString>{});
    summary.actionItems = objectTextList(minutes, "actionItems").value_or(std::vector<QString>{});
    summary.followUp = objectTextList(minutes, "followUp").value_or(std::vector<QString>{});
    summary.sentiment = objectString(minutes, "sentiment");
    if (std::map<QString, TemplateFieldValue> fields = templateFields(minutes); !fields.empty())
        summary.templateFields = std::move(fields);
    return summary;
}

std::vector<QString> rawTranscriptLines(const std::optional<QString>& text)
{
    const json::Json lines = parseRowJSON(text);
    std::vector<QString> result;
    if (!lines.is_array())
        return result;
    result.reserve(lines.size());
    for (const json::Json& line : lines) {
        // A single non-text entry drops all the lines, not just itself.
        if (!line.is_string())
            return {};
        result.push_back(QString::fromStdString(line.get<std::string>()));
    }
    return result;
}

std::vector<TranscriptSegmentDTO> rowSegments(const TranscriptRecord& row)
{
    const json::Json structured = parseRowJSON(row.output);
    std::vector<TranscriptSegmentDTO> segments;
    if (structured.is_array()) {
        // Entries that are not objects are skipped one by one, unlike in the raw lines, where one
        // bad entry rejects the list.
        for (const json::Json& object : structured) {
            if (object.is_object())
                segments.push_back(MemoryDetailViewModel::transcriptSegment(object));
        }
    }
    if (!segments.empty())
        return segments;
    // Reached when the structured output gave no segment. The edited transcript is chosen if it is
    // not null, and the raw one is then not tried, even if the edited one yields no lines.
    return MemoryDetailViewModel::parseRawLines(rawTranscriptLines(row.editedOutput ? row.editedOutput : row.rawOutput));
}

qint64 countWords(const QString& text)
{
    // Counts the steps from space to non-space, so runs of spaces and leading spaces add nothing:
    // "  hi  there" gives 2. A dash standing alone counts as a word.
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

} // namespace

MemoryDetailResponse MemoryDetailViewModel::makeDetail(const TranscriptRecord& row, Timestamp now)
{
    // Must stay alive and unchanged to the end of the method, because the minutes pointer and the
    // calendar link's argument point into it.
    const json::Json meeting = parseRowJSON(row.meeting);
    const json::Json* minutes = nullptr;
    if (meeting.is_object()) {
        if (const auto found = meeting.find("minutes"); found != meeting.end() && found->is_object())
            minutes = &*found;
    }
    // A null JSON value is not an object, so rowSummary takes its branch that uses only the row's
    // summary column.
    const json::Json noMinutes;
    MemoryDetailResponse detail;
    detail.id = row.id;
    detail.title = resolvedMemoryTitle(row.editedName, row.name, minutesTitle(row.meeting), QString());
    // The passed time is used only when the row's update time cannot be parsed.
    detail.updatedAt = parseServerDate(row.updatedAt).value_or(now);
    detail.durationSeconds = memoryDurationSeconds(row.duration);
    detail.captureType = rowCaptureType(row);
    // Derived from the capture type set on the line before, so the order of the two matters.
    detail.type = memory_type::toRaw(memory_type::fromCaptureType(detail.captureType));
    detail.status = row.status.value_or(QStringLiteral("unknown"));
    detail.summary = rowSummary(row, minutes ? *minutes : noMinutes);
    detail.relatedTopics = minutes ? objectTextList(*minutes, "relatedTopics").value_or(std::vector<QString>{})
                                   : std::vector<QString>{};
    MemoryTranscript transcript;
    transcript.segments = rowSegments(row);
    qint64 words = 0;
    // Counting per segment keeps the last word of one from joining the first of the next: "a b"
    // and "c" give 3.
    for (const TranscriptSegmentDTO& segment : *transcript.segments)
        words += countWords(segment.text);
    transcript.wordCount = words;
    detail.transcript = std::move(transcript);
    detail.notes = row.userNotes;
    detail.tasks = std::nullopt;
    MemoryCalendarLink link = memoryCalendarLink(meeting.is_object() ? &meeting : nullptr);
    detail.calendarEvent = std::move(link.event);
    detail.calendarSuggestions = std::move(link.suggestions);
    // An absent or unreadable date stays empty; unlike the update time, it does not fall back to
    // the current time.
    detail.recordedAt = row.date ? parseServerDate(*row.date) : std::nullopt;
    return detail;
}

std::set<QString> MemoryDetailViewModel::heavyKeys(const TranscriptRecord& row)
{
    std::set<QString> keys;
    const auto texts = rowHeavyTexts(row);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Presence is what counts, not content: a column holding an empty text is included, a null
        // one is not.
        if (*texts[i])
            keys.insert(QString::fromLatin1(rowHeavyKeys[i]));
    }
    return keys;
}

json::Json MemoryDetailViewModel::heavyColumns(const TranscriptRecord& row)
{
    json::Json columns = json::Json::object();
    const auto texts = rowHeavyTexts(row);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Indexing creates the member as null, so an absent column still appears in the object.
        // Each row therefore gives the same seven keys to the version checks.
        json::Json& column = columns[rowHeavyKeys[i]];
        if (*texts[i])
            column = texts[i]->value().toStdString();
    }
    return columns;
}

bool MemoryDetailViewModel::isPresentable(const TranscriptRecord& row)
{
    // Notes, file or data alone are not enough to show. Such a row, or one with no heavy columns,
    // passes only if its version matches its columns.
    if (row.meeting || row.output || row.rawOutput || row.editedOutput)
        return true;
    return holdsBackendDetail(row);
}

bool MemoryDetailViewModel::holdsBackendDetail(const TranscriptRecord& row)
{
    if (!row.detailVersion || row.detailVersion->isEmpty())
        return false;
    return !detailIsStale(rowTable, row.detailVersion, heavyColumns(row));
}

QStringList MemoryDetailViewModel::attendeeNames(const std::optional<QString>& meeting)
{
    const json::Json object = parseRowJSON(meeting);
    QStringList names;
    if (!object.is_object())
        return names;
    const auto found = object.find("attendees");
    if (found == object.end() || !found->is_array())
        return names;
    for (const json::Json& entry : *found) {
        if (!entry.is_string())
            continue;
        QString name = QString::fromStdString(entry.get<std::string>());
        // An empty name also counts as blank, since all_of is true for no characters. Names that
        // pass are kept untrimmed, and duplicates stay.
        const bool blank = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
        if (!blank)
            names.append(std::move(name));
    }
    return names;
}

CaptureSelection MemoryDetailViewModel::captureSelection(const TranscriptRecord& row)
{
    // The default applies only when neither the column nor the data JSON gives a capture type.
    return CaptureSelection(rowCaptureType(row).value_or(QStringLiteral("meeting-notes")), row.captureInputs);
}

void MemoryDetailViewModel::applyRowIfNeeded(const TranscriptRecord& row, int generation)
{
    if (detail_) {
        // std::includes needs sorted ranges, which the sets provide. If the shown detail came from
        // {output, userNotes} and the row has only {output}, the row is skipped unless its version
        // matches, and its light state is skipped with it.
        const std::set<QString> keys = heavyKeys(row);
        // A list update without the heavy columns must not replace the shown detail; a row whose
        // columns are what the backend holds (a rebuild cleared the edited transcript) must.
        if (!std::includes(keys.begin(), keys.end(), presentedHeavyKeys_.begin(), presentedHeavyKeys_.end())
            && !holdsBackendDetail(row))
            return;
    } else if (!isDetailCaughtUp_ && !isPresentable(row)) {
        // With nothing shown yet, a row that is not presentable is passed over until the detail
        // has caught up; after that even an empty row is applied.
        return;
    }
    applySnapshot(row, generation);
}

QString MemoryDetailViewModel::fingerprint(const TranscriptRecord& row)
{
    const auto texts = rowHeavyTexts(row);
    // Without a stored digest there is nothing to reuse. Otherwise the seven texts are compared
    // with those of the last call, and the digest is computed again only when one differs.
    bool unchanged = fingerprintOfColumns_.has_value();
    for (std::size_t i = 0; unchanged && i < texts.size(); ++i)
        unchanged = *texts[i] == fingerprintedColumns_[i];
    if (unchanged)
        return *fingerprintOfColumns_;
    // The stored texts and the stored digest must change together, or a later call would return a
    // digest belonging to other columns.
    for (std::size_t i = 0; i < texts.size(); ++i)
        fingerprintedColumns_[i] = *texts[i];
    std::optional<QString> digest = localDetailVersion(rowTable, heavyColumns(row));
    // The row's version, or failing that its id, stands in when no digest can be computed, so the
    // dereference below always has a value.
    if (!digest)
        digest = row.detailVersion ? *row.detailVersion : row.id;
    fingerprintOfColumns_ = digest;
    return *digest;
}

void MemoryDetailViewModel::applySnapshot(const TranscriptRecord& row, int generation)
{
    // A row belonging to another load is dropped before it touches any state.
    if (generation != loadGeneration_)
        return;
    const QString rowFingerprint = fingerprint(row);
    DetailLightColumns lightColumns = detailLightColumns(row);
    // The fingerprint is built from the heavy columns, so the light ones are compared separately.
    // A rename from "A" to "B" leaves the fingerprint as it was but still rebuilds the detail.
    if (!detail_ || lastAppliedFingerprint_ != rowFingerprint || appliedLightColumns_ != lightColumns) {
        appliedLightColumns_ = std::move(lightColumns);
        setDetail(makeDetail(row, clock_->now()));
        setLastAppliedFingerprint(rowFingerprint);
        setPresentedHeavyKeys(heavyKeys(row));
        setSnapshotApplyCount(snapshotApplyCount_ + 1);
        setError(std::nullopt);
        // Null notes are never merged. Empty notes are merged only until the server's notes have
        // been fetched; from then on an empty column does not clear the text.
        if (row.userNotes && (!row.userNotes->isEmpty() || !serverNotesFetched_))
            mergeServerNotes(*row.userNotes);
    }
    // Runs even when the detail was not rebuilt, because attendees, favorite and processing status
    // have their own setters here. The waiters are resumed last, so they find the detail and this
    // state already set.
    applyLightState(row);
    requestHeavyDetailIfNeeded(row);
    resumePresentationWaiters();
}

MemoryDetailViewModel::DetailLightColumns MemoryDetailViewModel::detailLightColumns(const TranscriptRecord& row)
{
    // The duration is compared after conversion, so two raw values that convert to the same number
    // of seconds do not cause a rebuild.
    return {row.editedName, row.name,    row.status,     row.summary, memoryDurationSeconds(row.duration),
            row.date,       row.captureType};
}

void MemoryDetailViewModel::applyLightState(const TranscriptRecord& row)
{
    // The synced value is set first because the check below compares against it. With ["Ann",
    // "Bo"] pending, a row with ["Ann"] leaves the pending list shown; a row with both names, in
    // that order, ends the pending state.
    setSyncedAttendees(attendeeNames(row.meeting));
    if (pendingAttendees_ == syncedAttendees_)
        setPendingAttendees(std::nullopt);
    setAttendees(pendingAttendees_.value_or(syncedAttendees_));

    setSyncedSelection(captureSelection(row));
    // With nothing pending, the empty optional never equals a selection, so no reset happens and
    // the row's selection is shown.
    if (pendingSelection_ == syncedSelection_)
        setPendingSelection(std::nullopt);
    setSelection(pendingSelection_.value_or(syncedSelection_));

    setSummaryProvenance(keldra::summaryProvenance(row.meeting));
    // A missing status becomes an empty text, which matches none of the names below and so counts
    // as not running.
    const QString status = row.processingStatus.value_or(QString());
    const bool running = status == QLatin1String("pending") || status == QLatin1String("processing");
    setSummaryInProgressFromSync(running);
    setIsFavorite(row.isFavorite);
    setIsLoading(false);
    // Without a processing status the row says nothing about an error, and while a summarize runs
    // here the row may not change its error.
    if (!row.processingStatus || isSummarizing_)
        return;
    if (status == QLatin1String("failed")) {
        setSummarizeError(progressError(row.progress)
                              .value_or(QStringLiteral("The AI could not summarize this recording. Please try again.")));
    } else if (running || status == QLatin1String("done")) {
        // A running or finished job clears an earlier error; a status not named here leaves it as
        // it is.
        setSummarizeError(std::nullopt);
    }
}

void MemoryDetailViewModel::requestHeavyDetailIfNeeded(const TranscriptRecord& row)
{
    // Without a version there is nothing to request a refetch by, and without a sync manager
    // nobody to ask.
    if (!row.detailVersion || row.detailVersion->isEmpty() || !shapeSyncManager_)
        return;
    // A refetch is requested only when all seven columns are null and the version does not match
    // that. One present column is enough to clear the request instead, even if the version is
    // stale.
    if (heavyKeys(row).empty() && detailIsStale(rowTable, row.detailVersion, heavyColumns(row)))
        shapeSyncManager_->requestDetailRefetch(rowTable, rowColumn, memoryId_, *row.detailVersion);
    else
        shapeSyncManager_->clearDetailRefetch(rowTable, rowColumn, memoryId_);
}

} // namespace keldra
