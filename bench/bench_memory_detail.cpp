// The memory screen's figures, over a memory of 5,000 transcript segments:
//   search_ratio       matching segments ignoring case and accents, over QString::contains
//                      ignoring case alone (target: at most 8)
//   search_ms          one keystroke's refilter of the transcript list (target: under 16)

#include "TranscriptTabBench.h"

#include <QApplication>

#include <cstdio>

using namespace keldra;

int main(int argc, char** argv)
{
    // The transcript tab is measured as a widget.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const bench::TranscriptSearchFigures search = bench::transcriptSearchFigures();
    std::printf("search_ratio: %.2f\n", search.ratio);
    std::printf("search_ms: %.2f\n", search.refilterMilliseconds);
    return 0;
}
