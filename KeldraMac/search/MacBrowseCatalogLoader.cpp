#include "search/MacBrowseCatalogLoader.h"

#include "api/models/AssetKindDefinition.h"
#include "api/models/PacketRowSummary.h"
#include "api/models/WorkSummary.h"
#include "core/ServerDate.h"
#include "search/MacBrowse.h"
#include "storage/LenientBoolColumn.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QStringBuilder>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace keldra::mac_browse_catalog {

namespace {

// The load's maps point into the items read before rather than copy their strings. They are Qt's:
// the standard map keeps no hash of a QString key, so each lookup hashed again every key of the
// bucket it walked, reading each one's text from memory.
using OutputMap = QHash<QStringView, const MacBrowseItem*>;
using ThreadTitles = QHash<QStringView, const QString*>;

// One statement's rows, read by column name. Each name is looked up once per statement, and its
// column kept: a column reads whichever row the statement is on. The callers name columns by
// literals, so a name's address is its key.
class Rows {
public:
    Rows(SQLite::Database& db, const char* sql, Timestamp loadTime) : statement_(db, sql), loadTime_(loadTime) {}

    bool next() { return statement_.executeStep(); }

    std::optional<QString> text(const char* name)
    {
        // No text is a null value but for an empty blob: the type is asked only then.
        const SQLite::Column& value = column(name);
        const char* text = value.getText(nullptr);
        if (!text && value.isNull())
            return std::nullopt;
        return QString::fromUtf8(text ? text : "");
    }
    // The text's UTF-8 bytes in the statement's own buffer, valid until the next step.
    std::optional<std::string_view> utf8(const char* name)
    {
        const SQLite::Column& value = column(name);
        const char* text = value.getText(nullptr);
        if (!text && value.isNull())
            return std::nullopt;
        return text ? std::string_view(text, std::strlen(text)) : std::string_view();
    }
    bool isNull(const char* name) { return column(name).isNull(); }
    QString required(const char* name) { return text(name).value_or(QString()); }
    // Empty counts as absent.
    std::optional<QString> filled(const char* name)
    {
        std::optional<QString> value = text(name);
        if (value && value->isEmpty())
            return std::nullopt;
        return value;
    }
    Timestamp date(const char* name)
    {
        const char* text = column(name).getText();
        return parseServerDate(std::string_view(text, std::strlen(text))).value_or(loadTime_);
    }
    bool flag(const char* name)
    {
        const SQLite::Column* value = flagColumn(name);
        return value && lenient_bool_column::boolValue(*value);
    }

private:
    const SQLite::Column& column(const char* name)
    {
        for (const auto& [known, value] : columns_) {
            if (known == name)
                return value;
        }
        return columns_.emplace_back(name, statement_.getColumn(statement_.getColumnIndex(name))).second;
    }
    // As the lenient reader finds it: the last column of the name, none when the selection lacks it.
    const SQLite::Column* flagColumn(const char* name)
    {
        for (const auto& [known, value] : flagColumns_) {
            if (known == name)
                return value ? &*value : nullptr;
        }
        std::optional<int> found;
        for (int at = 0; at < statement_.getColumnCount(); ++at) {
            if (std::strcmp(statement_.getColumnName(at), name) == 0)
                found = at;
        }
        auto& [known, value] = flagColumns_.emplace_back(name, std::nullopt);
        if (found)
            value = statement_.getColumn(*found);
        return value ? &*value : nullptr;
    }

    SQLite::Statement statement_;
    Timestamp loadTime_;
    std::vector<std::pair<const char*, SQLite::Column>> columns_;
    std::vector<std::pair<const char*, std::optional<SQLite::Column>>> flagColumns_;
};

// The words that are not empty, a space between each, made in one allocation.
QString spaced(std::initializer_list<QStringView> words)
{
    qsizetype length = 0;
    for (const QStringView word : words)
        length += word.size() + 1;
    QString joined;
    joined.reserve(length);
    for (const QStringView word : words) {
        if (word.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += QLatin1Char(' ');
        joined += word;
    }
    return joined.isEmpty() ? QString() : joined;
}

void readCommon(Rows& rows, MacBrowseItem& item)
{
    item.isFavorite = rows.flag("isFavorite");
    item.workspaceId = rows.text("workspaceId");
}

// What the load works out of each item as soon as its row is read, while its texts, date and id
// are still in the cache (working them out of the whole catalogue afterwards read every one back
// from memory): its part of the search index and its list order key.
struct Catalogued {
    MacBrowseSearchIndex index;
    mac_browse::ListOrderKeys order;

    // Every item read has a known type: documents of other types are skipped.
    void add(const MacBrowseItem& item)
    {
        index.add(item, true);
        order.add(item);
    }
    // The items of another load that follow those added.
    void append(const Catalogued& other)
    {
        index.append(other.index);
        order.append(other.order);
    }
};

std::map<QString, QString> loadWorkspaces(SQLite::Database& db, Timestamp now)
{
    std::map<QString, QString> workspaces;
    Rows rows(db, "SELECT id, name FROM workspace WHERE deletedAt IS NULL", now);
    while (rows.next())
        workspaces.try_emplace(rows.required("id"), rows.required("name"));
    return workspaces;
}

void loadThreads(SQLite::Database& db, std::vector<MacBrowseItem>& items, Catalogued& catalogued, Timestamp now)
{
    Rows rows(db, "SELECT id, subject, summary, updatedAt, isFavorite, workspaceId FROM thread WHERE deletedAt IS NULL",
              now);
    while (rows.next()) {
        const QString summary = rows.required("summary");
        MacBrowseItem& item =
            items.emplace_back(MacSearchKind::thread, rows.required("id"),
                               rows.filled("subject").value_or(QStringLiteral("Untitled Thread")), summary, summary,
                               rows.date("updatedAt"));
        readCommon(rows, item);
        catalogued.add(item);
    }
}

// The documents come last in the catalogue: they are read on their own.
struct Documents {
    std::vector<MacBrowseItem> items;
    Catalogued catalogued;
};

Documents loadDocuments(SQLite::Database& db, const ThreadTitles& threadTitles, Timestamp now)
{
    Documents documents;
    std::vector<MacBrowseItem>& items = documents.items;
    Rows rows(db,
              "SELECT id, assetType, title, summary, updatedAt, isFavorite, workspaceId, conversationId, taskId, "
              "actionId, threadId, draftState,\n       packetSummary\nFROM asset WHERE deletedAt IS NULL",
              now);
    // A few types recur over all the rows: each is looked up once, none for a type not listed.
    std::unordered_map<QString, std::optional<QString>> labels;
    while (rows.next()) {
        const QString assetType = rows.required("assetType");
        const auto [known, added] = labels.try_emplace(assetType);
        if (added && richTextKinds().contains(assetType.toLower()))
            known->second = mac_browse::kindLabel(assetType);
        if (!known->second)
            continue;
        const QString& label = *known->second;
        MacBrowseLineage lineage{rows.text("threadId"), std::nullopt, rows.text("taskId"), rows.text("actionId"),
                                 rows.text("conversationId")};
        if (lineage.threadId) {
            if (const QString* subject = threadTitles.value(*lineage.threadId))
                lineage.threadSubject = *subject;
        }
        const QString summary = rows.required("summary");
        MacBrowseItem& item = items.emplace_back(
            MacSearchKind::document, rows.required("id"),
            rows.filled("title").value_or(QStringLiteral("Untitled ") + label.toLower()), label,
            spaced({summary, label, assetType, lineage.threadSubject ? QStringView(*lineage.threadSubject) : QStringView()}),
            rows.date("updatedAt"));
        readCommon(rows, item);
        item.draftState = rows.text("draftState");
        item.documentType = assetType;
        if (!lineage.isEmpty())
            item.lineage = std::move(lineage);
        const std::optional<PacketRowSummary> packet = PacketRowSummary::decode(rows.text("packetSummary"));
        item.isPacketArchived = packet && packet->state == PacketState::archived;
        documents.catalogued.add(item);
    }
    return documents;
}

// For each key, the newest document (the first read among equals).
OutputMap outputsBy(const std::vector<MacBrowseItem>& documents,
                    const std::optional<QString> MacBrowseLineage::*field)
{
    OutputMap outputs;
    outputs.reserve(qsizetype(documents.size()));
    for (const MacBrowseItem& document : documents) {
        if (!document.lineage || !(*document.lineage.*field))
            continue;
        const MacBrowseItem*& entry = outputs[*(*document.lineage.*field)];
        if (!entry || document.date > entry->date)
            entry = &document;
    }
    return outputs;
}

const MacBrowseItem* linked(const OutputMap& outputs, const QString& id)
{
    return outputs.value(id);
}

MacBrowseOutput outputOf(const MacBrowseItem& document)
{
    return {document.documentType.value_or(QString()), document.itemId(), document.title};
}

void loadTasks(SQLite::Database& db, const OutputMap& outputs, std::vector<MacBrowseItem>& items,
               Catalogued& catalogued, Timestamp now)
{
    Rows rows(db, "SELECT id, name, status, updatedAt, isFavorite, workspaceId FROM task WHERE deletedAt IS NULL", now);
    while (rows.next()) {
        const QString id = rows.required("id");
        const MacBrowseItem* output = linked(outputs, id);
        QString line;
        QString searchText;
        if (output) {
            // "<thread subject> · <kind>: <title>" over "<title> <thread subject>"; the subject
            // only for a document from a thread. A document's subtitle is its kind's label.
            const std::optional<QString>& threadSubject = output->lineage->threadSubject;
            line = threadSubject ? QString(*threadSubject % u" · " % output->subtitle % u": " % output->title)
                                 : QString(output->subtitle % u": " % output->title);
            searchText = threadSubject ? QString(output->title % u' ' % *threadSubject) : output->title;
        }
        if (line.isEmpty())
            line = rows.required("status");
        const Timestamp updated = rows.date("updatedAt");
        MacBrowseItem& item = items.emplace_back(MacSearchKind::task, id, rows.required("name"), line, searchText,
                                                 output ? std::max(updated, output->date) : updated);
        readCommon(rows, item);
        if (output)
            item.output = outputOf(*output);
        catalogued.add(item);
    }
}

void loadChats(SQLite::Database& db, const OutputMap& outputs, std::vector<MacBrowseItem>& items,
               Catalogued& catalogued, Timestamp now)
{
    Rows rows(db,
              "SELECT id, name, editedName, updatedAt, isFavorite, workspaceId FROM conversation WHERE deletedAt IS NULL",
              now);
    while (rows.next()) {
        const QString id = rows.required("id");
        const MacBrowseItem* output = linked(outputs, id);
        const QString title =
            rows.filled("editedName").value_or(rows.filled("name").value_or(QStringLiteral("Untitled chat")));
        const QString subtitle = output ? QString(u"Output conversation · " % output->subtitle) : QString();
        MacBrowseItem& item = items.emplace_back(MacSearchKind::chat, id, title, subtitle, QString(),
                                                 rows.date("updatedAt"));
        readCommon(rows, item);
        if (output)
            item.outputChat = outputOf(*output);
        catalogued.add(item);
    }
}

void loadMemories(SQLite::Database& db, std::vector<MacBrowseItem>& items, Catalogued& catalogued, Timestamp now)
{
    Rows rows(db,
              "SELECT id, name, editedName, summary, date, updatedAt, isFavorite, workspaceId FROM transcript\n"
              "WHERE deletedAt IS NULL AND (isDeleted IS NULL OR isDeleted IN (0, 'f', 'false'))",
              now);
    while (rows.next()) {
        const QString summary = rows.required("summary");
        const QString title =
            rows.filled("editedName").value_or(rows.filled("name").value_or(QStringLiteral("Untitled meeting")));
        const Timestamp date = rows.isNull("date") ? rows.date("updatedAt") : rows.date("date");
        MacBrowseItem& item =
            items.emplace_back(MacSearchKind::memory, rows.required("id"), title, summary, summary, date);
        readCommon(rows, item);
        catalogued.add(item);
    }
}

void loadPlans(SQLite::Database& db, std::vector<MacBrowseItem>& items, Catalogued& catalogued, Timestamp now)
{
    Rows rows(db,
              "SELECT asset.id, asset.title, asset.updatedAt, asset.isFavorite, asset.workspaceId, asset.taskId, "
              "asset.draftState,\n       asset.workSummary, task.name AS taskName\n"
              "FROM asset LEFT JOIN task ON task.id = asset.taskId AND task.deletedAt IS NULL\n"
              "WHERE asset.assetType = 'taskplan' AND asset.deletedAt IS NULL AND asset.taskId IS NOT NULL",
              now);
    while (rows.next()) {
        const std::optional<std::string_view> summary = rows.utf8("workSummary");
        if (!summary || !WorkSummary::engagedAtOfColumn(*summary))
            continue;
        const QString taskName = rows.required("taskName");
        MacBrowseItem& item =
            items.emplace_back(MacSearchKind::task, rows.required("id"), rows.filled("title").value_or(taskName),
                               QStringLiteral("Plan"), taskName, rows.date("updatedAt"));
        readCommon(rows, item);
        item.draftState = rows.text("draftState");
        item.planTaskId = rows.text("taskId");
        catalogued.add(item);
    }
}

} // namespace

MacBrowseCatalog load(SQLite::Database& db, const Clock& clock, std::size_t expectedItems)
{
    const Timestamp now = clock.now();
    MacBrowseCatalog catalog;
    catalog.workspaces = loadWorkspaces(db, now);
    // Items are read into the catalogue in its order, except the documents, which the tasks and
    // chats read before them link to: they alone are moved, what was worked out of them after
    // the others'.
    std::vector<MacBrowseItem>& items = catalog.items;
    items.reserve(expectedItems);
    Catalogued catalogued;
    catalogued.order.reserve(expectedItems);
    loadThreads(db, items, catalogued, now);
    // The first of an id; the items stay where they are while the documents are read.
    ThreadTitles threadTitles;
    threadTitles.reserve(qsizetype(items.size()));
    for (const MacBrowseItem& thread : items) {
        const QString*& title = threadTitles[thread.itemId()];
        if (!title)
            title = &thread.title;
    }
    Documents documents = loadDocuments(db, threadTitles, now);
    loadMemories(db, items, catalogued, now);
    loadChats(db, outputsBy(documents.items, &MacBrowseLineage::conversationId), items, catalogued, now);
    loadTasks(db, outputsBy(documents.items, &MacBrowseLineage::taskId), items, catalogued, now);
    loadPlans(db, items, catalogued, now);
    items.reserve(items.size() + documents.items.size());
    items.insert(items.end(), std::make_move_iterator(documents.items.begin()),
                 std::make_move_iterator(documents.items.end()));
    catalogued.append(documents.catalogued);
    catalog.listOrder = std::move(catalogued.order).order(catalog.items);
    catalog.index = std::move(catalogued.index);
    return catalog;
}

void release(std::shared_ptr<const MacBrowseCatalog> catalog)
{
    if (catalog)
        QThreadPool::globalInstance()->start([catalog = std::move(catalog)]() mutable { catalog.reset(); });
}

} // namespace keldra::mac_browse_catalog
