/*
 * Builds the rows of a Thread's timeline from its nodes, events, work and user updates. build
 * first drops the transcript nodes that are really user update notes and sorts the rest into
 * entries. groupRows then gathers entries under the events that quote them, and an event with
 * several entries becomes pieces of one sheet. Work updates, snapshots and user updates are merged
 * into those rows by date. Finally the Timeline maps entry ids to row ids, so that an entry
 * without a row of its own can still be found. Titles, source lists and link targets are derived
 * separately from the same metadata.
 */
#include "threads/ThreadTimelineBuilder.h"

#include "core/Fnv1a64.h"
#include "core/ServerDate.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace keldra {

namespace {

using TimelineRow = ThreadTimelineBuilder::Row;
using TimelineEntry = ThreadTimelineBuilder::Entry;
using TimelinePiece = ThreadTimelineBuilder::Piece;

// Falls back to the second text both when the first is absent and when it does not parse.
std::optional<Timestamp> firstParsed(const std::optional<QString>& first, const std::optional<QString>& second)
{
    if (first)
        if (std::optional<Timestamp> parsed = parseServerDate(*first))
            return parsed;
    if (second)
        return parseServerDate(*second);
    return std::nullopt;
}

// Generic metadata has no date here, so its entries sort behind all dated ones.
std::optional<Timestamp> entryDate(const APIThreadNodeMetadata& metadata)
{
    if (const APIEmailMetadata* email = metadata.email())
        return firstParsed(email->internalDate, email->date);
    if (const APIFileMetadata* transcript = metadata.transcript())
        return firstParsed(transcript->creation_date, transcript->last_modified_date);
    return std::nullopt;
}

std::optional<QString> transcriptId(const APIThreadNodeMetadata& metadata)
{
    const APIFileMetadata* transcript = metadata.transcript();
    return transcript ? transcript->baseName() : std::nullopt;
}

// parseSender needs this because QChar::isSpace also accepts line breaks, which it must leave in
// place when trimming.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

// Trims the characters `trimmed` accepts from both ends.
template <class Trimmed>
QString trimmedWhere(const QString& text, Trimmed trimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmed(text[begin]))
        ++begin;
    while (end > begin && trimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// A strict ordering, as std::stable_sort requires: two undated values are equal, a dated one
// precedes an undated one, and an undated one precedes nothing.
bool earlierDate(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b)
{
    return a && (!b || *a < *b);
}

// Earlier first; an undated item sorts after every date, ties keep their order. The rows are widened
// in place from the back, so rows before the first item stay where they are.
template <class Item, class DateOf>
std::vector<TimelineRow> mergeDated(const std::vector<Item>& items, std::vector<TimelineRow> rows, DateOf dateOf)
{
    if (items.empty())
        return rows;
    // Pointers are sorted instead of the items, which spares copies; they stay valid because items
    // is not changed here.
    std::vector<const Item*> sorted;
    sorted.reserve(items.size());
    for (const Item& item : items)
        sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Item* a, const Item* b) { return earlierDate(dateOf(*a), dateOf(*b)); });

    // How many rows precede each sorted item.
    std::vector<std::size_t> rowsBefore(sorted.size(), rows.size());
    // Each item goes before the first dated row later than it, and undated rows are passed over.
    // With rows dated 1, none, 3, 5 and items dated 3 and 4, both items get the count 3: the tie
    // at 3 leaves the row first. Items that no row follows keep the initial value, the end.
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows.size() && next < sorted.size(); ++r)
        if (const std::optional<Timestamp> rowDate = rows[r].date())
            for (; next < sorted.size() && earlierDate(dateOf(*sorted[next]), rowDate); ++next)
                rowsBefore[next] = r;

    std::size_t rowCount = rows.size();
    std::size_t itemCount = sorted.size();
    rows.resize(rowCount + itemCount);
    // Filling from the back never overwrites a row still to be moved, since the write position
    // stays above the last unmoved row while items remain. In the example above, 5 moves to slot
    // 5, the items take slots 4 and 3, and the loop ends with the first three rows untouched.
    for (std::size_t write = rows.size(); itemCount > 0;) {
        --write;
        if (rowsBefore[itemCount - 1] == rowCount)
            rows[write] = TimelineRow{*sorted[--itemCount]};
        else
            rows[write] = std::move(rows[--rowCount]);
    }
    return rows;
}

// Each entry a row shows or stands for, to the row's id; a later row replaces an earlier one.
template <class Map>
Map rowIdsOf(const std::vector<TimelineRow>& rows, Map ids)
{
    // The map passed in may already hold aliases; ids found in the rows overwrite them. Work and
    // update rows add nothing, as they stand for no entry.
    for (const TimelineRow& row : rows) {
        if (const TimelineEntry* entry = row.entry())
            ids[entry->id] = entry->id;
        else if (const TimelinePiece* piece = row.piece())
            for (const QString& covered : piece->coveredEntryIds)
                ids[covered] = piece->entry.id;
    }
    return ids;
}

QSet<QString> noteIdsOf(const std::vector<APIThreadUserUpdate>& userUpdates)
{
    QSet<QString> noteIds;
    noteIds.reserve(qsizetype(userUpdates.size()));
    for (const APIThreadUserUpdate& update : userUpdates)
        noteIds.insert(update.noteId);
    return noteIds;
}

bool isUserUpdateNote(const APIThreadNode& node, const QSet<QString>& noteIds)
{
    // Returns before the transcript id is worked out when there are no notes to compare with.
    if (noteIds.isEmpty())
        return false;
    const std::optional<QString> id = transcriptId(node.metadata);
    return id && noteIds.contains(*id);
}

std::vector<APIThreadTimelineEvent> eventsWithoutNotes(const std::vector<APIThreadTimelineEvent>& timeline,
                                                       const QSet<QString>& noteIds)
{
    std::vector<APIThreadTimelineEvent> kept;
    kept.reserve(timeline.size());
    // Transcript events carry the id form eventKey makes, "t:" followed by the transcript id, so
    // mid(2) leaves the part to compare with the note ids.
    const QString transcriptPrefix = QStringLiteral("t:");
    for (const APIThreadTimelineEvent& event : timeline)
        if (!event.eventId.startsWith(transcriptPrefix) || !noteIds.contains(event.eventId.mid(2)))
            kept.push_back(event);
    return kept;
}

// Depends only on the sheet and the number of the tear, so the same tear gets the same seed on
// each build as long as the sheet key stays the same.
std::optional<std::uint64_t> tearSeed(const TimelinePiece& piece, int index)
{
    return fnv1a64((piece.sheetKey + u'#' + QString::number(index)).toUtf8());
}

} // namespace

std::optional<std::uint64_t> ThreadTimelineBuilder::Piece::topTearSeed() const
{
    if (role != Role::middle && role != Role::bottom)
        return std::nullopt;
    // The tear above piece 1 has number 0, the same as the tear below piece 0. Both sides
    // therefore hash the same text, and the two edges get the same seed.
    return tearSeed(*this, index - 1);
}

std::optional<std::uint64_t> ThreadTimelineBuilder::Piece::bottomTearSeed() const
{
    if (role != Role::top && role != Role::middle)
        return std::nullopt;
    return tearSeed(*this, index);
}

QString ThreadTimelineBuilder::Row::id() const
{
    // Entries and pieces use the bare entry id, which is what rowIdsOf maps to. The other kinds
    // get a prefix, so that equal ids of different kinds do not collide.
    switch (kind()) {
    case Kind::entry:
        return entry()->id;
    case Kind::piece:
        return piece()->entry.id;
    case Kind::update:
        return QStringLiteral("update:") + update()->id;
    case Kind::work:
        return QStringLiteral("work:") + work()->id;
    case Kind::userUpdate:
        return QStringLiteral("user-update:") + userUpdate()->noteId;
    }
    return {};
}

std::optional<Timestamp> ThreadTimelineBuilder::Row::date() const
{
    switch (kind()) {
    case Kind::entry:
        return entry()->date;
    case Kind::piece:
        // The date of the whole sheet goes before the entry's own, so pieces of one sheet sort
        // together.
        return piece()->date ? piece()->date : piece()->entry.date;
    case Kind::update:
        return update()->occurredAt;
    case Kind::work:
        return work()->createdAt;
    case Kind::userUpdate:
        return userUpdate()->occurredAt;
    }
    return std::nullopt;
}

// The map is built from this->rows because the parameter of the same name has been moved from by
// then. Members are initialised in declaration order, so rows must stay declared before
// rowIdByEntryId.
ThreadTimelineBuilder::Timeline::Timeline(std::vector<TimelineEntry> entries, std::optional<QString> originEntryId,
                                          std::vector<TimelineRow> rows, std::map<QString, QString> aliases)
    : entries(std::move(entries)), originEntryId(std::move(originEntryId)), rows(std::move(rows)),
      rowIdByEntryId(rowIdsOf(this->rows, std::move(aliases)))
{
}

ThreadTimelineBuilder::Timeline ThreadTimelineBuilder::build(const std::vector<APIThreadNode>& nodes,
    const std::vector<APIThreadTimelineEvent>& timeline, const std::vector<APIThreadWorkUpdate>& workUpdates,
    const std::vector<APIThreadWork::Snapshot>& workSnapshots, const std::vector<APIThreadUserUpdate>& userUpdates)
{
    // Collected first because both the nodes and the events are filtered by it; a note shows as a
    // user update row instead of a second time as a transcript.
    const QSet<QString> noteIds = noteIdsOf(userUpdates);

    // Sorting the dates with the nodes they belong to, and making each entry once in its place,
    // spares moving whole entries around.
    struct DatedNode {
        std::optional<Timestamp> date;
        const APIThreadNode* node;
    };
    std::vector<DatedNode> dated;
    dated.reserve(nodes.size());
    for (const APIThreadNode& node : nodes)
        if (!isUserUpdateNote(node, noteIds))
            dated.push_back(DatedNode{entryDate(node.metadata), &node});
    // Stable, so nodes with equal dates and the undated nodes at the end keep the order they came
    // in.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const DatedNode& a, const DatedNode& b) { return earlierDate(a.date, b.date); });

    std::vector<TimelineEntry> entries;
    entries.reserve(dated.size());
    for (const auto& [date, node] : dated)
        entries.push_back(TimelineEntry{node->id, node->text, date, node->metadata, std::nullopt});

    // Stays empty without entries. When no entry is dated, this is the first remaining node in the
    // order given.
    std::optional<QString> origin;
    if (!entries.empty())
        origin = entries.front().id; // dated ones come first, so this is the earliest dated entry

    // The timeline is copied and filtered only when there are notes to take out. The filtered copy
    // may end with this statement, as the grouped rows own their entries.
    Grouped grouped = noteIds.isEmpty() ? groupRows(entries, timeline)
                                        : groupRows(entries, eventsWithoutNotes(timeline, noteIds));
    // The merge order settles ties: in rows ordered by date, an item lands after the rows of the
    // same date. At one moment the order is thus entries, work updates, snapshots, user updates.
    std::vector<TimelineRow> rows = mergeWorkUpdates(workUpdates, std::move(grouped.rows));
    rows = mergeWorkSnapshots(workSnapshots, std::move(rows));
    rows = mergeUserUpdates(userUpdates, std::move(rows));
    return Timeline(std::move(entries), std::move(origin), std::move(rows), std::move(grouped.aliases));
}

ThreadTimelineBuilder::Remaining ThreadTimelineBuilder::removingUserUpdateNotes(
    const std::vector<APIThreadNode>& nodes, const std::vector<APIThreadTimelineEvent>& timeline,
    const std::vector<APIThreadUserUpdate>& userUpdates)
{
    // Without user updates nothing can be a note, so both lists are passed on as they are.
    if (userUpdates.empty())
        return {nodes, timeline};
    const QSet<QString> noteIds = noteIdsOf(userUpdates);
    Remaining remaining;
    for (const APIThreadNode& node : nodes)
        if (!isUserUpdateNote(node, noteIds))
            remaining.nodes.push_back(node);
    remaining.timeline = eventsWithoutNotes(timeline, noteIds);
    return remaining;
}

std::vector<TimelineRow> ThreadTimelineBuilder::mergeWorkUpdates(const std::vector<APIThreadWorkUpdate>& updates,
                                                         std::vector<TimelineRow> rows)
{
    return mergeDated(updates, std::move(rows), [](const APIThreadWorkUpdate& u) { return u.occurredAt; });
}

std::vector<TimelineRow> ThreadTimelineBuilder::mergeWorkSnapshots(const std::vector<APIThreadWork::Snapshot>& snapshots,
                                                           std::vector<TimelineRow> rows)
{
    return mergeDated(snapshots, std::move(rows), [](const APIThreadWork::Snapshot& s) { return s.createdAt; });
}

std::vector<TimelineRow> ThreadTimelineBuilder::mergeUserUpdates(const std::vector<APIThreadUserUpdate>& updates,
                                                         std::vector<TimelineRow> rows)
{
    return mergeDated(updates, std::move(rows), [](const APIThreadUserUpdate& u) { return u.occurredAt; });
}

ThreadTimelineBuilder::Grouped ThreadTimelineBuilder::groupRows(const std::vector<TimelineEntry>& entries,
                                                                const std::vector<APIThreadTimelineEvent>& timeline)
{
    Grouped grouped;
    // Without events there is nothing to group by, so each entry becomes a row in the order given.
    if (timeline.empty()) {
        grouped.rows.reserve(entries.size());
        for (const TimelineEntry& entry : entries)
            grouped.rows.push_back(TimelineRow{entry});
        return grouped;
    }

    // Holds pointers into entries, which must stay unchanged while the groups are built. Of two
    // entries with the same id, the first is used.
    std::unordered_map<QString, const TimelineEntry*> index;
    for (const TimelineEntry& entry : entries)
        index.try_emplace(entry.id, &entry);

    struct Group {
        const APIThreadTimelineEvent* event;
        std::vector<const TimelineEntry*> entries;
    };
    std::vector<Group> groups;
    QSet<QString> claimed;
    std::unordered_map<QString, QString> firstEntryByEventId;
    for (const APIThreadTimelineEvent& event : timeline) {
        Group group{&event, {}};
        // Limits an entry to one place per event, even when several excerpts quote it. Another
        // event may still show the same entry, as claimed is not consulted here.
        QSet<QString> inGroup;
        for (const APIThreadTimelineEvent::Excerpt& excerpt : event.excerpts) {
            const auto found = index.find(excerpt.unitId);
            if (found != index.end() && !inGroup.contains(excerpt.unitId)) {
                inGroup.insert(excerpt.unitId);
                group.entries.push_back(found->second);
            }
        }
        // An event whose excerpts name no known entry gets no row, and no key to attach other
        // entries to.
        if (group.entries.empty())
            continue;
        claimed.unite(inGroup);
        // The first event with a given id wins, and its first quoted entry stands for the group
        // until the rows exist.
        firstEntryByEventId.try_emplace(event.eventId, group.entries.front()->id);
        groups.push_back(std::move(group));
    }

    std::vector<const TimelineEntry*> loose;
    std::vector<std::pair<QString, QString>> pendingAliases; // entry id, its group's first entry id
    for (const TimelineEntry& entry : entries) {
        if (claimed.contains(entry.id))
            continue;
        // An entry no excerpt quotes may still belong to an event on screen, by its key. It then
        // gets no row, only an alias to that event's row; all others become loose rows.
        const std::optional<QString> key = eventKey(entry.metadata);
        const auto group = key ? firstEntryByEventId.find(*key) : firstEntryByEventId.end();
        if (group != firstEntryByEventId.end())
            pendingAliases.emplace_back(entry.id, group->second);
        else
            loose.push_back(&entry);
    }

    std::size_t rowCount = loose.size();
    for (const Group& group : groups)
        rowCount += group.entries.size();
    grouped.rows.reserve(rowCount);
    for (const Group& group : groups) {
        const std::optional<Timestamp> eventDate =
            group.event->occurredAt ? parseServerDate(*group.event->occurredAt) : std::nullopt;
        std::vector<TimelineEntry> copies;
        copies.reserve(group.entries.size());
        for (const TimelineEntry* entry : group.entries) {
            // Changes are made to a copy, so the caller's entry keeps its own date and has no
            // source title.
            TimelineEntry copy = *entry;
            if (eventDate)
                copy.date = eventDate;
            copy.sourceTitle = group.event->title.isEmpty() ? std::nullopt : std::optional(group.event->title);
            copies.push_back(std::move(copy));
        }
        // A lone entry needs no sheet and becomes a plain entry row, with the event's date and
        // title already applied.
        if (copies.size() == 1) {
            grouped.rows.push_back(TimelineRow{std::move(copies.front())});
            continue;
        }
        for (TimelinePiece& piece : pieces(std::move(copies), group.event->title, eventDate))
            grouped.rows.push_back(TimelineRow{std::move(piece)});
    }
    // Loose rows follow all groups in entry order; they are not sorted in among them here.
    for (const TimelineEntry* entry : loose)
        grouped.rows.push_back(TimelineRow{*entry});

    if (pendingAliases.empty())
        return grouped;
    // Resolved only now because a group's first entry may lack text and be covered by another
    // piece. If A is blank and B has text, A maps to row B, and an entry C waiting on A gets the
    // alias B.
    const auto shown = rowIdsOf(grouped.rows, std::unordered_map<QString, QString>{});
    for (const auto& [entryId, firstEntryId] : pendingAliases)
        if (const auto row = shown.find(firstEntryId); row != shown.end())
            grouped.aliases[entryId] = row->second;
    return grouped;
}

std::vector<TimelinePiece> ThreadTimelineBuilder::pieces(std::vector<TimelineEntry> group, const QString& title,
                                                 std::optional<Timestamp> date)
{
    // Only entries with a visible character get a piece. If none has one, the first stands in, so
    // a sheet has at least one piece. The group must not be empty or change size, as these
    // pointers refer into it.
    std::vector<TimelineEntry*> withText;
    for (TimelineEntry& entry : group)
        if (entry.text && std::any_of(entry.text->begin(), entry.text->end(), [](QChar c) { return !c.isSpace(); }))
            withText.push_back(&entry);
    if (withText.empty())
        withText.push_back(&group.front());

    QSet<QString> shownIds;
    for (const TimelineEntry* entry : withText)
        shownIds.insert(entry->id);
    // Entries without a piece are remembered by id, so that they can still lead to a row.
    std::vector<QString> leftover;
    for (const TimelineEntry& entry : group)
        if (!shownIds.contains(entry.id))
            leftover.push_back(entry.id);

    // Without an event date, the first dated entry in group order gives the date for the whole
    // sheet.
    if (!date)
        for (const TimelineEntry& entry : group)
            if (entry.date) {
                date = entry.date;
                break;
            }

    // The header and the sheet key have to be taken before the loop below, which moves entries out
    // of the group, possibly including the first.
    const PieceHeader header = pieceHeader(group.front(), title);
    const QString sheetKey = group.front().id;
    const int count = int(withText.size());
    std::vector<TimelinePiece> made;
    made.reserve(withText.size());
    for (int j = 0; j < count; ++j) {
        TimelinePiece piece;
        piece.entry = std::move(*withText[j]);
        // One piece is single, two are top and bottom, and three are top, middle and bottom.
        piece.role = count == 1 ? Piece::Role::single
            : j == 0            ? Piece::Role::top
            : j == count - 1    ? Piece::Role::bottom
                                : Piece::Role::middle;
        piece.sheetKey = sheetKey;
        piece.index = j;
        piece.source = header.source;
        piece.title = header.title;
        piece.address = header.address;
        piece.subject = header.subject;
        piece.date = date;
        piece.coveredEntryIds.push_back(piece.entry.id);
        // The first piece answers for all entries without text, so each of them is covered once.
        // For a blank A beside B, B's piece covers B and A.
        if (j == 0)
            piece.coveredEntryIds.insert(piece.coveredEntryIds.end(), leftover.begin(), leftover.end());
        made.push_back(std::move(piece));
    }
    return made;
}

ThreadTimelineBuilder::PieceHeader ThreadTimelineBuilder::pieceHeader(const TimelineEntry& first, const QString& title)
{
    // For an email the title is the sender, not the event's title, and the subject is carried
    // separately. Metadata of any other kind takes the return below, with the event's title.
    if (const APIEmailMetadata* email = first.metadata.email()) {
        const Sender sender = parseSender(email->from);
        const bool hasSubject = email->subject && !email->subject->isEmpty();
        return PieceHeader{SourceKind::email, sender.name.value_or(QStringLiteral("Unknown sender")), sender.address,
                           hasSubject ? email->subject : std::nullopt};
    }
    return PieceHeader{SourceKind::transcript, title.isEmpty() ? QStringLiteral("Meeting") : title, std::nullopt,
                       std::nullopt};
}

// Splits a sender text into name and address at the last angle brackets. Without a proper pair the
// whole trimmed text is the name; a missing or blank text gives neither.
ThreadTimelineBuilder::Sender ThreadTimelineBuilder::parseSender(const std::optional<QString>& from)
{
    if (!from)
        return {};
    const QString text = from->trimmed();
    if (text.isEmpty())
        return {};
    const qsizetype open = text.lastIndexOf(u'<');
    const qsizetype close = text.lastIndexOf(u'>');
    if (open < 0 || close < 0 || close <= open)
        return Sender{text, std::nullopt};

    const auto isBlank = [](QChar c) { return c.isSpace() && !isLineBreak(c); };
    const QString address = trimmedWhere(text.mid(open + 1, close - open - 1), isBlank);
    // Quotes are stripped only from the ends of the name; those inside it stay.
    const QString name = trimmedWhere(text.left(open), [&](QChar c) { return isBlank(c) || c == u'"'; });
    // An address without a name serves as both. With empty brackets only the name is kept, and
    // when that is empty too, pieceHeader shows its "Unknown sender" text.
    if (!address.isEmpty())
        return Sender{name.isEmpty() ? address : name, address};
    return Sender{name.isEmpty() ? std::nullopt : std::optional(name), std::nullopt};
}

// Makes the id under which an event would list this node. It is compared with event ids character
// by character, so the order of the parts and their separators must not change. Generic metadata
// has no key.
std::optional<QString> ThreadTimelineBuilder::eventKey(const APIThreadNodeMetadata& metadata)
{
    if (const APIEmailMetadata* email = metadata.email()) {
        const std::optional<QString>* parts[] = {&email->threadId, &email->from, &email->internalDate, &email->date,
                                                 &email->subject};
        // Room for the leading letter, one separator per part and the texts themselves, so the key
        // is built without growing.
        qsizetype length = 1 + qsizetype(std::size(parts));
        for (const std::optional<QString>* part : parts)
            length += *part ? (*part)->size() : 0;
        QString key;
        key.reserve(length);
        key += u'e';
        for (const std::optional<QString>* part : parts) {
            // Written for absent parts too, which keeps each part in its position. With threadId
            // T1, subject Hi and nothing else, the key is "e|T1||||Hi".
            key += u'|';
            if (*part)
                key += **part;
        }
        return key;
    }
    if (metadata.transcript())
        return QStringLiteral("t:") + transcriptId(metadata).value_or(QString());
    return std::nullopt;
}

QString ThreadTimelineBuilder::title(const APIThreadNode& node, const std::vector<APIThreadTimelineEvent>& timeline)
{
    // A matching event's title goes first. Only the first event with this key is looked at; if its
    // title is blank, the metadata decides.
    if (const std::optional<QString> key = eventKey(node.metadata)) {
        const auto event = std::find_if(timeline.begin(), timeline.end(),
                                        [&](const APIThreadTimelineEvent& e) { return e.eventId == *key; });
        if (event != timeline.end() && !event->title.trimmed().isEmpty())
            return event->title.trimmed();
    }
    if (const APIEmailMetadata* email = node.metadata.email()) {
        const QString subject = email->subject.value_or(QString()).trimmed();
        return subject.isEmpty() ? QStringLiteral("Email") : subject;
    }
    if (node.metadata.transcript())
        return QStringLiteral("Meeting");
    // Neither email nor transcript is left at this point, so generic() can be dereferenced. The
    // first field present is taken in the order listed, even when its value is empty.
    const std::map<QString, QString>& fields = node.metadata.generic()->fields;
    for (const char* key : {"title", "name", "subject"})
        if (const auto field = fields.find(QString::fromLatin1(key)); field != fields.end())
            return field->second;
    return QStringLiteral("Source");
}

std::optional<ThreadTimelineBuilder::SourceTarget> ThreadTimelineBuilder::sourceTarget(const TimelineEntry& entry)
{
    // A transcript without an id falls through and, like generic metadata, ends with no target.
    if (const std::optional<QString> id = transcriptId(entry.metadata))
        return SourceTarget{SourceTarget::Transcript{*id}};
    if (const APIEmailMetadata* email = entry.metadata.email())
        if (const std::optional<QUrl> link = email->mailLink())
            return SourceTarget{SourceTarget::Email{*link}};
    return std::nullopt;
}

std::vector<ThreadTimelineBuilder::Source> ThreadTimelineBuilder::sources(
    const std::vector<APIThreadNode>& nodes, const std::vector<APIThreadTimelineEvent>& timeline)
{
    std::vector<Source> found;
    QSet<QString> seen;
    for (const APIThreadNode& node : nodes) {
        std::optional<QString> sourceId;
        // Emails are identified by their conversation, so several messages of one threadId count
        // as a single source. An empty threadId is treated as a missing one.
        if (const APIEmailMetadata* email = node.metadata.email()) {
            if (email->threadId && !email->threadId->isEmpty())
                sourceId = email->threadId;
        } else {
            sourceId = transcriptId(node.metadata);
        }
        // Two nodes of type x with source id T1 both give "x:T1", and only the first is listed,
        // with its own title. A node without a source id falls back on its node id, so it is not
        // merged with others that lack one. The type keeps equal ids of different types apart.
        const QString id = node.type + u':' + sourceId.value_or(node.id);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        found.push_back(Source{id, node.type, sourceId, node, title(node, timeline)});
    }
    return found;
}

} // namespace keldra
