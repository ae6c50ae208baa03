// Applying rows of a large memory to the memory detail model.

#include "LightChangeBench.h"

#include "BenchStats.h"
#include "BenchTiming.h"

#include "memories/MemoryDetailViewModel.h"
#include "storage/TranscriptRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

namespace keldra::bench {

namespace {

constexpr int lightChangeSegments = 5000;
constexpr int lightChangeRuns = 21;

QString transcriptOutput(int variant)
{
    QJsonArray segments;
    for (int i = 0; i < lightChangeSegments; ++i) {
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
    row.duration = lightChangeSegments * 3.0;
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

} // namespace

double lightChangeRatio()
{
    MemoryDetailViewModel model(QStringLiteral("mem-bench"), nullptr, false);
    const TranscriptRecord first = largeMemoryRow(0);
    const TranscriptRecord second = largeMemoryRow(1);
    model.applyRowIfNeeded(fetchedCopy(first), model.loadGeneration());

    std::vector<TranscriptRecord> rebuilding;
    for (int run = 0; run < lightChangeRuns; ++run)
        rebuilding.push_back(fetchedCopy(run % 2 == 0 ? second : first));
    // The same transcript as the last rebuild, with the favourite and processing status flipping.
    const TranscriptRecord& last = lightChangeRuns % 2 == 1 ? second : first;
    std::vector<TranscriptRecord> light;
    for (int run = 0; run < lightChangeRuns; ++run) {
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
    return printedRatio("light_change_apply", change, "rebuild_apply", rebuild);
}


} // namespace keldra::bench
