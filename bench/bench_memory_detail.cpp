// The memory detail screen over one memory of 5,000 transcript segments:
//   light_change_ratio  applying a row whose light columns alone changed (favourite, processing
//                       status) over applying one whose transcript changed, which rebuilds the detail
// Each figure is one function called from main; medians of several runs.

#include "BenchStats.h"
#include "BenchTiming.h"

#include "memories/MemoryDetailViewModel.h"
#include "storage/TranscriptRecord.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace keldra;
using bench::SteadyClock;
using bench::secondsSince;

constexpr int segmentCount = 5000;
constexpr int applyRuns = 21;

QString transcriptOutput(int variant)
{
    QJsonArray segments;
    for (int i = 0; i < segmentCount; ++i) {
        segments.append(QJsonObject{
            {"speaker", i % 3 == 0 ? "sys" : "mic"},
            {"startSeconds", i * 3.0},
            {"endSeconds", i * 3.0 + 2.5},
            {"text", QStringLiteral("Segment %1 of the planning call, where the team went over the launch dates again")
                         .arg(i + variant)},
        });
    }
    return QString::fromUtf8(QJsonDocument(segments).toJson(QJsonDocument::Compact));
}

// A memory as sync writes it: every heavy column present, the transcript in its structured form.
TranscriptRecord largeMemoryRow(int variant)
{
    TranscriptRecord row;
    row.id = QStringLiteral("mem-bench");
    row.name = QStringLiteral("Planning call");
    row.status = QStringLiteral("done");
    row.duration = segmentCount * 3.0;
    row.output = transcriptOutput(variant);
    row.rawOutput = QStringLiteral("[]");
    row.meeting = QStringLiteral(R"({"attendees":["Ann","Bo"],"minutes":{"summary":"Dates agreed.",)"
                                 R"("mainPoints":["Launch in May"],"risks":["Hiring"]}})");
    row.userNotes = QStringLiteral("Follow up with finance.");
    row.createdAt = QStringLiteral("2026-03-03 16:30:00");
    row.updatedAt = QStringLiteral("2026-03-03 16:30:00");
    return row;
}

// Each observed value is a fresh fetch: its texts are new copies, never shared with the last row.
TranscriptRecord fetchedCopy(const TranscriptRecord& row)
{
    TranscriptRecord copy = row;
    for (std::optional<QString>* text : {&copy.output, &copy.rawOutput, &copy.meeting, &copy.userNotes})
        *text = QString(text->value().constData(), text->value().size());
    return copy;
}

// The median seconds of applying each row in turn (copies made beforehand).
double medianApplySeconds(MemoryDetailViewModel& model, const std::vector<TranscriptRecord>& rows)
{
    std::vector<double> seconds;
    for (const TranscriptRecord& row : rows) {
        const auto start = SteadyClock::now();
        model.applyRowIfNeeded(row, model.loadGeneration());
        seconds.push_back(secondsSince(start));
    }
    return bench::percentile(seconds, 0.5);
}

double lightChangeRatio()
{
    MemoryDetailViewModel model(QStringLiteral("mem-bench"), nullptr, false);
    const TranscriptRecord first = largeMemoryRow(0);
    const TranscriptRecord second = largeMemoryRow(1);
    model.applyRowIfNeeded(fetchedCopy(first), model.loadGeneration());

    std::vector<TranscriptRecord> rebuilding;
    for (int run = 0; run < applyRuns; ++run)
        rebuilding.push_back(fetchedCopy(run % 2 == 0 ? second : first));
    // The same transcript as the last rebuild, with the favourite and processing status flipping.
    const TranscriptRecord& last = applyRuns % 2 == 1 ? second : first;
    std::vector<TranscriptRecord> light;
    for (int run = 0; run < applyRuns; ++run) {
        TranscriptRecord flipped = fetchedCopy(last);
        flipped.isFavorite = run % 2 == 0;
        flipped.processingStatus = run % 2 == 0 ? QStringLiteral("processing") : QStringLiteral("done");
        light.push_back(std::move(flipped));
    }
    const double rebuild = medianApplySeconds(model, rebuilding);
    const int rebuilt = model.snapshotApplyCount();
    const double change = medianApplySeconds(model, light);
    if (model.snapshotApplyCount() != rebuilt)
        std::fprintf(stderr, "light changes rebuilt the detail\n");
    return change / rebuild;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    // The screen's figures are measured on widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("light_change_ratio: %.4f\n", lightChangeRatio());
    return 0;
}
