#pragma once

#include <QString>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace keldra {

class APIClient;
class AppDatabase;
class AppModel;
struct TranscriptRecord;

// Saves the recordings that a program killed or crashed in the middle of them left behind: rows
// still "recording" whose WAV file no process writes any more, or whose M4A copy a stop (or an
// earlier recovery) made before its commit was cut off. Each is finished as its stop would
// have finished it: the file's header repaired and its length recorded, the audio after its last
// chunk sent for transcription, the audio encoded, the memory committed, the audio and its sources
// uploaded and the summary asked for. When the backend refuses the
// commit the recording stays on this device, playable, with a notice on its memory; when the
// backend cannot be reached the next start tries again. Then what the stops whose commit was
// answered still owe (uploads, summary) is finished. Main thread only.
class InterruptedRecordingRecovery {
public:
    // How the audio upload waits between its attempts; tests move time themselves.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // Recovers the interrupted recordings of one account, whose recording files lie in `folder`.
    static QCoro::Task<void> recover(std::shared_ptr<AppDatabase> database, std::shared_ptr<APIClient> client,
                                     QString folder, Sleep sleep);
    // From now on, recovers the recordings of each account database the program opens.
    static void followAccounts(AppModel& model);

    static const QString& unreachableNotice();

private:
    static QCoro::Task<void> recoverOne(std::shared_ptr<AppDatabase> database, std::shared_ptr<APIClient> client,
                                        QString folder, TranscriptRecord row, Sleep sleep);
};

} // namespace keldra
