/*
 * Times how long a growing transcript list takes to show one more line, when nearly empty and when
 * nearly full, and reports the two as a ratio. One vector of lines mirrors what the session holds
 * and is carried through a timed start, an untimed bulk fill and a timed end, which must run in
 * that index order.
 */
#include "LiveAppendBench.h"

#include "BenchStats.h"

#include "audio/FakeAudioHardware.h"
#include "recording/RecordingEnvironment.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/MacLiveTranscriptList.h"

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <vector>

namespace keldra::bench {

namespace {

using LiveLine = RecordingViewModel::LiveTranscriptLine;

constexpr int liveLineCount = 5000;
constexpr int liveTimedLines = 100;

LiveLine benchLiveLine(int i)
{
    LiveLine line;
    line.id = QUuid::createUuid();
    line.text = QStringLiteral("Line %1: the launch moves to Tuesday and the notes go out the same morning, "
                               "after the press call.")
                    .arg(i);
    line.startSeconds = i * 3.0;
    line.chunkIndex = i;
    line.speaker = i % 2 ? SourceSpeaker::sys : SourceSpeaker::mic;
    return line;
}

// Seconds to append lines [from, from + count) one at a time, each shown before the next.
double appendLines(RecordingViewModel& session, QWidget& list, std::vector<LiveLine>& lines, int from, int count)
{
    std::chrono::steady_clock::duration spent{};
    for (int i = from; i < from + count; ++i) {
        // The full copy is made before the clock starts, because its cost grows with the list and
        // would inflate the later figure.
        std::vector<LiveLine> next = lines;
        next.push_back(benchLiveLine(i));
        lines.push_back(next.back());
        const auto start = std::chrono::steady_clock::now();
        session.setTranscriptLines(std::move(next));
        // Painting happens at once here and queued events are drained next, so both count towards
        // this line's time instead of spilling into the next one's.
        list.repaint();
        QCoreApplication::processEvents();
        spent += std::chrono::steady_clock::now() - start;
    }
    return std::chrono::duration<double>(spent).count();
}

} // namespace

double liveAppendRatio()
{
    test::FakeAudioHardware hardware;
    RecordingViewModel session(hardware, RecordingEnvironment::standard());
    session.setIsRecording(true);
    MacLiveTranscriptList list(session);
    list.resize(640, 480);
    list.show();
    std::vector<LiveLine> lines;
    const double first = appendLines(session, *list.viewport(), lines, 0, liveTimedLines);
    // The middle arrives at once; only the ends are timed.
    for (int i = liveTimedLines; i < liveLineCount - liveTimedLines; ++i)
        lines.push_back(benchLiveLine(i));
    session.setTranscriptLines(lines);
    QCoreApplication::processEvents();
    const double last = appendLines(session, *list.viewport(), lines, liveLineCount - liveTimedLines, liveTimedLines);
    session.setIsRecording(false);
    return printedRatio("live_append_last", last, "live_append_first", first);
}

} // namespace keldra::bench
