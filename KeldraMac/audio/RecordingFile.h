#pragma once

#include <QString>
#include <QThreadPool>

#include <atomic>

namespace keldra {

// The recording file as a crash leaves it. While a recording runs its process holds an exclusive
// lock on the file, which the system drops when that process ends, however it ends; a file nobody
// holds is no longer written and can be repaired.
class RecordingFile {
public:
    enum class Outcome { repaired, inUse, unreadable };
    struct Repair {
        Outcome outcome = Outcome::unreadable;
        double seconds = 0;
    };

    // Takes the lock on an open recording file; false when another open file holds it.
    static bool claim(int fd);
    // Gives the lock up before the file is closed: a flush still under way holds a duplicate of fd.
    static void release(int fd);
    // Sets the header's sizes to the whole sample frames the file holds (a partly written frame is
    // cut off), flushes the file to disk and gives the audio's length. A file some recording still
    // writes is left as it is, and one that is no 16-bit PCM WAV of ours is unreadable.
    static Repair repair(const QString& path);
    // Flushes a finished file and the folder that names it to disk, waiting for both: what takes
    // the place of a recording file is kept before that file is removed. False when either fails.
    static bool syncFinished(const QString& path);
    // Flushes the folder, so that the files made or removed in it stay so after a power cut.
    static bool syncFolder(const QString& folder);
};

// Flushes recording files to disk on a thread of its own, so that neither the capture threads nor
// the chunk processor's queue ever wait for the disk. A flush asked for while another is still
// queued is served by that one.
class RecordingFileSync {
public:
    RecordingFileSync();
    // Waits for the flushes queued.
    ~RecordingFileSync();
    RecordingFileSync(const RecordingFileSync&) = delete;
    RecordingFileSync& operator=(const RecordingFileSync&) = delete;

    // Flushes what was written through fd so far; fd may be closed as soon as this returns.
    void flush(int fd);
    // Flushes the folder, so that a file made in it survives a power cut.
    void flushFolder(const QString& folder);

private:
    QThreadPool thread_;
    std::atomic<bool> queued_{false};
};

} // namespace keldra
