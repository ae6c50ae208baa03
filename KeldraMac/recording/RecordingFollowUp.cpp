/*
 * Keeps in a database table what a stopped recording still owes the backend (commit, audio
 * uploads, summary) and works it off, in a later start of the program too. hold writes the steps
 * down; committed, settle and drop strike them off. finishAll gives the memories with rows left to
 * finish, which resends a kept commit first and then lets run send the rest. Two claim tables in
 * memory keep a second worker off a memory already being worked on; they end with the process
 * while the rows stay, so unanswered work can be resumed.
 */
#include "recording/RecordingFollowUp.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/MemoryEndpoints.h"
#include "api/catalog/TranscriptionEndpoints.h"
#include "api/models/MemoryAudioUploadRequest.h"
#include "api/models/TranscriptCommitRequest.h"
#include "api/models/WorkflowProgressData.h"
#include "audio/LocalRecordingStore.h"
#include "auth/LocalWork.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/JsonCoder.h"
#include "recording/RecordingViewModel.h"
#include "storage/DatabasePool.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra {

namespace {

void report(const QString& line)
{
    printLine(lcAudio, QtInfoMsg, QStringLiteral("[RecordingFollowUp] ") + line);
}

// These texts are the step column's values and part of the claim keys. Renaming one would orphan
// the rows already written: stepNamed would no longer know them and owed would skip them.
const char* stepText(RecordingFollowUp::Step step)
{
    switch (step) {
    case RecordingFollowUp::Step::commit:
        return "commit";
    case RecordingFollowUp::Step::recording:
        return "recording";
    case RecordingFollowUp::Step::sources:
        return "sources";
    case RecordingFollowUp::Step::summary:
        return "summary";
    }
    return "";
}

// A step added to the enum must be listed here as well, or its rows are never read back and
// releaseAll leaves its claim standing, which keeps the memory claimed until the program ends.
constexpr RecordingFollowUp::Step allSteps[] = {RecordingFollowUp::Step::commit, RecordingFollowUp::Step::recording,
                                                RecordingFollowUp::Step::sources, RecordingFollowUp::Step::summary};

std::optional<RecordingFollowUp::Step> stepNamed(const std::string& text)
{
    for (const auto step : allSteps)
        if (text == stepText(step))
            return step;
    return std::nullopt;
}

// The steps this process runs, as "<memory id>\n<step>".
QSet<QString>& claims()
{
    // No lock guards this set or the one below, so whatever claims, releases or asks must run on
    // one thread.
    static QSet<QString> held;
    return held;
}

// The memories a stop works on, each with its number of claims: a step's settling or a dropped
// commit never ends them, only the stop's end.
QHash<QString, int>& stopClaims()
{
    static QHash<QString, int> held;
    return held;
}

QString claimKey(const QString& memoryId, RecordingFollowUp::Step step)
{
    return memoryId + u'\n' + QLatin1String(stepText(step));
}

void release(const QString& memoryId, RecordingFollowUp::Step step)
{
    claims().remove(claimKey(memoryId, step));
}

void releaseAll(const QString& memoryId)
{
    for (const auto step : allSteps)
        release(memoryId, step);
}

void warn(const QString& line)
{
    printLine(lcAudio, QtWarningMsg, QStringLiteral("[RecordingFollowUp] ") + line);
}

// Parameters left unbound are stored as NULL: the file of a commit or summary, and the request of
// every step but the commit. The starts column is not named, so it takes its default.
void insertStep(SQLite::Database& db, const QString& memoryId, const RecordingFollowUp::Owed& owed)
{
    SQLite::Statement insert(db, "INSERT INTO recording_follow_up (memoryId, step, file, captureType, captureInputs, "
                                 "request) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, memoryId.toStdString());
    insert.bind(2, stepText(owed.step));
    if (owed.step == RecordingFollowUp::Step::recording || owed.step == RecordingFollowUp::Step::sources)
        insert.bind(3, owed.file.toStdString());
    insert.bind(4, owed.selection.captureType.toStdString());
    if (const std::optional<QString> inputs = owed.selection.captureInputsJSON())
        insert.bind(5, inputs->toStdString());
    if (owed.step == RecordingFollowUp::Step::commit)
        insert.bind(6, owed.request.toStdString());
    insert.exec();
}

// Counts this start in a step it sends.
void addStart(SQLite::Database& db, const QString& memoryId, RecordingFollowUp::Step step)
{
    // Raised inside SQL, so no earlier read is needed. A step that has no row, because hold could
    // not write it, changes nothing here.
    SQLite::Statement count(db, "UPDATE recording_follow_up SET starts = starts + 1 WHERE memoryId = ? AND step = ?");
    count.bind(1, memoryId.toStdString());
    count.bind(2, stepText(step));
    count.exec();
}

// Without a step, all rows of the memory go.
void deleteSteps(SQLite::Database& db, const QString& memoryId, std::optional<RecordingFollowUp::Step> step)
{
    SQLite::Statement remove(db, step ? "DELETE FROM recording_follow_up WHERE memoryId = ? AND step = ?"
                                      : "DELETE FROM recording_follow_up WHERE memoryId = ?");
    remove.bind(1, memoryId.toStdString());
    if (step)
        remove.bind(2, stepText(*step));
    remove.exec();
}

// A failed write leaves the work to this process alone: it goes on, only a kill loses it. Callers
// pass named locals: g++ 12 may destroy a temporary of a co_await expression twice.
QCoro::Task<void> writeLogged(std::shared_ptr<DatabasePool> pool, std::function<void(SQLite::Database&)> write,
                              QString what)
{
    // Without a pool nothing is kept, and hold, committed, drop and settle then change the claims
    // alone.
    if (!pool)
        co_return;
    try {
        co_await pool->writeAsync(std::move(write));
    } catch (const std::exception&) {
        report(QStringLiteral("Could not keep %1: %2").arg(what, describe(std::current_exception())));
    }
}

// A memory with owed steps and its row's status; none when the row is gone.
struct OwingMemory {
    QString memoryId;
    // No value means the transcript row is gone; an empty string means the row is there but its
    // status is NULL. finishAll drops the steps of the first and finishes those of the second.
    std::optional<std::string> status;
};

QCoro::Task<std::vector<OwingMemory>> owingMemories(std::shared_ptr<DatabasePool> pool)
{
    auto read = [](SQLite::Database& db) {
        // The left join keeps memories whose transcript row is gone, and the second column tells
        // such a gap from a row whose status is NULL; both would read as NULL in the third column.
        SQLite::Statement rows(db, "SELECT DISTINCT f.memoryId, t.id IS NOT NULL, t.status FROM recording_follow_up f "
                                   "LEFT JOIN transcript t ON t.id = f.memoryId");
        std::vector<OwingMemory> found;
        while (rows.executeStep()) {
            OwingMemory memory{QString::fromStdString(rows.getColumn(0).getString()), std::nullopt};
            if (rows.getColumn(1).getInt() != 0)
                memory.status = rows.getColumn(2).isNull() ? std::string() : rows.getColumn(2).getString();
            found.push_back(std::move(memory));
        }
        return found;
    };
    co_return co_await pool->readAsync(std::move(read));
}

// Sends one step that follows the commit. True means there is nothing left to send and lets settle
// delete the row; false keeps the row for a later start. The commit itself does not belong here:
// finish sends it and takes it off the list before calling run.
QCoro::Task<bool> runStep(std::shared_ptr<APIClient> client, QString memoryId, RecordingFollowUp::Owed owed,
                          RecordingFollowUp::Sleep sleep)
{
    if (owed.step == RecordingFollowUp::Step::summary)
        co_return co_await RecordingViewModel::triggerSummary(client, memoryId, owed.selection.captureType,
                                                              owed.selection.captureInputs);
    if (!QFileInfo(owed.file).isFile()) {
        report(QStringLiteral("The %1 audio of memory %2 is gone; it is not uploaded")
                   .arg(QLatin1String(stepText(owed.step)), memoryId));
        // Counts as done, because a missing file would fail the same way in every later start and
        // hold its row until the starts run out.
        co_return true;
    }
    const MemoryAudioKind kind =
        owed.step == RecordingFollowUp::Step::recording ? MemoryAudioKind::recording : MemoryAudioKind::sources;
    co_return co_await RecordingViewModel::uploadRecordingAudio(client, memoryId, QUrl::fromLocalFile(owed.file), kind,
                                                                sleep);
}

// "none" means that no usable answer came, so the commit stays owed. "refused" is not yet final:
// finish first asks whether the backend holds the memory already.
enum class CommitAnswer { accepted, refused, none };

struct CommitReply {
    CommitAnswer answer;
    // Why the backend refused it, as the user reads it.
    QString reason;
};

// The commit again, as it was sent.
QCoro::Task<CommitReply> resendCommit(std::shared_ptr<APIClient> client, QString memoryId, QString request)
{
    // With exceptions switched off, text that is not JSON gives a discarded value instead of a
    // throw. The object check below catches that, and an empty request as well.
    json::Json body = json::Json::parse(request.toStdString(), nullptr, false);
    if (!body.is_object()) {
        warn(QStringLiteral("The commit of memory %1 was not kept; it is not sent again").arg(memoryId));
        // Reported as refused rather than unanswered, since another start would read the same text
        // again.
        co_return CommitReply{CommitAnswer::refused, QStringLiteral("what was kept of it can no longer be read")};
    }
    try {
        const TranscriptionEndpoints endpoints(*client);
        // The response is not looked at: returning without an exception is what counts as
        // accepted.
        co_await endpoints.commitTranscript(std::move(body));
        report(QStringLiteral("Committed memory %1 again").arg(memoryId));
        co_return CommitReply{CommitAnswer::accepted, QString()};
    } catch (const std::exception&) {
        const std::exception_ptr failure = std::current_exception();
        report(QStringLiteral("The commit of memory %1 failed again: %2").arg(memoryId, describe(failure)));
        // A 503 or a lost connection says nothing about the commit and leaves it owed; a 400 is a
        // refusal, and its message becomes the reason shown to the user.
        if (!RecordingFollowUp::answered(failure))
            co_return CommitReply{CommitAnswer::none, QString()};
        co_return CommitReply{CommitAnswer::refused, userFacingMessage(failure, describe(failure))};
    }
}

enum class BackendCommit { held, missing, unknown };

// A refused resend may follow the first commit, held on its way, that reached the backend after
// it went out: the backend's memory left "recording" once it was committed.
QCoro::Task<BackendCommit> backendCommit(std::shared_ptr<APIClient> client, QString memoryId)
{
    try {
        const MemoryEndpoints endpoints(*client);
        const MemoryDetailResponse memory = co_await endpoints.memory(memoryId);
        // Any other status, "done" or "failed" for example, proves that the commit arrived,
        // whatever became of the memory later.
        const bool committed = memory.status != QLatin1String("recording") && memory.status != QLatin1String("unknown");
        co_return committed ? BackendCommit::held : BackendCommit::missing;
    } catch (const std::exception&) {
        const std::exception_ptr failure = std::current_exception();
        report(QStringLiteral("Could not read memory %1 after its refused commit: %2").arg(memoryId, describe(failure)));
        // A 404 is an answer and means the backend does not hold the memory. A 503 or no
        // connection leaves the question open, and finish then gives nothing up.
        co_return RecordingFollowUp::answered(failure) ? BackendCommit::missing : BackendCommit::unknown;
    }
}

// The audio the kept commit names.
std::optional<QString> committedAudio(const QString& request)
{
    const json::Json body = json::Json::parse(request.toStdString(), nullptr, false);
    // Each key is checked before it is read, because operator[] on a const JSON object must not be
    // given a missing key.
    if (!body.is_object() || !body.contains("file") || !body["file"].is_object())
        return std::nullopt;
    const json::Json& file = body["file"];
    if (!file.contains("originalPath") || !file["originalPath"].is_string())
        return std::nullopt;
    return QString::fromStdString(file["originalPath"].get<std::string>());
}

// A refused memory never gets the backend's row, which brings its length otherwise: its header
// shows the length its player plays.
QCoro::Task<void> keepDuration(std::shared_ptr<DatabasePool> pool, QString memoryId, QString request)
{
    const std::optional<QString> audio = committedAudio(request);
    if (!audio || !QFileInfo(*audio).isFile())
        co_return;
    const std::optional<double> seconds = co_await LocalRecordingStore::loadMediaDuration(*audio);
    if (!seconds)
        co_return;
    std::function<void(SQLite::Database&)> write = [memoryId, seconds = *seconds](SQLite::Database& db) {
        // The NULL condition keeps a length that is already known.
        SQLite::Statement duration(db, "UPDATE transcript SET duration = ? WHERE id = ? AND duration IS NULL");
        duration.bind(1, seconds);
        duration.bind(2, memoryId.toStdString());
        duration.exec();
    };
    QString what = QStringLiteral("the length of ") + memoryId;
    co_await writeLogged(std::move(pool), std::move(write), std::move(what));
}

// A refused commit takes the steps after it along: the memory says so, as a recovered recording
// the backend refused says so.
QCoro::Task<void> showRefused(std::shared_ptr<DatabasePool> pool, QString memoryId, QString reason, QString request)
{
    warn(QStringLiteral("The commit of memory %1 was refused; the steps after it are given up").arg(memoryId));
    co_await keepDuration(pool, memoryId, std::move(request));
    // A named local: g++ 12 may destroy a temporary of a co_await expression twice.
    QString notice = RecordingFollowUp::refusedNotice(reason);
    // Unlike writeLogged, markUnsaved lets a failed write through. It is caught here because
    // finish has already dropped the steps: the memory then lacks its notice, but nothing is sent
    // again.
    try {
        co_await RecordingFollowUp::markUnsaved(std::move(pool), memoryId, true, std::move(notice));
    } catch (const std::exception&) {
        report(QStringLiteral("Could not keep the notice of memory %1: %2")
                   .arg(memoryId, describe(std::current_exception())));
    }
}

// Steps sent in enough starts go, each named in a warning; a commit given up takes the steps after
// it along.
QCoro::Task<std::vector<RecordingFollowUp::Owed>> withoutSpent(std::shared_ptr<DatabasePool> pool, QString memoryId,
                                                               std::vector<RecordingFollowUp::Owed> steps)
{
    // Relies on the order owed gives, with the commit in front: once the commit is spent it is the
    // first entry here, and every later step follows it. With the commit at maxStarts and the
    // recording at 0 starts, both go; with no commit owed and only the recording at maxStarts, the
    // sources and the summary stay.
    std::vector<RecordingFollowUp::Owed> spent;
    for (const RecordingFollowUp::Owed& owed : steps) {
        const bool commitGone = !spent.empty() && spent.front().step == RecordingFollowUp::Step::commit;
        if (owed.starts >= RecordingFollowUp::maxStarts || commitGone)
            spent.push_back(owed);
    }
    std::erase_if(steps, [&](const RecordingFollowUp::Owed& owed) {
        return std::any_of(spent.begin(), spent.end(), [&](const auto& gone) { return gone.step == owed.step; });
    });
    for (const RecordingFollowUp::Owed& owed : spent) {
        // A step after a commit given up was never sent: the starts it waited are its commit's.
        const bool afterCommit =
            owed.step != RecordingFollowUp::Step::commit && spent.front().step == RecordingFollowUp::Step::commit;
        warn(QStringLiteral("Gave up the %1 of memory %2: %3 in %4 starts")
                 .arg(QLatin1String(stepText(owed.step)), memoryId,
                      afterCommit ? QStringLiteral("its commit unanswered") : QStringLiteral("unanswered"),
                      QString::number(afterCommit ? spent.front().starts : owed.starts)));
    }
    if (!spent.empty()) {
        std::function<void(SQLite::Database&)> write = [memoryId, spent](SQLite::Database& db) {
            // If this write fails, the rows survive with their counts, and the next start gives
            // the same steps up again.
            for (const RecordingFollowUp::Owed& owed : spent)
                deleteSteps(db, memoryId, owed.step);
        };
        QString what = QStringLiteral("the steps given up of ") + memoryId;
        co_await writeLogged(std::move(pool), std::move(write), std::move(what));
    }
    co_return steps;
}

// Before it is sent, so that a kill while sending counts too.
QCoro::Task<void> countStart(std::shared_ptr<DatabasePool> pool, QString memoryId, RecordingFollowUp::Step step)
{
    std::function<void(SQLite::Database&)> write = [memoryId, step](SQLite::Database& db) {
        addStart(db, memoryId, step);
    };
    QString what = QStringLiteral("the starts of ") + memoryId;
    co_await writeLogged(std::move(pool), std::move(write), std::move(what));
}

} // namespace

// Claims are counted per memory, so with two claims on one memory the first to end leaves it
// claimed and the second frees it. Without an id the object claims nothing.
RecordingFollowUp::CommitClaim::CommitClaim(std::optional<QString> memoryId) : memoryId_(std::move(memoryId))
{
    if (memoryId_)
        ++stopClaims()[*memoryId_];
}

RecordingFollowUp::CommitClaim::~CommitClaim()
{
    if (!memoryId_)
        return;
    const auto held = stopClaims().find(*memoryId_);
    // The entry is erased at zero because isClaimed asks only whether the memory has an entry, not
    // what its count is.
    if (held != stopClaims().end() && --held.value() == 0)
        stopClaims().erase(held);
}

// Lists the steps in the order run sends them. A missing file leaves its upload out, while the
// summary is always owed, so the list is never empty.
std::vector<RecordingFollowUp::Owed> RecordingFollowUp::stepsAfterCommit(std::optional<QString> recording,
                                                                         std::optional<QString> sources,
                                                                         const CaptureSelection& selection)
{
    std::vector<Owed> steps;
    if (recording)
        steps.push_back({Step::recording, *recording, selection});
    if (sources)
        steps.push_back({Step::sources, *sources, selection});
    steps.push_back({Step::summary, QString(), selection});
    return steps;
}

// Replaces whatever the memory owed before with its commit followed by the given steps. The claims
// are taken before the first suspension, so a finishAll that meets the new rows while the stop is
// still working passes the memory over.
QCoro::Task<void> RecordingFollowUp::hold(std::shared_ptr<DatabasePool> pool, TranscriptCommitRequest commit,
                                          std::vector<Owed> steps)
{
    const QString memoryId = commit.memoryId;
    json::Json request;
    to_json(request, commit);
    // Kept as the JSON text of the request, which resendCommit parses and sends again after a
    // restart, when the request object no longer exists.
    steps.insert(steps.begin(), Owed{Step::commit, QString(), CaptureSelection(), QString::fromStdString(request.dump())});
    for (const Owed& step : steps)
        claims().insert(claimKey(memoryId, step.step));
    std::function<void(SQLite::Database&)> write = [memoryId, steps = std::move(steps)](SQLite::Database& db) {
        deleteSteps(db, memoryId, std::nullopt);
        for (const Owed& step : steps)
            insertStep(db, memoryId, step);
    };
    QString what = QStringLiteral("the work after the commit of ") + memoryId;
    co_await writeLogged(std::move(pool), std::move(write), std::move(what));
}

// Strikes off the commit alone: the rows and claims of the steps after it stay until each is
// settled.
QCoro::Task<void> RecordingFollowUp::committed(std::shared_ptr<DatabasePool> pool, QString memoryId)
{
    release(memoryId, Step::commit);
    std::function<void(SQLite::Database&)> write = [memoryId](SQLite::Database& db) {
        deleteSteps(db, memoryId, Step::commit);
        // Takes the memory out of "recording", a status finishAll passes over, so that a later
        // start can finish its uploads and summary. The condition leaves any other status as it
        // is.
        SQLite::Statement done(db, "UPDATE transcript SET status = 'done' WHERE id = ? AND status = 'recording'");
        done.bind(1, memoryId.toStdString());
        done.exec();
    };
    QString what = QStringLiteral("the commit's answer for ") + memoryId;
    co_await writeLogged(std::move(pool), std::move(write), std::move(what));
}

// Gives up everything the memory owes, in this process and in the table. Stop claims are not
// touched.
QCoro::Task<void> RecordingFollowUp::drop(std::shared_ptr<DatabasePool> pool, QString memoryId)
{
    releaseAll(memoryId);
    std::function<void(SQLite::Database&)> write = [memoryId](SQLite::Database& db) {
        deleteSteps(db, memoryId, std::nullopt);
    };
    QString what = QStringLiteral("the failed commit of ") + memoryId;
    co_await writeLogged(std::move(pool), std::move(write), std::move(what));
}

// Ends this process's claim on the step whether or not an answer came. Without one the row stays,
// and a later start sends the step again until its starts reach maxStarts.
QCoro::Task<void> RecordingFollowUp::settle(std::shared_ptr<DatabasePool> pool, QString memoryId, Step step,
                                            bool answered)
{
    release(memoryId, step);
    if (!answered)
        co_return;
    std::function<void(SQLite::Database&)> write = [memoryId, step](SQLite::Database& db) {
        deleteSteps(db, memoryId, step);
    };
    QString what = QStringLiteral("the answer for ") + memoryId;
    co_await writeLogged(std::move(pool), std::move(write), std::move(what));
}

// Reads the steps kept for one memory, the commit in front. A failed read is thrown to the caller.
QCoro::Task<std::vector<RecordingFollowUp::Owed>> RecordingFollowUp::owed(std::shared_ptr<DatabasePool> pool,
                                                                           QString memoryId)
{
    auto read = [memoryId](SQLite::Database& db) {
        SQLite::Statement rows(db, "SELECT step, file, captureType, captureInputs, request, starts "
                                   "FROM recording_follow_up WHERE memoryId = ?");
        rows.bind(1, memoryId.toStdString());
        std::vector<Owed> found;
        while (rows.executeStep()) {
            const std::optional<Step> step = stepNamed(rows.getColumn(0).getString());
            // A step name this program does not know is skipped and its row left in place.
            if (!step)
                continue;
            const auto text = [&](int column) {
                return rows.getColumn(column).isNull()
                    ? std::nullopt
                    : std::optional<QString>(QString::fromStdString(rows.getColumn(column).getString()));
            };
            found.push_back({*step, text(1).value_or(QString()),
                             CaptureSelection(text(2).value_or(QStringLiteral("meeting-notes")), text(3)),
                             text(4).value_or(QString()), rows.getColumn(5).getInt()});
        }
        // The query asks for no order, while withoutSpent and finish look for the commit in front
        // and run sends the steps as they are listed.
        std::sort(found.begin(), found.end(), [](const Owed& a, const Owed& b) { return a.step < b.step; });
        return found;
    };
    co_return co_await pool->readAsync(std::move(read));
}

// Sends the steps one after another. One without an answer does not hold up the next: when the
// recording's upload fails, its row stays and the sources and the summary are still sent.
QCoro::Task<void> RecordingFollowUp::run(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                         QString memoryId, std::vector<Owed> steps, Sleep sleep)
{
    for (Owed& step : steps) {
        // Copied out because the step is moved into runStep before settle needs to know which one
        // it was.
        const Step which = step.step;
        // Quitting and switching accounts wait for an upload and the writing of its answer, as for
        // a stop's; the summary is one request, which a next start sends again.
        RecordingViewModel::HeldLease lease;
        if (which != Step::summary)
            lease.lease = LocalWork::shared().begin(LocalWork::Kind::finalizing);
        // Counted just before its own send: a quit or kill before it counts no start for it.
        co_await countStart(pool, memoryId, which);
        const bool done = co_await runStep(client, memoryId, std::move(step), sleep);
        co_await settle(pool, memoryId, which, done);
    }
}

// Works off one memory: claims it, reads its steps, removes those sent in too many starts, resends
// the commit if it is still owed and hands the rest to run. Every way out before run must give the
// claims back, or isClaimed would keep this process from trying the memory again.
QCoro::Task<void> RecordingFollowUp::finish(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                            QString memoryId, Sleep sleep)
{
    // No suspension lies between this check and the claims below, so two calls on the same thread
    // cannot both get past it.
    if (isClaimed(memoryId))
        co_return;
    // Claimed before the reads: another start of the account reading meanwhile leaves it alone.
    for (const auto step : allSteps)
        claims().insert(claimKey(memoryId, step));
    std::vector<Owed> steps;
    try {
        steps = co_await owed(pool, memoryId);
    } catch (const std::exception&) {
        report(QStringLiteral("Could not read what memory %1 still owes: %2")
                   .arg(memoryId, describe(std::current_exception())));
        releaseAll(memoryId);
        co_return;
    }
    steps = co_await withoutSpent(pool, memoryId, std::move(steps));
    // Narrows the claims to the steps that are left. A claim on a step without a row would never
    // be settled and would keep the memory claimed after run is done.
    releaseAll(memoryId);
    if (steps.empty())
        co_return;
    for (const Owed& step : steps)
        claims().insert(claimKey(memoryId, step.step));
    if (steps.front().step == Step::commit) {
        // Quitting and switching accounts wait for the commit and the writing of its answer, as
        // for a stop's: a commit answered but not written would be sent again.
        const RecordingViewModel::HeldLease lease{LocalWork::shared().begin(LocalWork::Kind::finalizing)};
        co_await countStart(pool, memoryId, Step::commit);
        const CommitReply reply = co_await resendCommit(client, memoryId, steps.front().request);
        // The row stays with its start already counted, so a commit that is never answered is
        // given up once it has been sent in maxStarts starts.
        if (reply.answer == CommitAnswer::none) {
            releaseAll(memoryId);
            co_return;
        }
        if (reply.answer == CommitAnswer::refused) {
            const BackendCommit held = co_await backendCommit(client, memoryId);
            if (held == BackendCommit::unknown) {
                releaseAll(memoryId);
                co_return;
            }
            if (held == BackendCommit::missing) {
                // Dropped before the notice is written, so a kill in between cannot send the
                // refused commit again. The request is still at hand in steps, which drop does not
                // touch.
                co_await drop(pool, memoryId);
                co_await showRefused(pool, memoryId, reply.reason, steps.front().request);
                co_return;
            }
            report(QStringLiteral("The backend already holds the commit of memory %1; the steps after it go on")
                       .arg(memoryId));
        }
        // Reached by an accepted commit and by a refused one the backend turned out to hold. The
        // entry is then erased so that run sees only the steps after it.
        co_await committed(pool, memoryId);
        steps.erase(steps.begin());
    }
    co_await run(std::move(pool), std::move(client), std::move(memoryId), std::move(steps), std::move(sleep));
}

// Takes the memories one at a time, passing over the ids in tried. A failed read of the list ends
// the round without changing any row.
QCoro::Task<void> RecordingFollowUp::finishAll(std::shared_ptr<DatabasePool> pool, std::shared_ptr<APIClient> client,
                                               Sleep sleep, QSet<QString> tried)
{
    std::vector<OwingMemory> memories;
    try {
        memories = co_await owingMemories(pool);
    } catch (const std::exception&) {
        report(QStringLiteral("Could not read the work left after commits: ") + describe(std::current_exception()));
        co_return;
    }
    for (const OwingMemory& memory : memories) {
        if (tried.contains(memory.memoryId))
            continue;
        // finish checks this too, but drop below does not: without the check here it could release
        // the claims and delete the rows of a memory that is still being worked on.
        if (isClaimed(memory.memoryId))
            continue;
        // The transcript row is gone, so its steps are deleted without sending anything.
        if (!memory.status) {
            co_await drop(pool, memory.memoryId);
            continue;
        }
        // A memory still "recording" is passed over with its steps kept.
        if (*memory.status != "recording")
            co_await finish(pool, client, memory.memoryId, sleep);
    }
}

QString RecordingFollowUp::refusedNotice(const QString& reason)
{
    return QStringLiteral("This recording was cut short and could not be saved to your account (%1). Its audio is "
                          "kept on this device and plays here.")
        .arg(reason);
}

// Puts a notice on the memory and marks its processing as failed. A refused memory gets the status
// "failed"; any other is set to "recording", so it still counts as unfinished. A failed write is
// thrown to the caller.
QCoro::Task<void> RecordingFollowUp::markUnsaved(std::shared_ptr<DatabasePool> pool, QString memoryId, bool refused,
                                                 QString notice)
{
    WorkflowProgressData progress;
    progress.error = notice;
    json::Json encoded;
    to_json(encoded, progress);
    const std::string text = encoded.dump();
    // Capturing by reference holds because the locals live in this coroutine's frame, which waits
    // for the write to end.
    auto write = [&](SQLite::Database& db) {
        SQLite::Statement mark(db, "UPDATE transcript SET status = ?, processingStatus = 'failed', progress = ? WHERE id = ?");
        mark.bind(1, refused ? "failed" : "recording");
        mark.bind(2, text);
        mark.bind(3, memoryId.toStdString());
        mark.exec();
    };
    co_await pool->writeAsync(std::move(write));
}

bool RecordingFollowUp::isClaimed(const QString& memoryId)
{
    if (stopClaims().contains(memoryId))
        return true;
    // The newline belongs to the prefix so that an id which merely begins with this one does not
    // match: "ab\ncommit" does not start with "a\n".
    const QString prefix = memoryId + u'\n';
    return std::any_of(claims().begin(), claims().end(), [&](const QString& key) { return key.startsWith(prefix); });
}

// Tells whether the backend gave a final answer, which decides if a step is struck off or tried
// again. No failure counts as answered, and so do a 404 and a reply that could not be decoded; a
// 503, a lost connection or any other exception does not.
bool RecordingFollowUp::answered(const std::exception_ptr& failure)
{
    if (!failure)
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return (error.kind() == APIError::Kind::serverError && error.statusCode() < 500)
            || error.kind() == APIError::Kind::decodingError;
    } catch (...) {
        return false;
    }
}

} // namespace keldra
