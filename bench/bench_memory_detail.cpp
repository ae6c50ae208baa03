// The memory screen's figures, over a memory of 5,000 transcript segments:
//   light_change_ratio  applying a row whose light columns alone changed (favourite, processing
//                       status) over applying one whose transcript changed, which rebuilds the
//                       detail (target: at most 0.10)
//   search_ratio        matching segments ignoring case and accents, over QString::contains
//                       ignoring case alone (target: at most 8)
//   search_ms           one keystroke's refilter of the transcript list (target: under 16)
//   first_paint_ratio   the transcript tab's first frame with 5,000 segments over with 100
//                       (target: at most 3)

#include "LightChangeBench.h"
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

    std::printf("light_change_ratio: %.4f\n", bench::lightChangeRatio());
    const bench::TranscriptSearchFigures search = bench::transcriptSearchFigures();
    std::printf("search_ratio: %.2f\n", search.ratio);
    std::printf("search_ms: %.2f\n", search.refilterMilliseconds);
    std::printf("first_paint_ratio: %.2f\n", bench::transcriptFirstPaintRatio());
    return 0;
}
