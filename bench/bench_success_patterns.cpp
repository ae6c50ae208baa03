// Cost of decoding success-pattern details over the plain JSON parser (500 detail-sized patterns,
// parsed alone with ordered_json and parsed and decoded, in alternating rounds), and how many
// pattern notifications a review of one of 200 patterns sends when it marks the pattern busy: each
// is a card rebuilt.

#include "api/models/SuccessPattern.h"
#include "core/JsonCoder.h"
#include "profile/SuccessPatternsViewModel.h"

#include <QCoreApplication>
#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using Clock = std::chrono::steady_clock;
using nlohmann::ordered_json;

// With an odd number of rounds the median is a value that was measured: 9 sorted times are read at
// index 4, with four on either side.
constexpr int rounds = 9;
constexpr int patternCount = 500;
constexpr int reviewedListSize = 200;

// The same seed and length make the same line in each run, so the samples stay comparable. The
// step of 7 shares no factor with the 12 words, so a word repeats only from the thirteenth on.
// text(1, 3) reads indexes 5, 0 and 7: "follow-up recap within". Seeds must not be negative, or
// the index could be too.
std::string text(int seed, int words)
{
    static const char* const vocabulary[] = {"recap", "client", "call", "agenda", "decision", "follow-up",
                                             "the", "within", "day", "team", "scope", "email"};
    std::string line;
    for (int i = 0; i < words; ++i) {
        if (i)
            line += ' ';
        line += vocabulary[(seed * 5 + i * 7) % 12];
    }
    return line;
}

// Feeds both the timed details and the list that SlowReviews answers with. The remainders vary the
// version and the flags from one pattern to the next: pattern 7 gets version 1 and both flags
// false.
ordered_json summary(int i, const char* lifecycle)
{
    return {{"id", "sp-" + std::to_string(i)}, {"version", 1 + i % 7}, {"lifecycle", lifecycle},
        {"statement", text(i, 14)}, {"applicability", text(i + 1, 6)}, {"refined", i % 3 == 0},
        {"hasPendingRevision", i % 4 == 0}, {"supportingMatters", 3}, {"conflictingMatters", 1}, {"supported", true}};
}

// The source ids depend on i and s but not on n, so the three observations of one pattern cite the
// same two memories. The episode ids do differ: pattern 4 has ep-40, ep-41 and ep-42, the last of
// them conflicting.
ordered_json observation(int i, int n)
{
    ordered_json sources = ordered_json::array();
    for (int s = 0; s < 2; ++s)
        sources.push_back({{"sourceType", "memory"}, {"sourceId", "mem-" + std::to_string(i * 10 + s)},
            {"quote", text(i + s, 12)}, {"speaker", "Alex"}, {"occurredAt", "2025-03-04T10:15:00.123Z"},
            {"startMs", 83000 * s}, {"availability", "available"}});
    return {{"episodeId", "ep-" + std::to_string(i * 10 + n)}, {"threadId", "thr-" + std::to_string(n)},
        {"threadSubject", text(n, 4)}, {"approach", text(i + n, 16)}, {"development", text(i + n + 1, 14)},
        {"developmentKind", "outcome"}, {"stance", n == 2 ? "conflicts" : "supports"},
        {"interpretation", text(i + n + 2, 12)}, {"sources", std::move(sources)}};
}

// A detail is the summary's object with two more keys, so the summary fields stay at its top
// level.
ordered_json detail(int i)
{
    ordered_json pattern = summary(i, i % 2 ? "active" : "proposed");
    ordered_json observations = ordered_json::array();
    for (int n = 0; n < 3; ++n)
        observations.push_back(observation(i, n));
    pattern["interpretation"] = {{"statement", text(i, 14)}, {"applicability", text(i, 6)}, {"observations", observations}};
    pattern["applications"] = ordered_json::array({{{"id", "app-" + std::to_string(i)}, {"threadId", "thr-1"},
        {"workKind", "recommendation"}, {"explanation", text(i, 10)}, {"reportedBy", "keldra"}}});
    return pattern;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy because sorting would reorder the caller's times. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers the list at once and each review a little later, as a backend would.
class SlowReviews final : public SuccessPatternsClient {
public:
    QCoro::Task<SuccessPatternOutcome<SuccessPatternList>> list() override
    {
        SuccessPatternList list{1, {QStringLiteral("idle"), std::nullopt}, {}};
        for (int i = 0; i < reviewedListSize; ++i)
            list.patterns.push_back(json::JsonCoder<SuccessPatternSummary>::decode(summary(i, "proposed")));
        co_return SuccessPatternOutcome<SuccessPatternList>::ok(std::move(list));
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> detail(QString) override
    {
        co_return SuccessPatternOutcome<SuccessPatternDetail>::failed(QString());
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternDetail>> review(QString, SuccessPatternReview, qint64) override
    {
        // The wait suspends the review, which hands control back to the caller while the pattern
        // is still being reviewed. Without it the whole review could finish inside the first call,
        // and its closing notifications would be counted too.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return SuccessPatternOutcome<SuccessPatternDetail>::failed(QStringLiteral("later"));
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> settings() override
    {
        co_return SuccessPatternOutcome<SuccessPatternSettings>::disabled();
    }
    QCoro::Task<SuccessPatternOutcome<SuccessPatternSettings>> updateSettings(bool) override
    {
        co_return SuccessPatternOutcome<SuccessPatternSettings>::disabled();
    }
};

// Returns the notifications sent up to the review's first suspension, or -1 if the pattern is
// still busy after the review has ended. It needs a running application object, since the client's
// delay is a timer.
int cardRebuildsOnBusy()
{
    SuccessPatternsViewModel model;
    model.setClient(std::make_shared<SlowReviews>());
    // Started before the signals are connected, so that notifications sent by this call are not
    // counted as rebuilds. The client's list() never suspends.
    auto loading = model.load();
    int rebuilds = 0;
    QObject::connect(&model, &SuccessPatternsViewModel::patternChanged, [&rebuilds] { ++rebuilds; });
    // A change of the whole list costs a card for each of its patterns: one patternChanged and one
    // listChanged would make 201.
    QObject::connect(&model, &SuccessPatternsViewModel::listChanged, [&rebuilds] { rebuilds += reviewedListSize; });
    auto reviewing = model.review(QStringLiteral("sp-7"), {SuccessPatternReview::Kind::keep});
    // Read before the event loop turns, so what the end of the review sends is left out.
    const int counted = rebuilds;
    while (!reviewing.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return model.busy().contains(QStringLiteral("sp-7")) ? -1 : counted;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ordered_json patterns = ordered_json::array();
    for (int i = 0; i < patternCount; ++i)
        patterns.push_back(detail(i));
    const QByteArray bytes = QByteArray::fromStdString(patterns.dump());

    std::vector<double> plain;
    std::vector<double> decoded;
    // One decode outside the clock, so that first-use costs do not fall on round one.
    std::size_t count = json::JsonCoder<std::vector<SuccessPatternDetail>>::decode(json::parse(bytes)).size();
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        // This tree lives until the end of the round, so freeing it is in neither time. The
        // temporaries of the decode below are freed before its clock is read.
        const ordered_json parsed = ordered_json::parse(bytes.constBegin(), bytes.constEnd());
        plain.push_back(millisecondsSince(start));
        if (!parsed.is_array())
            return 1;
        start = Clock::now();
        count = json::JsonCoder<std::vector<SuccessPatternDetail>>::decode(json::parse(bytes)).size();
        decoded.push_back(millisecondsSince(start));
    }
    // A decoder that dropped patterns would look fast, so a wrong count ends the run without
    // figures.
    if (count != std::size_t(patternCount)) {
        std::fprintf(stderr, "sample did not decode: %zu patterns\n", count);
        return 1;
    }
    const double plainMs = median(plain);
    const double decodedMs = median(decoded);
    std::printf("plain_parse_ms: %.2f\n", plainMs);
    std::printf("decode_ms: %.2f\n", decodedMs);
    // The decode time includes its own parse of the same bytes: 4 ms plain and 10 ms decoded give
    // 2.50.
    std::printf("decode_ratio: %.2f\n", decodedMs / plainMs);
    std::printf("card_rebuilds: %d\n", cardRebuildsOnBusy());
    return 0;
}
