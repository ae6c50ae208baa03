#pragma once

#include "api/models/WorkflowProgressData.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class AppDatabase;
class ProcessingStatusObserver;

// The part of an assistant row's `data` column the stream reads.
struct StreamMessageData {
    std::optional<QString> response;
    std::optional<QString> type;

    bool operator==(const StreamMessageData&) const = default;
};

// Strict: a present member of another JSON type fails the whole record.
void from_json(const json::Json& j, StreamMessageData& data);

// A repeating timer, stopped when it is destroyed.
class StreamTimer {
public:
    virtual ~StreamTimer() = default;
};

// Makes the stream's flush timers. The program's ticks come from a precise Qt timer on the calling
// thread's event loop; tests tick by hand.
class StreamTickSource {
public:
    virtual ~StreamTickSource() = default;
    // `tick` runs on the thread that made the timer, every interval, until the timer is destroyed.
    virtual std::unique_ptr<StreamTimer> startTimer(std::chrono::milliseconds interval, std::function<void()> tick) = 0;

    static StreamTickSource& precise();
};

// Follows the assistant's message row while the backend rewrites its answer into it, and turns the
// rewrites into smoothly growing text, the tool in use, the progress record, and one final or one
// error call. Growth is buffered and published at most 15 times a second; a rewrite of earlier text
// is published at once. One controller serves one answer. Main thread only.
//
// The owner sets the callbacks before start; each callback must hold its owner weakly. A callback
// may release the controller only through deleteLater.
class ChatStreamController : public QObject {
    Q_OBJECT

public:
    // The flush interval: 15 publishes a second.
    static constexpr std::chrono::milliseconds flushInterval{67};

    explicit ChatStreamController(QObject* parent = nullptr);
    explicit ChatStreamController(StreamTickSource& ticks, QObject* parent = nullptr);
    ~ChatStreamController() override;

    // From start until the answer finishes, fails or is stopped.
    bool isStreaming() const { return isStreaming_; }
    // The tool the assistant is using now, from the progress record.
    const std::optional<QString>& activeToolName() const { return activeToolName_; }
    // The answer text shown so far.
    const QString& streamingContent() const { return streamingContent_; }
    // Text received but not yet shown; the next flush shows it.
    const QString& tokenBuffer() const { return tokenBuffer_; }
    bool hasFlushTimer() const { return flushTimer_ != nullptr; }
    ProcessingStatusObserver* messageObserver() const { return messageObserver_.get(); }

    // Called with the whole shown text each time it grows or is replaced.
    std::function<void(const QString&)> onStreamContent;
    // Called once with the final text when the row reaches "done".
    std::function<void(const QString&)> onFinalize;
    // Called once with the backend's error text when the row reaches "failed".
    std::function<void(const QString&)> onError;
    // Called with each new tool name, and with none at start, finish and stop.
    std::function<void(const std::optional<QString>&)> onToolName;
    // Called on every row change: the progress record while the row is processing, none otherwise.
    std::function<void(const std::optional<WorkflowProgressData>&)> onProgress;

    // Follows the row `messageId` of the local message table.
    void start(const QString& messageId, std::shared_ptr<AppDatabase> database);
    // Abandons the answer: buffered and shown text are dropped and neither onFinalize nor onError is
    // called. Safe when idle.
    void stop();

    // Shows the buffered text, if any. The flush timer calls it.
    void flushTokenBuffer();
    // One observed state of the row; the observer calls it with each change.
    void handleRowChange(const std::optional<QString>& processingStatus, const std::optional<QString>& progress,
                         const std::optional<QString>& data);

signals:
    void isStreamingChanged();
    void activeToolNameChanged();
    void streamingContentChanged();
    void tokenBufferChanged();
    void flushTimerChanged();
    void messageObserverChanged();

private:
    void applyResponseText(const QString& text);
    void finishStream();
    void setIsStreaming(bool streaming);
    void setActiveToolName(std::optional<QString> name);
    void setStreamingContent(QString content);
    void setTokenBuffer(QString buffer);
    void setFlushTimer(std::unique_ptr<StreamTimer> timer);
    void setMessageObserver(std::unique_ptr<ProcessingStatusObserver> observer);

    StreamTickSource& ticks_;
    bool isStreaming_ = false;
    std::optional<QString> activeToolName_;
    QString streamingContent_;
    QString tokenBuffer_;
    std::unique_ptr<StreamTimer> flushTimer_;
    std::unique_ptr<ProcessingStatusObserver> messageObserver_;
};

// A one-line status for the tool in use: a fixed label for the known tools, else "Running " and the
// camel-cased name spelled out in lower-case words.
QString toolStatusLabel(const QString& toolName);

// The Codex progress line of a progress record, when its stage has one.
std::optional<QString> codexStageLabel(const std::optional<WorkflowProgressData>& progress);

} // namespace keldra
