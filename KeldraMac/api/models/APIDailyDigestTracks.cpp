// What a digest yields besides its sentences: its playable tracks, the Threads to brief and the
// rows its Threads' changes hang under.

#include "api/models/APIDailyDigest.h"

#include "core/AudioAddress.h"

#include <set>

namespace keldra {

namespace {

const QString threadPrefix = QStringLiteral("thread:");

// Gives "42" for "thread:42". An absent reference, another prefix or a bare "thread:" gives
// nothing, so a returned id is never empty.
std::optional<QString> threadIdOf(const std::optional<QString>& ref)
{
    if (!ref || !ref->startsWith(threadPrefix) || ref->size() == threadPrefix.size())
        return std::nullopt;
    return ref->mid(threadPrefix.size());
}

// Gives each Thread with changes the address of its first row, counted from zero: a Thread first
// seen in the third owed row gets "owed:2". Threads already anchored are skipped, so an earlier
// row or section keeps its claim.
template <typename Entry>
void anchorRows(const std::vector<Entry>& rows, const char* key, const std::map<QString, std::vector<APIDailyDigestSections::Change>>& changes,
                std::map<QString, QString>& anchors)
{
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const QString& ref = rows[j].threadRef;
        if (anchors.contains(ref))
            continue;
        if (const auto found = changes.find(ref); found != changes.end() && !found->second.empty())
            anchors.emplace(ref, QString::fromLatin1(key) + QLatin1Char(':') + QString::number(j));
    }
}

} // namespace

// Both the audio as a whole and the single part must be "ready". The order of the parts is kept.
std::vector<DailyDigestTrack> APIDailyDigest::tracks() const
{
    std::vector<DailyDigestTrack> result;
    if (audio.status != QLatin1String("ready") || !audio.parts)
        return result;
    for (const Audio::Part& part : *audio.parts) {
        if (part.status != QLatin1String("ready"))
            continue;
        // A part whose address is refused is dropped, while one without a usable Thread reference
        // stays, with no thread id.
        if (const std::optional<QUrl> url = playableAudioAddress(part.url))
            result.push_back({part.key, part.title, threadIdOf(part.threadRef), *url, part.renderedAt});
    }
    return result;
}

std::vector<BriefingThread> APIDailyDigest::briefingThreads() const
{
    std::vector<BriefingThread> result;
    // Several owed entries can share a Thread; the first one decides its place and its name.
    std::set<QString> seen;
    for (const auto& entry : sections.owed) {
        const std::optional<QString> id = threadIdOf(entry.threadRef);
        if (!id || !seen.insert(*id).second)
            continue;
        result.push_back({*id, entry.threadSubject.isEmpty() ? entry.title : entry.threadSubject});
    }
    return result;
}

// The call order sets the precedence: a Thread in both the owed and work sections is anchored
// under owed. Changes whose Thread has no row in any section get no anchor.
std::map<QString, QString> APIDailyDigest::changeAnchors() const
{
    std::map<QString, QString> anchors;
    if (!sections.changes || sections.changes->empty())
        return anchors;
    const auto& changes = *sections.changes;
    anchorRows(sections.owed, "owed", changes, anchors);
    anchorRows(sections.waiting, "waiting", changes, anchors);
    anchorRows(sections.work, "work", changes, anchors);
    anchorRows(sections.stale, "stale", changes, anchors);
    anchorRows(sections.confirm, "confirm", changes, anchors);
    return anchors;
}

} // namespace keldra
