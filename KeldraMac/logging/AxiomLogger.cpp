/*
 * Gathers log entries on the logger's own thread and posts them as JSON batches, with a file on
 * disk standing in for the buffer between runs. log() and setUserId() only queue work there, so
 * buffer_ and userId_ need no lock. A new entry goes through makeEntry() and append(), which
 * schedules a file write and, once enough entries wait, starts flush(). flush() empties the buffer
 * into send(), and requeue() puts the batch back when it is worth another try. The file follows
 * the same buffer: persistBuffer() queues writePending(), which encodes on the logger's thread and
 * leaves the disk to one worker.
 */
#include "logging/AxiomLogger.h"

#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/LogRedactor.h"
#include "core/PrivateFiles.h"
#include "core/ServerEnvironment.h"
#include "core/Timestamp.h"
#include "logging/CrashReporter.h"
#include "platform/ReplyFinished.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace keldra {

Q_LOGGING_CATEGORY(lcAxiom, "ai.keldraapp.ios.axiom")

namespace {

using nlohmann::ordered_json;

// Counted in user-perceived characters, so the cut text may hold more UTF-16 units than this.
constexpr int crashMessageLength = 2000;

// The awaiting coroutine resumes inside the reply's own signal: it is released on a later turn.
struct LaterDeleter {
    void operator()(NetworkReply* reply) const { reply->deleteLater(); }
};

// Debug has no text of its own: debug and info both go out as "info".
QString levelText(RemoteLog::Level level)
{
    switch (level) {
    case RemoteLog::Level::warning:
        return QStringLiteral("warning");
    case RemoteLog::Level::error:
        return QStringLiteral("error");
    case RemoteLog::Level::debug:
    case RemoteLog::Level::info:
        break;
    }
    return QStringLiteral("info");
}

std::optional<QString> redactedForExport(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(log_redactor::redactForExport(*text)) : std::nullopt;
}

QString fixedDeviceId()
{
    Defaults& defaults = Defaults::shared();
    const QString key = QString::fromLatin1(AxiomLogger::deviceIdKey);
    // An empty stored value counts as none, so a new id is made and stored over it.
    if (const auto stored = defaults.string(key); stored && !stored->isEmpty())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.setString(key, made);
    return made;
}

// The first `count` user-perceived characters.
QString leadingCharacters(const QString& text, int count)
{
    // The finder's position is a UTF-16 index on a character boundary, so the cut can't split a
    // surrogate pair or a combined emoji. With "abc" and a count of 5, the fourth step finds no
    // boundary and the whole text is returned.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int taken = 0; taken < count; ++taken) {
        if (finder.toNextBoundary() < 0)
            return text;
    }
    return text.left(finder.position());
}

void putText(ordered_json& object, const char* key, const QString& value)
{
    object[key] = value.toStdString();
}

void putOptional(ordered_json& object, const char* key, const std::optional<QString>& value)
{
    // An absent value leaves its key out instead of writing null; optionalText() reads the missing
    // key back as nullopt.
    if (value)
        putText(object, key, *value);
}

QString requiredText(const ordered_json& object, const char* key)
{
    // Throws when the key is missing or its value is no string; decode() catches it and gives up
    // the whole array.
    return QString::fromStdString(object.at(key).get<std::string>());
}

std::optional<QString> optionalText(const ordered_json& object, const char* key)
{
    // Only a missing key is accepted here. A key that is present with null or a number still
    // throws in get().
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

// The file name is appended to cachesRoot without a separator, so the root has to end in "/".
AxiomLogger::AxiomLogger(LogSettings settings, QString cachesRoot, CrashReporter& crashes, const Clock& clock)
    : settings_(std::move(settings)), crashes_(crashes), clock_(clock),
      persistencePath_(cachesRoot + QLatin1String(pendingFileName)), deviceId_(fixedDeviceId())
{
    // One thread keeps the writes in the order they were queued; with two, an older snapshot could
    // land on top of a newer one. The negative expiry keeps that thread alive between writes.
    writer_.setMaxThreadCount(1);
    writer_.setExpiryTimeout(-1);
    PrivateFiles::makeFolder(cachesRoot);
    QFile file(persistencePath_);
    // A file that is missing or can't be decoded leaves the buffer empty. Restored entries count
    // towards the flush threshold like new ones.
    if (file.open(QIODevice::ReadOnly)) {
        if (auto restored = decode(file.readAll()))
            buffer_ = std::move(*restored);
    }
    // The logger made by shared() is never destroyed, so its last write hangs on this signal and
    // not on the destructor.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AxiomLogger::writePendingNow);
}

AxiomLogger::~AxiomLogger()
{
    // A write still waiting in the event queue would be dropped with the object, so it is carried
    // out here.
    writePendingNow();
}

std::shared_ptr<AxiomLogger> AxiomLogger::shared()
{
    // The pointer is on the heap and never deleted, which keeps the logger out of static
    // destruction, when the application object may already be gone.
    static auto* logger = new std::shared_ptr<AxiomLogger>(std::make_shared<AxiomLogger>(
        LogSettings::read(LogSettings::path()), AppStorageRoots::shared().caches, CrashReporter::shared(),
        Clock::system()));
    return *logger;
}

void AxiomLogger::log(Level level, const QString& message, const QString& category,
                      const std::optional<QString>& path, const std::optional<QString>& keyValues)
{
    if (!isConfigured())
        return;
    // Queued even when the caller is on the logger's thread, so log() returns before the entry
    // exists. The timestamp is therefore the time the event loop reaches the call.
    QMetaObject::invokeMethod(
        this, [this, level, message, category, path, keyValues] {
            append(makeEntry(level, message, category, path, keyValues));
        },
        Qt::QueuedConnection);
}

AxiomLogger::LogEntry AxiomLogger::makeEntry(Level level, const QString& message, const QString& category,
                                             const std::optional<QString>& path,
                                             const std::optional<QString>& keyValues) const
{
    // The values follow LogEntry's declaration order; most are plain strings, so two swapped ones
    // would still compile. Message, path and key values are redacted before the entry reaches the
    // buffer, so the file and the request hold the same redacted text.
    return LogEntry{timestamp::formatInternetDateTime(std::chrono::floor<std::chrono::seconds>(clock_.now())),
                    levelText(level),
                    log_redactor::redactForExport(message),
                    category,
                    appShortVersion(),
                    appBuildNumber(),
                    QStringLiteral("keldra.mac"),
                    deviceId_,
                    server_environment::label(server_environment::current()),
                    QStringLiteral("release"),
                    userId_,
                    QStringLiteral("macos"),
                    redactedForExport(path),
                    redactedForExport(keyValues)};
}

void AxiomLogger::append(LogEntry entry)
{
    buffer_.push_back(std::move(entry));
    persistBuffer();
    // Also above the threshold: a failed batch back in the buffer goes again with the next entry.
    if (buffer_.size() >= std::size_t(maxBufferSize))
        detach(this, [this](Bound) { return flush(); }, QStringLiteral("axiom flush"));
}

QCoro::Task<void> AxiomLogger::start()
{
    if (!isConfigured()) {
        // The first of the two that is missing, so that the line names one key to add.
        const char* missing = settings_.axiomToken ? "AXIOM_DATASET" : "AXIOM_TOKEN";
        qCInfo(lcAxiom).noquote() << "AxiomLogger disabled — no" << missing << "in" << LogSettings::path();
        co_return;
    }
    // A second start() keeps the running timer instead of adding another.
    if (!flushTimer_) {
        flushTimer_ = new QTimer(this);
        flushTimer_->setTimerType(Qt::PreciseTimer);
        connect(flushTimer_, &QTimer::timeout, this,
                [this] { detach(this, [this](Bound) { return flush(); }, QStringLiteral("axiom flush")); });
        flushTimer_->start(flushInterval);
    }
    // The crash records join the buffer first, so they can leave in the same batch as the restored
    // entries. Adding them may already have started a flush, hence the check for an empty buffer
    // afterwards.
    co_await shipCrashLog();
    if (!buffer_.empty())
        co_await flush();
}

QCoro::Task<void> AxiomLogger::shipCrashLog()
{
    const QString text = crashes_.readLog();
    if (text == QLatin1String("(empty)"))
        co_return;
    bool found = false;
    // The crash handlers end a record with "---", so the text after the last one is blank and
    // fails the tag check. The entry is stamped with the time of shipping; the crash's own time
    // stays in the message, behind the tag.
    for (const QString& piece : text.split(QStringLiteral("---"))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.contains(QLatin1String("[CRASH]")) && !trimmed.contains(QLatin1String("[SIGNAL]")))
            continue;
        append(makeEntry(Level::error, leadingCharacters(trimmed, crashMessageLength), QStringLiteral("CRASH"),
                         std::nullopt, std::nullopt));
        found = true;
    }
    // A log in which no tagged record was found is left in place.
    if (found)
        crashes_.clearLog();
}

QCoro::Task<void> AxiomLogger::flush()
{
    if (!isConfigured() || buffer_.empty())
        co_return;
    // The batch is taken out before the first suspension. A flush started by the timer or by
    // append() during the request then finds only newer entries and can't send these twice.
    std::vector<LogEntry> batch = std::move(buffer_);
    buffer_.clear();
    persistBuffer();
    // A logger that goes while the batch is on its way (a quit, say) ends the flush there.
    const Bound bound(this);
    // send() takes the batch by reference across its suspensions; that holds because the vector
    // lives in this coroutine's frame until the result is in.
    auto sending = send(batch);
    if (!co_await bound(std::move(sending)))
        requeue(std::move(batch));
}

// True when the batch is done with: delivered, or refused for good.
QCoro::Task<bool> AxiomLogger::send(const std::vector<LogEntry>& batch)
{
    // Both settings are dereferenced unchecked in this method, which relies on flush() having
    // tested isConfigured(). Encoding keeps the name one path segment: "a/b" becomes "a%2Fb".
    const QString dataset = QString::fromLatin1(QUrl::toPercentEncoding(*settings_.axiomDataset));
    const QUrl address(QStringLiteral("https://") + settings_.host + QStringLiteral("/v1/datasets/") + dataset
                       + QStringLiteral("/ingest"));
    // Percent-encoding leaves dots alone, and a segment of "." or ".." would be resolved away into
    // another path, so both are refused here. The false result puts the batch back in the buffer.
    if (!address.isValid() || address.host().isEmpty() || dataset == u'.' || dataset == QLatin1String(".."))
        co_return false;
    NetworkRequest request{.url = address,
                           .method = "POST",
                           .headers = {{"Authorization", "Bearer " + settings_.axiomToken->toUtf8()},
                                       {"Content-Type", "application/json"}},
                           .body = encode(batch),
                           .transferTimeout = requestTimeout,
                           .namedAuthorities = true};
    if (settings_.axiomOrgId)
        request.headers.append({"X-Axiom-Org-Id", settings_.axiomOrgId->toUtf8()});
    if (!network_)
        network_ = makeNetworkClient();
    const std::unique_ptr<NetworkReply, LaterDeleter> reply(new NetworkReply(network_->start(request)));
    co_await untilFinished(reply.get());
    const Transfer& transfer = reply->transfer();
    const std::optional<int> status = transfer.statusCode();
    // The connection's own failures: refused, dropped, timed out.
    const TransferError error = transfer.error();
    // A status may have arrived before the connection broke, so a status alone doesn't prove
    // delivery. The error kinds excluded here are judged by the status code below, or fail at the
    // next test when there is none.
    const bool transportFailed = error != TransferError::none && error != TransferError::httpStatus
        && error != TransferError::protocolFailure && error != TransferError::unsupportedScheme;
    if (!status || transportFailed) {
        qCCritical(lcAxiom).noquote() << "Axiom ingest error:" << log_redactor::redact(transfer.errorString());
        co_return false;
    }
    const int code = *status;
    if (code < 400)
        co_return true;
    qCCritical(lcAxiom).noquote() << QStringLiteral("Axiom ingest failed: HTTP %1").arg(code);
    // A timeout, rate limit or server error may pass, so 503 gives false and the batch is queued
    // again. A 401 gives true and the batch is dropped, since the same request would keep being
    // refused and hold up the buffer.
    co_return !(code == 408 || code == 429 || code >= 500);
}

void AxiomLogger::requeue(std::vector<LogEntry> batch)
{
    // Entries logged during the request are newer, so they go behind the batch and the buffer
    // stays in order.
    batch.insert(batch.end(), std::make_move_iterator(buffer_.begin()), std::make_move_iterator(buffer_.end()));
    // The oldest entries give way: 480 returned plus 40 new make 520, and the first 20 are erased.
    // The size test also keeps the iterator arithmetic inside the vector.
    if (batch.size() > std::size_t(maxKeptEntries))
        batch.erase(batch.begin(), batch.end() - maxKeptEntries);
    buffer_ = std::move(batch);
    persistBuffer();
}

void AxiomLogger::clearPending()
{
    // The order matters. Clearing the flag turns a writePending() still in the queue into a no-op,
    // and waiting for the worker keeps a running write from recreating the file after its removal.
    buffer_.clear();
    writeScheduled_ = false;
    writer_.waitForDone();
    QFile::remove(persistencePath_);
}

void AxiomLogger::setUserId(std::optional<QString> userId)
{
    // Through the same queue as the entries: those logged before the change keep the old id.
    QMetaObject::invokeMethod(
        this, [this, userId = std::move(userId)] { userId_ = userId; }, Qt::QueuedConnection);
}

void AxiomLogger::persistBuffer()
{
    if (writeScheduled_)
        return;
    writeScheduled_ = true;
    QMetaObject::invokeMethod(this, &AxiomLogger::writePending, Qt::QueuedConnection);
}

void AxiomLogger::writePending()
{
    // writePendingNow() or clearPending() may have dealt with the change before this queued call
    // ran.
    if (!writeScheduled_)
        return;
    writeScheduled_ = false;
    // The worker gets its own copies of the bytes and the path and never touches buffer_. An empty
    // buffer is written as "[]", which keeps entries already taken out from being restored at the
    // next start.
    writer_.start([bytes = encode(buffer_), path = persistencePath_] {
        // QSaveFile replaces the target only on commit, so a failed write leaves the previous file
        // whole.
        QSaveFile file(path);
        if (!PrivateFiles::open(file, QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qCCritical(lcAxiom).noquote() << "Failed to persist axiom logs:" << file.errorString();
    });
}

void AxiomLogger::writePendingNow()
{
    writePending();
    // Waits even when nothing was scheduled, as an earlier write may still be running.
    writer_.waitForDone();
}

// Serves as both the request body and the pending file, so a renamed key changes what the service
// receives and also makes decode() reject files written before.
QByteArray AxiomLogger::encode(const std::vector<LogEntry>& entries)
{
    ordered_json array = ordered_json::array();
    for (const LogEntry& entry : entries) {
        ordered_json object;
        putText(object, "timestamp", entry.timestamp);
        putText(object, "level", entry.level);
        putText(object, "message", entry.message);
        putText(object, "category", entry.category);
        putText(object, "clientVersion", entry.clientVersion);
        putText(object, "buildNumber", entry.buildNumber);
        putText(object, "clientId", entry.clientId);
        putText(object, "deviceId", entry.deviceId);
        putText(object, "environment", entry.environment);
        putOptional(object, "channel", entry.channel);
        putOptional(object, "userId", entry.userId);
        putText(object, "platform", entry.platform);
        putOptional(object, "path", entry.path);
        putOptional(object, "keyValues", entry.keyValues);
        array.push_back(std::move(object));
    }
    // Compact output with non-ASCII text kept as UTF-8. The replace handler substitutes invalid
    // bytes, where the default one would throw.
    return QByteArray::fromStdString(array.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

std::optional<std::vector<AxiomLogger::LogEntry>> AxiomLogger::decode(const QByteArray& bytes)
{
    // All or nothing: empty input, broken JSON or a single malformed entry gives nullopt, while
    // "[]" gives an empty list.
    try {
        const ordered_json array = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (!array.is_array())
            return std::nullopt;
        std::vector<LogEntry> entries;
        for (const ordered_json& object : array) {
            entries.push_back(LogEntry{requiredText(object, "timestamp"), requiredText(object, "level"),
                                       requiredText(object, "message"), requiredText(object, "category"),
                                       requiredText(object, "clientVersion"), requiredText(object, "buildNumber"),
                                       requiredText(object, "clientId"), requiredText(object, "deviceId"),
                                       requiredText(object, "environment"), optionalText(object, "channel"),
                                       optionalText(object, "userId"), requiredText(object, "platform"),
                                       optionalText(object, "path"), optionalText(object, "keyValues")});
        }
        return entries;
    } catch (const ordered_json::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
