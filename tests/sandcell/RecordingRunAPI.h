/*
 * Plays the backend for a NotebookRunLoop, so that a test can script the answers and afterwards
 * check which calls arrived. Calls are kept in public lists and a counter, while answers come from
 * flags, a queue and callbacks that the test sets. The methods await nothing themselves, and an
 * error thrown in one reaches the loop when it awaits the task. Nothing here locks, so the loop
 * and the test are expected to share a thread.
 */
#pragma once

#include <sandcell/CancelledError.h>
#include <sandcell/NotebookRunAPI.h>
#include <sandcell/NotebookRunLoop.h>

#include <QFile>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

namespace sandcell::test {

// The backend as a run loop sees it: records what it is sent and answers as the test sets.
class RecordingRunAPI : public NotebookRunAPI {
public:
    struct Upload {
        QString file;
        QByteArray bytes;
    };

    // Asset, device and image digest of each session that started; its position, counted from 1,
    // is the number in the session id.
    std::vector<std::vector<QString>> started;
    // "asset/session" and the reason, recorded even when `failEnd` makes the call throw.
    std::vector<std::pair<QString, QString>> ended;
    // Keyed "run/attempt/session".
    std::vector<std::pair<QString, ExecutionReport>> reports;
    std::vector<Upload> uploads;
    std::vector<std::vector<QString>> claims;
    std::vector<std::pair<QString, QString>> finishes;
    int heartbeats = 0;
    bool failStart = false;
    bool failEnd = false;
    // Answers in turn; nothing queued once they run out. A claim that throws is a failed call.
    std::deque<std::function<ClaimAnswer()>> claimAnswers;
    std::function<PostAnswer(const ExecutionReport&)> answerReport = [](const ExecutionReport&) { return PostAnswer{}; };
    std::function<PostAnswer()> answerHeartbeat = [] { return PostAnswer{}; };
    // Has no default, unlike `resultAddress`: a download asked for before the test sets it throws
    // std::bad_function_call.
    std::function<QUrl(QString)> downloadAddress;
    std::function<std::optional<QUrl>(QString)> resultAddress = [](QString) { return std::nullopt; };
    // Called as each report arrives, before it is answered.
    std::function<void(const ExecutionReport&)> onReport;

    QCoro::Task<ClaimAnswer> claim(QString, QString, std::vector<QString> capabilities) override
    {
        claims.push_back(capabilities);
        if (claimAnswers.empty())
            co_return ClaimAnswer{ClaimAnswer::NothingQueued{}};
        // Taken off the queue before it runs, so an answer that throws is spent and the next claim
        // gets the one after it.
        const std::function<ClaimAnswer()> answer = claimAnswers.front();
        claimAnswers.pop_front();
        co_return answer();
    }
    QCoro::Task<QString> startSession(QString assetId, QString deviceId, QString imageDigest) override
    {
        // Thrown before anything is recorded: a failed start leaves `started` as it was and uses
        // up no session number.
        if (failStart)
            throw std::runtime_error("no session");
        started.push_back({assetId, deviceId, imageDigest});
        co_return QStringLiteral("session-%1").arg(started.size());
    }
    QCoro::Task<PostAnswer> heartbeat(QString, QString) override
    {
        ++heartbeats;
        co_return answerHeartbeat();
    }
    QCoro::Task<PostAnswer> reportExecution(QString runId, QString attemptId, QString sessionId, QString,
                                            ExecutionReport execution) override
    {
        // Recorded first, so `onReport` and `answerReport` already find this report last in
        // `reports`.
        reports.push_back({runId + u'/' + attemptId + u'/' + sessionId, execution});
        if (onReport)
            onReport(execution);
        co_return answerReport(execution);
    }
    QCoro::Task<PostAnswer> finish(QString runId, QString, QString status) override
    {
        finishes.push_back({runId, status});
        co_return PostAnswer{};
    }
    QCoro::Task<void> endSession(QString assetId, QString sessionId, QString reason) override
    {
        ended.push_back({assetId + u'/' + sessionId, reason});
        if (failEnd)
            throw std::runtime_error("gone");
        co_return;
    }
    QCoro::Task<std::optional<QString>> uploadResult(QString, QString file) override
    {
        // Reads the file during the call, so the test can compare its bytes even if it is deleted
        // afterwards. A file that cannot be opened is recorded with empty bytes.
        QFile opened(file);
        opened.open(QIODevice::ReadOnly);
        uploads.push_back({file, opened.readAll()});
        co_return QStringLiteral("ref-%1").arg(uploads.size());
    }
    QCoro::Task<QUrl> fileDownloadURL(QString, QString fileId) override { co_return downloadAddress(fileId); }
    QCoro::Task<std::optional<QUrl>> resultDownloadURL(QString, QString ref) override { co_return resultAddress(ref); }

    // The statuses of the reports, in order.
    std::vector<QString> statuses() const
    {
        std::vector<QString> all;
        for (const auto& [key, report] : reports)
            all.push_back(report.status);
        return all;
    }
};

// A loop's parameters over the backend and the kernel: asset "asset-1", device "device-1", image
// "sha256:image", the notebook's work folder.
inline NotebookRunLoop::Parameters recordedLoopParameters(std::shared_ptr<RecordingRunAPI> api,
                                                          std::shared_ptr<KernelChannel> channel, QString workFolder)
{
    NotebookRunLoop::Parameters parameters;
    parameters.assetId = QStringLiteral("asset-1");
    parameters.deviceId = QStringLiteral("device-1");
    parameters.api = std::move(api);
    parameters.kernel.channel = std::move(channel);
    parameters.kernel.imageDigest = QStringLiteral("sha256:image");
    parameters.kernel.workFolder = std::move(workFolder);
    return parameters;
}

} // namespace sandcell::test
