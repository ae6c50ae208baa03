#include "search/MacBrowseCatalogLoader.h"

#include "api/models/AssetKindDefinition.h"
#include "api/models/PacketRowSummary.h"
#include "api/models/WorkSummary.h"
#include "core/ServerDate.h"
#include "core/TextBlock.h"
#include "search/MacBrowse.h"
#include "storage/LenientBoolColumn.h"
#include "storage/StatementHandle.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QStringBuilder>
#include <QThreadPool>

#include <sqlite3.h>

#include <algorithm>
#include <array>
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

// One statement's rows, read by column name: each name is looked up once per statement, and its
// index kept, since a column reads whichever row the statement is on. Values are read through
// SQLite's own calls, one call per value.
class Rows {
public:
    Rows(SQLite::Database& db, const char* sql, Timestamp loadTime)
        : statement_(db, sql), handle_(statementHandle(statement_)), loadTime_(loadTime)
    {
    }

    bool next() { return statement_.executeStep(); }

    int column(const char* name) const { return statement_.getColumnIndex(name); }
    // As the lenient reader finds it: the last column of the name, none when the selection lacks it.
    std::optional<int> flagColumn(const char* name) const
    {
        std::optional<int> found;
        for (int at = 0; at < statement_.getColumnCount(); ++at) {
            if (std::strcmp(statement_.getColumnName(at), name) == 0)
                found = at;
        }
        return found;
    }

    // The text's UTF-8 bytes in the statement's own buffer, valid until the next step.
    std::optional<std::string_view> utf8(int column) const
    {
        sqlite3_value* const value = sqlite3_column_value(handle_, column);
        if (sqlite3_value_type(value) == SQLITE_NULL)
            return std::nullopt;
        // No text is an empty blob.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return text ? std::string_view(text) : std::string_view();
    }
    std::optional<QString> text(int column) const
    {
        const std::optional<std::string_view> bytes = utf8(column);
        return bytes ? std::optional(QString::fromUtf8(bytes->data(), qsizetype(bytes->size()))) : std::nullopt;
    }
    QString required(int column) const { return text(column).value_or(QString()); }
    bool isNull(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }
    Timestamp date(int column) const
    {
        return parseServerDate(utf8(column).value_or(std::string_view())).value_or(loadTime_);
    }
    bool flag(std::optional<int> column) const
    {
        return column && lenient_bool_column::boolValue(sqlite3_column_value(handle_, *column));
    }

    // The item's identity, then the texts of the columns, all made in one block.
    template <std::size_t N>
    std::pair<MacBrowseItem::Identity, std::array<std::optional<QString>, N>>
    itemTexts(MacSearchResult::Kind kind, int idColumn, const std::array<int, N>& columns) const
    {
        const QLatin1String prefix = MacBrowseItem::identityPrefix(kind);
        const std::string_view id = utf8(idColumn).value_or(std::string_view());
        std::array<std::optional<std::string_view>, N> bytes;
        qsizetype units = prefix.size() + qsizetype(id.size()) + 1;
        for (std::size_t at = 0; at < N; ++at) {
            bytes[at] = utf8(columns[at]);
            if (bytes[at])
                units += qsizetype(bytes[at]->size()) + 1;
        }
        TextBlock block(units);
        std::pair<MacBrowseItem::Identity, std::array<std::optional<QString>, N>> made{{kind, block.add(id, prefix)},
                                                                                       {}};
        for (std::size_t at = 0; at < N; ++at) {
            if (bytes[at])
                made.second[at] = block.add(*bytes[at]);
        }
        return made;
    }

private:
    SQLite::Statement statement_;
    sqlite3_stmt* handle_;
    Timestamp loadTime_;
};

// Empty counts as absent.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// The columns every item's statement selects besides its own.
struct CommonColumns {
    explicit CommonColumns(const Rows& rows)
        : favorite(rows.flagColumn("isFavorite")), workspace(rows.column("workspaceId"))
    {
    }

    std::optional<int> favorite;
    int workspace;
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

void readCommon(const Rows& rows, const CommonColumns& columns, std::optional<QString> workspaceId,
                MacBrowseItem& item)
{
    item.isFavorite = rows.flag(columns.favorite);
    item.workspaceId = std::move(workspaceId);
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
    const int id = rows.column("id");
    const int name = rows.column("name");
    while (rows.next())
        workspaces.try_emplace(rows.required(id), rows.required(name));
    return workspaces;
}

void loadThreads(SQLite::Database& db, std::vector<MacBrowseItem>& items, Catalogued& catalogued, Timestamp now)
{
    Rows rows(db, "SELECT id, subject, summary, updatedAt, isFavorite, workspaceId FROM thread WHERE deletedAt IS NULL",
              now);
    const CommonColumns common(rows);
    const int id = rows.column("id");
    const int updatedAt = rows.column("updatedAt");
    const std::array columns{rows.column("subject"), rows.column("summary"), common.workspace};
    while (rows.next()) {
        auto [identity, texts] = rows.itemTexts(MacSearchResult::Kind::thread, id, columns);
        auto& [subject, summary, workspaceId] = texts;
        const QString subtitle = summary.value_or(QString());
        QString title = nonEmpty(std::move(subject)).value_or(QStringLiteral("Untitled Thread"));
        MacBrowseItem& item =
            items.emplace_back(std::move(identity), std::move(title), subtitle, subtitle, rows.date(updatedAt));
        readCommon(rows, common, std::move(workspaceId), item);
        catalogued.add(item);
    }
}

// The documents come last in the catalogue: they are read on their own.
struct Documents {
    std::vector<MacBrowseItem> items;
    Catalogued catalogued;
};

// A document type as stored, and its kind's label when the type is listed.
struct DocumentKind {
    QString assetType;
    std::optional<QString> label;
};

// The types by their stored bytes: a few recur over all the rows, and each is made and looked up once.
class DocumentKinds {
public:
    const DocumentKind& of(std::string_view assetType)
    {
        const auto known = kinds_.find(assetType);
        if (known != kinds_.end())
            return known->second;
        DocumentKind kind{QString::fromUtf8(assetType.data(), qsizetype(assetType.size())), std::nullopt};
        if (richTextKinds().contains(kind.assetType.toLower()))
            kind.label = mac_browse::kindLabel(kind.assetType);
        return kinds_.try_emplace(std::string(assetType), std::move(kind)).first->second;
    }

private:
    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };

    std::unordered_map<std::string, DocumentKind, BytesHash, std::equal_to<>> kinds_;
};

Documents loadDocuments(SQLite::Database& db, const ThreadTitles& threadTitles, Timestamp now)
{
    Documents documents;
    std::vector<MacBrowseItem>& items = documents.items;
    Rows rows(db,
              "SELECT id, assetType, title, summary, updatedAt, isFavorite, workspaceId, conversationId, taskId, "
              "actionId, threadId, draftState,\n       packetSummary\nFROM asset WHERE deletedAt IS NULL",
              now);
    const CommonColumns common(rows);
    const int id = rows.column("id");
    const int assetTypeColumn = rows.column("assetType");
    const int updatedAt = rows.column("updatedAt");
    const int packetSummary = rows.column("packetSummary");
    const std::array columns{rows.column("title"),  rows.column("summary"),        rows.column("threadId"),
                             rows.column("taskId"), rows.column("actionId"),       rows.column("conversationId"),
                             common.workspace,      rows.column("draftState")};
    DocumentKinds kinds;
    while (rows.next()) {
        const DocumentKind& kind = kinds.of(rows.utf8(assetTypeColumn).value_or(std::string_view()));
        if (!kind.label)
            continue;
        const QString& label = *kind.label;
        auto [identity, texts] = rows.itemTexts(MacSearchResult::Kind::document, id, columns);
        auto& [title, summary, threadId, taskId, actionId, conversationId, workspaceId, draftState] = texts;
        MacBrowseLineage lineage{std::move(threadId), std::nullopt, std::move(taskId), std::move(actionId),
                                 std::move(conversationId)};
        if (lineage.threadId) {
            if (const QString* subject = threadTitles.value(*lineage.threadId))
                lineage.threadSubject = *subject;
        }
        const QString summaryText = summary.value_or(QString());
        // The untitled title is made only for a document without one.
        QString shownTitle =
            title && !title->isEmpty() ? *std::move(title) : QStringLiteral("Untitled ") + label.toLower();
        MacBrowseItem& item = items.emplace_back(
            std::move(identity), std::move(shownTitle), label,
            spaced({summaryText, label, kind.assetType,
                    lineage.threadSubject ? QStringView(*lineage.threadSubject) : QStringView()}),
            rows.date(updatedAt));
        readCommon(rows, common, std::move(workspaceId), item);
        item.draftState = std::move(draftState);
        item.documentType = kind.assetType;
        if (!lineage.isEmpty())
            item.lineage = std::move(lineage);
        const std::optional<PacketRowSummary> packet = PacketRowSummary::decode(rows.text(packetSummary));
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

// The output of the item of the identity, by its item id.
const MacBrowseItem* linked(const OutputMap& outputs, const MacBrowseItem::Identity& identity)
{
    return outputs.value(QStringView(identity.id).sliced(MacBrowseItem::identityPrefix(identity.kind).size()));
}

MacBrowseOutput outputOf(const MacBrowseItem& document)
{
    return {document.documentType.value_or(QString()), document.itemId(), document.title};
}

void loadTasks(SQLite::Database& db, const OutputMap& outputs, std::vector<MacBrowseItem>& items,
               Catalogued& catalogued, Timestamp now)
{
    Rows rows(db, "SELECT id, name, status, updatedAt, isFavorite, workspaceId FROM task WHERE deletedAt IS NULL", now);
    const CommonColumns common(rows);
    const int id = rows.column("id");
    const int updatedAt = rows.column("updatedAt");
    const std::array columns{rows.column("name"), rows.column("status"), common.workspace};
    while (rows.next()) {
        auto [identity, texts] = rows.itemTexts(MacSearchResult::Kind::task, id, columns);
        auto& [name, status, workspaceId] = texts;
        const MacBrowseItem* output = linked(outputs, identity);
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
            line = status.value_or(QString());
        const Timestamp updated = rows.date(updatedAt);
        MacBrowseItem& item = items.emplace_back(std::move(identity), name.value_or(QString()), line, searchText,
                                                 output ? std::max(updated, output->date) : updated);
        readCommon(rows, common, std::move(workspaceId), item);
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
    const CommonColumns common(rows);
    const int id = rows.column("id");
    const int updatedAt = rows.column("updatedAt");
    const std::array columns{rows.column("editedName"), rows.column("name"), common.workspace};
    while (rows.next()) {
        auto [identity, texts] = rows.itemTexts(MacSearchResult::Kind::chat, id, columns);
        auto& [editedName, name, workspaceId] = texts;
        const MacBrowseItem* output = linked(outputs, identity);
        const QString title = nonEmpty(std::move(editedName))
                                  .value_or(nonEmpty(std::move(name)).value_or(QStringLiteral("Untitled chat")));
        const QString subtitle = output ? QString(u"Output conversation · " % output->subtitle) : QString();
        MacBrowseItem& item =
            items.emplace_back(std::move(identity), title, subtitle, QString(), rows.date(updatedAt));
        readCommon(rows, common, std::move(workspaceId), item);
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
    const CommonColumns common(rows);
    const int id = rows.column("id");
    const int date = rows.column("date");
    const int updatedAt = rows.column("updatedAt");
    const std::array columns{rows.column("summary"), rows.column("editedName"), rows.column("name"), common.workspace};
    while (rows.next()) {
        auto [identity, texts] = rows.itemTexts(MacSearchResult::Kind::memory, id, columns);
        auto& [summary, editedName, name, workspaceId] = texts;
        const QString subtitle = summary.value_or(QString());
        const QString title = nonEmpty(std::move(editedName))
                                  .value_or(nonEmpty(std::move(name)).value_or(QStringLiteral("Untitled meeting")));
        MacBrowseItem& item = items.emplace_back(std::move(identity), title, subtitle, subtitle,
                                                 rows.date(rows.isNull(date) ? updatedAt : date));
        readCommon(rows, common, std::move(workspaceId), item);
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
    const CommonColumns common(rows);
    const int id = rows.column("id");
    const int workSummary = rows.column("workSummary");
    const int updatedAt = rows.column("updatedAt");
    const std::array columns{rows.column("title"), rows.column("taskName"), rows.column("taskId"),
                             rows.column("draftState"), common.workspace};
    while (rows.next()) {
        const std::optional<std::string_view> summary = rows.utf8(workSummary);
        if (!summary || !WorkSummary::engagedAtOfColumn(*summary))
            continue;
        auto [identity, texts] = rows.itemTexts(MacSearchResult::Kind::task, id, columns);
        auto& [title, taskName, taskId, draftState, workspaceId] = texts;
        const QString name = taskName.value_or(QString());
        MacBrowseItem& item = items.emplace_back(std::move(identity), nonEmpty(std::move(title)).value_or(name),
                                                 QStringLiteral("Plan"), name, rows.date(updatedAt));
        readCommon(rows, common, std::move(workspaceId), item);
        item.draftState = std::move(draftState);
        item.planTaskId = std::move(taskId);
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
