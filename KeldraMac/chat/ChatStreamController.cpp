/*
 * Turns successive states of one stored message row into answer text that grows in steps. start
 * sets up a flush timer and a row observer; each observed change enters handleRowChange, which
 * reports progress and tool, passes the text to applyResponseText and, at "done" or "failed", runs
 * finishStream before the closing callback. New text waits in tokenBuffer_ until a tick moves it
 * into streamingContent_, so the two joined are the text received so far. Since a callback can let
 * the controller go, handleRowChange and finishStream check a QPointer before they continue after
 * one.
 */
#include "chat/ChatStreamController.h"

#include "core/Graphemes.h"
#include "core/JsonCoder.h"
#include "core/PlatformWords.h"
#include "core/StoreIfChanged.h"
#include "storage/AppDatabase.h"
#include "sync/ProcessingStatusObserver.h"

#include <QPointer>
#include <QTimer>

#include <array>

namespace keldra {

namespace {

// The tick is connected without a context object, so the connection lasts as long as timer_;
// destroying this wrapper is what ends the ticks.
class PreciseStreamTimer : public StreamTimer {
public:
    PreciseStreamTimer(std::chrono::milliseconds interval, std::function<void()> tick)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
        timer_.start();
    }

private:
    QTimer timer_;
};

class PreciseStreamTickSource : public StreamTickSource {
public:
    std::unique_ptr<StreamTimer> startTimer(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        return std::make_unique<PreciseStreamTimer>(interval, std::move(tick));
    }
};

// The observer's handler has to return a task. The work is done synchronously before this is
// called, so the task finishes without awaiting anything.
QCoro::Task<void> streamRowHandled()
{
    co_return;
}

struct KnownToolLabel {
    const char* name;
    const char* label;
};
// The labels hold a non-ASCII ellipsis and must be read as UTF-8, while the names are compared as
// Latin-1. Keep the array size equal to the number of entries: a spare element would have null
// pointers for both.
constexpr std::array<KnownToolLabel, 9> knownToolLabels{{
    {"getMeetingSummaries", "Looking up meetings…"},
    {"getThreads", "Searching threads…"},
    {"getTasks", "Checking tasks…"},
    {"getEvents", "Checking calendar…"},
    {"getMemories", "Searching memories…"},
    {"getDrafts", "Searching drafts…"},
    {"startBackgroundJob", "Starting background job…"},
    {"askCodex", "Asking Codex…"},
    {"codingAgentHandoff", "Asking your coding agent…"},
}};

// Calls through copies of the callback and its argument: the owner may let the controller go from
// inside the callback, which would destroy both while they run.
template <class Callback, class Argument>
void callStreamCallback(const Callback& callback, Argument argument)
{
    if (!callback)
        return;
    const Callback held = callback;
    held(argument);
}

} // namespace

void from_json(const json::Json& j, StreamMessageData& data)
{
    data.response = json::optional<QString>(j, "response");
    data.type = json::optional<QString>(j, "type");
}

StreamTickSource& StreamTickSource::precise()
{
    // A function-local static, so the reference each controller keeps in ticks_ stays valid while
    // controllers exist.
    static PreciseStreamTickSource source;
    return source;
}

ChatStreamController::ChatStreamController(QObject* parent)
    : ChatStreamController(StreamTickSource::precise(), parent)
{
}

ChatStreamController::ChatStreamController(StreamTickSource& ticks, QObject* parent)
    : QObject(parent)
    , ticks_(ticks)
{
}

// Defined here, where ProcessingStatusObserver is a complete type; the unique_ptr member could not
// be destroyed from the header's forward declaration.
ChatStreamController::~ChatStreamController() = default;

void ChatStreamController::start(const QString& messageId, std::shared_ptr<AppDatabase> database)
{
    // Leftover text is cleared before the new observer exists, so the first row state is compared
    // with an empty text. onStreamContent is not called for this clearing.
    setStreamingContent(QString());
    setTokenBuffer(QString());
    setIsStreaming(true);
    setActiveToolName(std::nullopt);
    callStreamCallback(onToolName, std::optional<QString>());

    // Both lambdas hold the controller weakly, so a tick or row change that arrives after its
    // destruction does nothing.
    QPointer<ChatStreamController> self(this);
    setFlushTimer(ticks_.startTimer(flushInterval, [self] {
        if (self)
            self->flushTokenBuffer();
    }));

    if (messageObserver_)
        messageObserver_->stop();
    setMessageObserver(std::make_unique<ProcessingStatusObserver>(std::move(database), QStringLiteral("message")));
    messageObserver_->start(messageId, [self](ProcessingStatusChange change) {
        if (self)
            self->handleRowChange(change.status, change.progress, change.data);
        return streamRowHandled();
    });
}

void ChatStreamController::stop()
{
    // The observer goes first so that no further row change can refill the text cleared below.
    if (messageObserver_)
        messageObserver_->stop();
    setMessageObserver(nullptr);
    setIsStreaming(false);
    setActiveToolName(std::nullopt);
    callStreamCallback(onToolName, std::optional<QString>());
    setFlushTimer(nullptr);
    setStreamingContent(QString());
    setTokenBuffer(QString());
}

void ChatStreamController::flushTokenBuffer()
{
    if (tokenBuffer_.isEmpty())
        return;
    // With "Hel" shown and "lo" buffered, this publishes "Hello" and leaves the buffer empty. The
    // callback comes last, so it sees both fields already settled.
    setStreamingContent(streamingContent_ + tokenBuffer_);
    setTokenBuffer(QString());
    callStreamCallback(onStreamContent, streamingContent_);
}

void ChatStreamController::handleRowChange(const std::optional<QString>& processingStatus,
                                           const std::optional<QString>& progress, const std::optional<QString>& data)
{
    // A callback may hand the controller to deleteLater, never delete it; still, nothing below reads
    // a member once a callback has let the controller go.
    const QPointer<ChatStreamController> self(this);
    // A row without progress text is read as an empty JSON object.
    const std::optional<WorkflowProgressData> record = workflowProgressFromText(progress.value_or(QStringLiteral("{}")));
    const bool processing = processingStatus == QLatin1String("processing");
    callStreamCallback(onProgress, processing ? record : std::nullopt);
    if (!self)
        return;

    // The tool is taken from the record whatever the row's status is, unlike onProgress, which
    // gets a record only while processing. A record without a tool clears the current one.
    std::optional<QString> toolName = record ? record->toolName : std::nullopt;
    if (toolName != activeToolName_) {
        setActiveToolName(toolName);
        callStreamCallback(onToolName, toolName);
        if (!self)
            return;
    }

    if (data) {
        std::optional<StreamMessageData> message;
        try {
            message = json::JsonCoder<StreamMessageData>::decode(json::parse(data->toUtf8()));
        } catch (const std::exception&) {
            // The row's text stays as shown until a later rewrite decodes.
        }
        if (message) {
            // A record that decodes but has no response counts as empty text, which replaces
            // whatever was shown.
            applyResponseText(message->response.value_or(QString()));
            if (!self)
                return;
        }
    }

    if (processingStatus == QLatin1String("done")) {
        // Finishing first flushes the buffer, so the text handed to onFinalize is the whole answer
        // and isStreaming already reads false inside the callback.
        finishStream();
        if (self)
            callStreamCallback(onFinalize, streamingContent_);
    } else if (processingStatus == QLatin1String("failed")) {
        finishStream();
        if (self)
            callStreamCallback(onError, record && record->error ? *record->error : QStringLiteral("Chat failed"));
    }
}

void ChatStreamController::applyResponseText(const QString& text)
{
    // The comparison includes buffered text, because the row may be rewritten several times
    // between two ticks.
    const QString shown = streamingContent_ + tokenBuffer_;
    if (text == shown)
        return;
    // The row carries the whole answer so far. Growth is buffered; anything else, including growth
    // that changes the last character shown (a combining mark after its letter), replaces the text,
    // so that no character is shown cut in two or loses a mark.
    if (text.startsWith(shown) && isCharacterBoundary(text, shown.size())) {
        // With "Hel" shown, "lo" buffered and "Hello wor" arriving, the five known characters are
        // skipped and the buffer becomes "lo wor".
        setTokenBuffer(tokenBuffer_ + text.mid(shown.size()));
        return;
    }
    setStreamingContent(text);
    setTokenBuffer(QString());
    callStreamCallback(onStreamContent, streamingContent_);
}

void ChatStreamController::finishStream()
{
    const QPointer<ChatStreamController> self(this);
    // The observer is stopped but not destroyed, since this is reached from inside the callback
    // that start gave it.
    if (messageObserver_)
        messageObserver_->stop();
    flushTokenBuffer();
    if (!self)
        return;
    setIsStreaming(false);
    setActiveToolName(std::nullopt);
    callStreamCallback(onToolName, std::optional<QString>());
    // The timer is released last, after the final flush, because nothing is left for it to
    // publish.
    if (self)
        setFlushTimer(nullptr);
}

void ChatStreamController::setIsStreaming(bool streaming)
{
    if (storeIfChanged(isStreaming_, streaming))
        emit isStreamingChanged();
}

void ChatStreamController::setActiveToolName(std::optional<QString> name)
{
    if (storeIfChanged(activeToolName_, std::move(name)))
        emit activeToolNameChanged();
}

void ChatStreamController::setStreamingContent(QString content)
{
    if (storeIfChanged(streamingContent_, std::move(content)))
        emit streamingContentChanged();
}

void ChatStreamController::setTokenBuffer(QString buffer)
{
    if (storeIfChanged(tokenBuffer_, std::move(buffer)))
        emit tokenBufferChanged();
}

void ChatStreamController::setFlushTimer(std::unique_ptr<StreamTimer> timer)
{
    // Two owning pointers can be equal here only when both are null, so this just keeps an idle
    // stop from signalling.
    if (timer == flushTimer_)
        return;
    flushTimer_ = std::move(timer);
    emit flushTimerChanged();
}

void ChatStreamController::setMessageObserver(std::unique_ptr<ProcessingStatusObserver> observer)
{
    messageObserver_ = std::move(observer);
    emit messageObserverChanged();
}

QString toolStatusLabel(const QString& toolName)
{
    for (const KnownToolLabel& known : knownToolLabels)
        if (toolName == QLatin1String(known.name))
            return QString::fromUtf8(known.label);
    // A space goes before each upper-case letter except a leading one: "getWeatherReport" gives
    // "Running get weather report…", and "getURL" gives "Running get u r l…".
    QString words;
    for (const QChar character : toolName) {
        if (character.isUpper() && !words.isEmpty())
            words += u' ';
        words += character.toLower();
    }
    return QStringLiteral("Running ") + words + QChar(0x2026);
}

std::optional<QString> codexStageLabel(const std::optional<WorkflowProgressData>& progress)
{
    if (!progress || !progress->stage)
        return std::nullopt;
    QString count;
    // A count appears only from two questions up: asked 3 and answered 1 gives " (1 of 3)", asked
    // 1 gives nothing. A missing answered counts as 0.
    if (progress->asked && *progress->asked >= 2)
        count = QStringLiteral(" (%1 of %2)").arg(progress->answered.value_or(0)).arg(*progress->asked);
    const QString& stage = *progress->stage;
    if (stage == QLatin1String("waiting_for_computer"))
        return QStringLiteral("Waiting for ") + progress->workerLabel.value_or(PlatformWords::local(QStringLiteral("your Mac"))) + QChar(0x2026);
    if (stage == QLatin1String("reading_code"))
        return QStringLiteral("Codex is reading the code") + count + QChar(0x2026);
    if (stage == QLatin1String("writing"))
        return QStringLiteral("Writing the answer…");
    // Any other stage has no line of its own, so the caller gets nothing instead of a raw stage
    // name.
    return std::nullopt;
}

} // namespace keldra
