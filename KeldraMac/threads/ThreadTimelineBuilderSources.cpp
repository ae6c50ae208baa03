/*
 * Lists the distinct sources behind a Thread's nodes and gives each a title. A node's metadata
 * yields an event key, which looks up a timeline event's title; the metadata or a fixed word
 * serves when that finds nothing. Distinctness is judged separately, by node type and source id,
 * so nodes with different event keys can still share one source.
 */
#include "threads/ThreadTimelineBuilder.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace keldra {

namespace {

// The title of the first event of each id, so a title lookup costs one hash probe.
using EventTitles = QHash<QString, QString>;

EventTitles firstEventTitles(const std::vector<APIThreadTimelineEvent>& timeline)
{
    EventTitles titles;
    titles.reserve(static_cast<qsizetype>(timeline.size()));
    for (const APIThreadTimelineEvent& event : timeline) {
        // QHash::insert would replace an earlier value, so this check lets the first event win:
        // titles X then Y under one id leave X.
        if (!titles.contains(event.eventId))
            titles.insert(event.eventId, event.title);
    }
    return titles;
}

QString fallbackTitle(const APIThreadNodeMetadata& metadata)
{
    if (const APIEmailMetadata* email = metadata.email()) {
        const QString subject = email->subject.value_or(QString()).trimmed();
        return subject.isEmpty() ? QStringLiteral("Email") : subject;
    }
    if (metadata.transcript())
        return QStringLiteral("Meeting");
    const auto& fields = metadata.generic()->fields;
    for (const char* key : {"title", "name", "subject"}) {
        if (const auto found = fields.find(QString::fromLatin1(key)); found != fields.end())
            return found->second;
    }
    return QStringLiteral("Source");
}

QString titleWith(const APIThreadNode& node, const EventTitles& titles)
{
    if (const auto key = ThreadTimelineBuilder::eventKey(node.metadata)) {
        // An absent key gives an empty string, so an unlisted event and one with a blank title
        // both end in the fallback.
        const QString title = titles.value(*key).trimmed();
        if (!title.isEmpty())
            return title;
    }
    return fallbackTitle(node.metadata);
}

std::optional<QString> sourceIdOf(const APIThreadNodeMetadata& metadata)
{
    if (const APIEmailMetadata* email = metadata.email()) {
        if (email->threadId && !email->threadId->isEmpty())
            return email->threadId;
        // An empty thread id counts as none; otherwise e-mails lacking one would all merge into a
        // single source.
        return std::nullopt;
    }
    if (const APIFileMetadata* transcript = metadata.transcript())
        return transcript->baseName();
    return std::nullopt;
}

} // namespace

std::optional<QString> ThreadTimelineBuilder::eventKey(const APIThreadNodeMetadata& metadata)
{
    if (const APIEmailMetadata* email = metadata.email()) {
        // Missing fields stay as empty parts so each value keeps its position: thread id T1 and
        // subject Hi alone give e|T1||||Hi.
        return QStringList{QStringLiteral("e"), email->threadId.value_or(QString()), email->from.value_or(QString()),
                           email->internalDate.value_or(QString()), email->date.value_or(QString()),
                           email->subject.value_or(QString())}
            .join(u'|');
    }
    if (const APIFileMetadata* transcript = metadata.transcript())
        return QStringLiteral("t:") + transcript->baseName().value_or(QString());
    return std::nullopt;
}

QString ThreadTimelineBuilder::title(const APIThreadNode& node, const std::vector<APIThreadTimelineEvent>& timeline)
{
    return titleWith(node, firstEventTitles(timeline));
}

std::vector<ThreadTimelineBuilder::Source> ThreadTimelineBuilder::sources(
    const std::vector<APIThreadNode>& nodes, const std::vector<APIThreadTimelineEvent>& timeline)
{
    const EventTitles titles = firstEventTitles(timeline);
    std::vector<Source> found;
    QSet<QString> seen;
    for (const APIThreadNode& node : nodes) {
        std::optional<QString> sourceId = sourceIdOf(node.metadata);
        // Two nodes of type email with thread id T1 both give email:T1, and the second is skipped.
        // A node without a source id is told apart by its own id.
        QString id = node.type + u':' + sourceId.value_or(node.id);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        found.push_back(Source{std::move(id), node.type, std::move(sourceId), node, titleWith(node, titles)});
    }
    return found;
}

} // namespace keldra
