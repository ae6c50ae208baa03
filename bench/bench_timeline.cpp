// The Thread timeline build over a reply of 2,000 nodes:
//   build_over_sort  the median time of ThreadTimelineBuilder::build over the median time of a
//                    std::stable_sort by date of the same 2,000 entries, from the reply's order
//
// The reply mixes e-mail conversations and meeting transcripts in shuffled order, timeline events
// naming one or several of their nodes (some nodes of an event's source left to alias to it), work
// updates, work snapshots and user updates whose notes are among the nodes.

#include "BenchTiming.h"

#include "threads/ThreadTimelineBuilder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace keldra;
using Builder = ThreadTimelineBuilder;

constexpr int nodeCount = 2000;
constexpr int mailsPerConversation = 5;
constexpr int partsPerMeeting = 20;
constexpr int userUpdateCount = 30;
constexpr int runs = 31;

struct Reply {
    std::vector<APIThreadNode> nodes;
    std::vector<APIThreadTimelineEvent> timeline;
    std::vector<APIThreadWorkUpdate> workUpdates;
    std::vector<APIThreadWork::Snapshot> snapshots;
    std::vector<APIThreadUserUpdate> userUpdates;
};

// Minute `minute` after 2025-01-02 09:00 UTC, in the server's text form.
QString serverDate(int minute)
{
    return QStringLiteral("2025-01-%1 %2:%3:00.000")
        .arg(2 + minute / 1440, 2, 10, QLatin1Char('0'))
        .arg(minute / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

Timestamp instant(int minute)
{
    return Timestamp{std::chrono::sys_days{std::chrono::year{2025} / 1 / 2}} + std::chrono::hours{9}
        + std::chrono::minutes{minute};
}

APIThreadNode mail(int i)
{
    const int conversation = i / mailsPerConversation;
    APIEmailMetadata email;
    email.from = QStringLiteral("Person %1 <person%1@example.com>").arg(conversation % 40);
    email.to = QStringLiteral("demo@keldra.local");
    email.subject = QStringLiteral("Budget review %1").arg(conversation);
    email.internalDate = QString::number(1735808400000LL + i * 60000LL); // does not parse: falls to "date"
    email.date = serverDate(i * 7);
    email.threadId = QStringLiteral("thread-%1").arg(conversation);
    return APIThreadNode{QStringLiteral("mail-%1").arg(i),
                         QStringLiteral("Dear all, here is where part %1 of the budget stands.").arg(i),
                         QStringLiteral("email"), APIThreadNodeMetadata(std::move(email))};
}

APIThreadNode transcript(int i, const QString& fileName)
{
    APIFileMetadata file;
    file.file_name = fileName;
    file.content_type = QStringLiteral("audio/mp4");
    file.creation_date = serverDate(i * 7 + 3);
    // Every seventh part is a pause: no text, covered by its sheet's first piece.
    std::optional<QString> text;
    if (i % 7 != 0)
        text = QStringLiteral("And then we said that part %1 would need another look.").arg(i);
    return APIThreadNode{QStringLiteral("part-%1").arg(i), std::move(text), QStringLiteral("transcript"),
                         APIThreadNodeMetadata(std::move(file))};
}

APIThreadTimelineEvent event(QString eventId, QString sourceType, int minute, QString title, std::vector<QString> units)
{
    APIThreadTimelineEvent made{std::move(eventId), std::move(sourceType), serverDate(minute), std::move(title), {}};
    for (QString& unit : units)
        made.excerpts.push_back({std::move(unit), QStringLiteral("An excerpt")});
    return made;
}

Reply reply()
{
    Reply reply;
    const int notes = userUpdateCount;
    const int mails = (nodeCount - notes) / 2;
    const int parts = nodeCount - notes - mails;
    for (int i = 0; i < mails; ++i)
        reply.nodes.push_back(mail(i));
    for (int i = 0; i < parts; ++i)
        reply.nodes.push_back(transcript(i, QStringLiteral("meeting-%1.m4a").arg(i / partsPerMeeting)));
    for (int i = 0; i < notes; ++i) {
        reply.nodes.push_back(transcript(parts + i, QStringLiteral("note-%1.txt").arg(i)));
        reply.userUpdates.push_back({QStringLiteral("note-%1").arg(i), QStringLiteral("Called the vendor"),
                                     QStringLiteral("They agreed"), instant(i * 450)});
    }
    std::mt19937 random(22);
    std::shuffle(reply.nodes.begin(), reply.nodes.end(), random);

    // One event per conversation naming its first mail, or its first three in every third one;
    // the others alias to it by their event key.
    for (int c = 0; c * mailsPerConversation < mails; ++c) {
        const int first = c * mailsPerConversation;
        const APIThreadNode node = mail(first);
        std::vector<QString> units{node.id};
        if (c % 3 == 0)
            units = {node.id, mail(first + 1).id, mail(first + 2).id};
        reply.timeline.push_back(event(*Builder::eventKey(node.metadata), QStringLiteral("email"), first * 7,
                                       QStringLiteral("Budget review"), std::move(units)));
    }
    // One event per meeting naming every other part, one unit twice and one that is not there.
    for (int m = 0; m * partsPerMeeting < parts; ++m) {
        std::vector<QString> units;
        for (int i = m * partsPerMeeting; i < std::min(parts, (m + 1) * partsPerMeeting); i += 2)
            units.push_back(QStringLiteral("part-%1").arg(i));
        units.push_back(units.front());
        units.push_back(QStringLiteral("part-gone"));
        reply.timeline.push_back(event(QStringLiteral("t:meeting-%1").arg(m), QStringLiteral("transcript"),
                                       m * partsPerMeeting * 7, m % 4 == 0 ? QString() : QStringLiteral("Standup"),
                                       std::move(units)));
    }
    for (int i = 0; i < notes; ++i)
        reply.timeline.push_back(event(QStringLiteral("t:note-%1").arg(i), QStringLiteral("transcript"), i * 450,
                                       QStringLiteral("Note"), {transcript(parts + i, "note").id}));

    for (int i = 0; i < 100; ++i) {
        APIThreadWorkUpdate update;
        update.id = QStringLiteral("update-%1").arg(i);
        update.text = QStringLiteral("Drafted the reply to the vendor");
        if (i % 10 != 0)
            update.occurredAt = instant(i * 137);
        reply.workUpdates.push_back(std::move(update));
    }
    for (int i = 0; i < 20; ++i)
        reply.snapshots.push_back({QStringLiteral("snapshot-%1").arg(i), QStringLiteral("Budget plan"), i % 2 == 0,
                                   instant(i * 611)});
    return reply;
}

} // namespace

int main()
{
    const Reply detail = reply();

    // The same nodes' entries, as the build makes them, back in a shuffled order.
    std::vector<Builder::Entry> unsorted = Builder::build(detail.nodes, {}, {}, {}, {}).entries;
    std::shuffle(unsorted.begin(), unsorted.end(), std::mt19937(22));

    // In turns, so that a slow stretch of this machine slows both sides of the ratio rather than
    // one. Each side runs once untimed just before its timed run: timed warm, as in a run of its
    // own, not after the other side has taken the caches and the branch history.
    std::size_t rows = 0;
    const auto build = [&] {
        return Builder::build(detail.nodes, detail.timeline, detail.workUpdates, detail.snapshots, detail.userUpdates);
    };
    const auto sortCopy = [&] {
        std::vector<Builder::Entry> entries = unsorted;
        const auto start = bench::SteadyClock::now();
        std::stable_sort(entries.begin(), entries.end(), [](const Builder::Entry& a, const Builder::Entry& b) {
            return a.date && (!b.date || *a.date < *b.date);
        });
        return bench::secondsSince(start);
    };
    std::vector<double> buildTimes;
    std::vector<double> sortTimes;
    for (int run = 0; run < runs; ++run) {
        rows += build().rows.size();
        const auto start = bench::SteadyClock::now();
        rows += build().rows.size();
        buildTimes.push_back(bench::secondsSince(start));
        sortCopy();
        sortTimes.push_back(sortCopy());
    }
    const double buildTime = bench::percentile(buildTimes, 0.5);
    const double sortTime = bench::percentile(sortTimes, 0.5);

    if (rows == 0 || unsorted.empty())
        std::fprintf(stderr, "the reply made no timeline\n");
    std::printf("build_ms: %.3f\n", buildTime * 1000);
    std::printf("sort_ms: %.3f\n", sortTime * 1000);
    std::printf("build_over_sort: %.2f\n", buildTime / sortTime);
    return 0;
}
