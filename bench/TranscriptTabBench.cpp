/*
 * Builds synthetic transcripts and times the transcript tab on them in two ways. The search
 * figures run one query over the same segments by three routes: the shared matcher, a plain
 * QString::contains loop, and the segment list's own refilter. The first-paint ratio builds a
 * fresh tab for each sample, alternating a short and a long transcript. Both reduce their samples
 * to medians before comparing them, so one slow run moves a figure little.
 */
#include "TranscriptTabBench.h"

#include "BenchStats.h"
#include "BenchTiming.h"
#include "api/models/MemoryDetailResponse.h"
#include "app/MacTabSession.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/VisibleRows.h"
#include "memories/views/MacMemoryTranscriptTab.h"
#include "memories/views/MacTranscriptSegmentList.h"
#include "recording/TranscriptLines.h"

#include <QCoreApplication>

#include <cstdio>

namespace keldra::bench {

namespace {

constexpr int searchSegmentCount = 5000;
constexpr int searchRuns = 15;
constexpr int paintRuns = 9;

// Seconds from building the tab over a loaded memory to its first frame, which lays out only the
// rows on screen: the rest are laid out later, a batch per turn of the event loop, not run here.
double firstPaintSeconds(int segmentCount)
{
    // The tab takes the model, state and player by reference, so they are declared ahead of it and
    // outlive it when the scope unwinds. Their setup also stays ahead of the clock.
    MacTabSession session(QStringLiteral("tab"), MacSection::memories, QStringLiteral("mem-1"), true);
    MemoryTabState& state = session.state<MemoryTabState>();
    auto model = std::make_shared<MemoryDetailViewModel>(QStringLiteral("mem-1"), nullptr, false);
    state.setViewModel(model);
    MemoryDetailResponse detail;
    detail.id = QStringLiteral("mem-1");
    detail.transcript = MemoryTranscript{benchTranscriptSegments(segmentCount), segmentCount * 14};
    model->setDetail(detail);
    MacMemoryAudioPlayer player;
    const auto start = SteadyClock::now();
    MacMemoryTranscriptTab tab(*model, state, player, QStringLiteral("mem-1"), nullptr);
    tab.resize(900, 700);
    tab.show();
    QCoreApplication::sendPostedEvents();
    // grab() renders the widget into a pixmap at once, so the paint falls inside the timed span
    // rather than waiting for a later event.
    const QPixmap frame = tab.grab();
    const double seconds = secondsSince(start);
    if (frame.isNull())
        std::fprintf(stderr, "nothing painted\n");
    return seconds;
}

} // namespace

// The result depends on count alone, so runs are comparable. Count must be zero or more, since it
// is cast to an unsigned size for the reserve.
std::vector<TranscriptSegmentDTO> benchTranscriptSegments(int count)
{
    static const char* sentences[] = {
        "Okay so let's go through the launch plan for next week and see where we are.",
        "I think the marketing budget needs another look before Friday, honestly.",
        "Can you send the report to the customers once the numbers are final?",
        "We still have three open questions from the design review on Tuesday.",
        "The café near the Zürich office agreed to host the offsite in März.",
    };
    std::vector<TranscriptSegmentDTO> segments;
    segments.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        TranscriptSegmentDTO segment;
        // Every third segment is "you": 0, 3, 6 and so on. Segments start 4 s apart and last 3.5
        // s, so segment 2 runs from 8 to 11.5 s.
        segment.speaker = i % 3 ? QStringLiteral("other") : QStringLiteral("you");
        segment.startSeconds = i * 4.0;
        segment.endSeconds = i * 4.0 + 3.5;
        // The modulus must equal the number of sentences above. The item number keeps the texts
        // distinct.
        segment.text = QString::fromUtf8(sentences[i % 5]) + QStringLiteral(" Item %1.").arg(i);
        segments.push_back(std::move(segment));
    }
    return segments;
}

TranscriptSearchFigures transcriptSearchFigures()
{
    const std::vector<TranscriptSegmentDTO> segments = benchTranscriptSegments(searchSegmentCount);
    // The capitals differ from the "design review" in the sentences, so case must be ignored to
    // match. One sentence in five holds it: 1,000 of 5,000 segments.
    const QString query = QStringLiteral("Design Review");
    std::vector<double> shared;
    std::vector<double> plain;
    std::vector<double> refilter;
    std::size_t found = 0;
    MacMemoryAudioPlayer player;
    VisibleRows visible;
    MacTranscriptSegmentList list(player, visible);
    list.setSegments(segments);
    // Sizing the list here has its full height worked out before the first timed refilter.
    list.resize(720, list.heightForWidth(720));
    for (int run = 0; run < searchRuns; ++run) {
        auto start = SteadyClock::now();
        // Adding to found keeps each result in use, so the work can't be dropped as dead code.
        found += transcriptSegmentMatches(segments, query).size();
        shared.push_back(secondsSince(start));
        start = SteadyClock::now();
        for (const TranscriptSegmentDTO& segment : segments)
            found += segment.text.contains(query, Qt::CaseInsensitive);
        plain.push_back(secondsSince(start));
        // Alternate between two queries, as typing a letter and deleting it again would.
        start = SteadyClock::now();
        // Even runs search "Design" and odd runs "Design Review", so each call brings a changed
        // query. Asking for the height afterwards puts the new layout in the timing.
        list.setQuery(run % 2 ? query : query.left(6));
        found += std::size_t(list.heightForWidth(list.width()) > 0);
        refilter.push_back(secondsSince(start));
    }
    if (found == 0)
        std::fprintf(stderr, "nothing found\n");
    return {printedRatio("transcript_match", percentile(shared, 0.5), "plain_contains", percentile(plain, 0.5)),
            percentile(refilter, 0.5) * 1000};
}

double transcriptFirstPaintRatio()
{
    // A first tab pays for fonts and icons once: not part of either figure.
    firstPaintSeconds(100);
    std::vector<double> small;
    std::vector<double> large;
    for (int run = 0; run < paintRuns; ++run) {
        // Small and large alternate, so a slow spell on the machine touches both medians.
        small.push_back(firstPaintSeconds(100));
        large.push_back(firstPaintSeconds(searchSegmentCount));
    }
    return printedRatio("first_paint_large", percentile(large, 0.5), "first_paint_100", percentile(small, 0.5));
}

} // namespace keldra::bench
