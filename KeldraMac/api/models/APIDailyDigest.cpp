#include "APIDailyDigest.h"

#include "api/models/DigestText.h"
#include "core/JsonCoder.h"

#include <QStringList>

#include <algorithm>

namespace keldra {

using json::optional;
using json::required;

namespace {

const QString changed = QStringLiteral("changed");

bool isQuiet(const std::optional<QString>& reason)
{
    return reason == QStringLiteral("nudge3") || reason == QStringLiteral("nudge7");
}

QString workPart(const APIDailyDigestSections::Work& work)
{
    return work.title + (work.shipped ? QStringLiteral(" is finished") : QStringLiteral(" moved"));
}

QStringList changeParts(const APIDailyDigest& digest)
{
    using namespace DigestText;
    QStringList parts;
    if (const qint64 c = digest.changedCount(); c >= 1)
        parts << capitalized(countPhrase(c, QStringLiteral("thing"), QStringLiteral("things"))) + QStringLiteral(" updated");
    if (!digest.sections.work.empty())
        parts << workPart(digest.sections.work.front());
    if (const qint64 q = digest.quietCount(); q >= 1)
        parts << countPhrase(q, QStringLiteral("thing has"), QStringLiteral("things have")) + QStringLiteral(" gone quiet");
    return parts;
}

QStringList inventoryParts(const APIDailyDigest& digest)
{
    using namespace DigestText;
    const APIDailyDigestSections& sections = digest.sections;
    QStringList parts;
    if (const auto n = static_cast<qint64>(sections.owed.size()); n >= 1)
        parts << capitalized(countPhrase(n, QStringLiteral("thing"), QStringLiteral("things"))) + QStringLiteral(" to do");
    if (!sections.work.empty())
        parts << workPart(sections.work.front());
    if (const auto w = static_cast<qint64>(sections.waiting.size()); w >= 1)
        parts << countPhrase(w, QStringLiteral("Thread"), QStringLiteral("Threads")) + QStringLiteral(" waiting on others");
    if (const auto k = static_cast<qint64>(sections.confirm.size()); k >= 1)
        parts << countPhrase(k, QStringLiteral("thing"), QStringLiteral("things")) + QStringLiteral(" to answer");
    return parts;
}

} // namespace

std::vector<std::optional<QString>> APIDailyDigest::reasons() const
{
    std::vector<std::optional<QString>> result;
    for (const auto& entry : sections.owed)
        result.push_back(entry.reason);
    for (const auto& entry : sections.waiting)
        result.push_back(entry.reason);
    for (const auto& entry : sections.confirm)
        result.push_back(entry.reason);
    return result;
}

bool APIDailyDigest::hasReasons() const
{
    const auto all = reasons();
    return std::any_of(all.begin(), all.end(), [](const auto& reason) { return reason.has_value(); });
}

qint64 APIDailyDigest::changedCount() const
{
    const auto all = reasons();
    return std::count(all.begin(), all.end(), std::optional<QString>(changed));
}

qint64 APIDailyDigest::quietCount() const
{
    const auto all = reasons();
    return std::count_if(all.begin(), all.end(), isQuiet);
}

QString APIDailyDigest::summaryLine() const
{
    if (quiet)
        return QStringLiteral("A quiet day: nothing new.");
    const QStringList parts = hasReasons() ? changeParts(*this) : inventoryParts(*this);
    if (parts.isEmpty())
        return QStringLiteral("Nothing new today.");
    return parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString APIDailyDigest::shortLabel() const
{
    if (hasReasons()) {
        if (const qint64 c = changedCount(); c >= 1)
            return QString::number(c) + QStringLiteral(" updated");
        if (const qint64 q = quietCount(); q >= 1)
            return QString::number(q) + QStringLiteral(" quiet");
        return QStringLiteral("Nothing new");
    }
    if (!sections.owed.empty())
        return QString::number(sections.owed.size()) + QStringLiteral(" to do");
    return QStringLiteral("Nothing owed");
}

void from_json(const json::Json& j, APIDailyDigest::Audio::Part& part)
{
    part.key = required<QString>(j, "key");
    part.title = required<QString>(j, "title");
    part.threadRef = optional<QString>(j, "threadRef");
    part.status = required<QString>(j, "status");
    part.url = optional<QString>(j, "url");
    part.renderedAt = optional<QString>(j, "renderedAt");
}

void from_json(const json::Json& j, APIDailyDigest::Audio& audio)
{
    audio.status = required<QString>(j, "status");
    audio.url = optional<QString>(j, "url");
    audio.parts = optional<std::vector<APIDailyDigest::Audio::Part>>(j, "parts");
}

void from_json(const json::Json& j, APIDailyDigest& digest)
{
    digest.id = required<QString>(j, "id");
    digest.localDate = required<QString>(j, "localDate");
    digest.timeZone = required<QString>(j, "timeZone");
    digest.version = required<qint64>(j, "version");
    digest.generatedAt = required<QString>(j, "generatedAt");
    digest.revisedAt = required<QString>(j, "revisedAt");
    digest.summary = required<QString>(j, "summary");
    digest.quiet = required<bool>(j, "quiet");
    digest.sections = required<APIDailyDigestSections>(j, "sections");
    digest.audio = required<APIDailyDigest::Audio>(j, "audio");
    digest.url = required<QString>(j, "url");
}

} // namespace keldra
