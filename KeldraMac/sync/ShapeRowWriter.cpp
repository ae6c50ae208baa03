/*
 * Writes batches of shape operations into local SQLite tables and keeps, per shape, the log
 * position reached. applyShapeBatch reads the table's columns once into a BatchContext, which the
 * writers share for its cached statements and its notes; each operation passes a guard that may
 * take columns out, then becomes an upsert, an update or a delete. What cannot be stored is
 * counted in the notes, which the caller gets back and can print, while a refused row throws. The
 * position is written after the rows and no transaction is opened here, so the caller must hold
 * one around the call. The remaining functions read or clear a position, count rows, purge rows
 * and run one-time cleanups.
 */
#include "sync/ShapeRowWriter.h"

#include "core/Console.h"
#include "core/Graphemes.h"
#include "api/models/StoredMediaFile.h"
#include "core/JsonCoder.h"
#include "sync/ShapeSyncError.h"

#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <map>
#include <memory>

namespace keldra::shape_rows {

namespace {

// Below SQLite's smallest default limit on bound variables (999).
constexpr std::size_t purgeChunk = 500;

// How a column's declared type lets a text value be stored: text columns keep every text as it came.
enum class ColumnKind { text, integer, real, boolean };

// The first match wins, tested without regard to case: BIGINT is integer, VARCHAR(20) is text, and
// a column with no declared type is text. Whatever is left, such as DATETIME or NUMERIC, becomes
// real, which does not force a number: bindString still stores "2024-01-02" there as text, since
// it parses as neither an integer nor a decimal.
ColumnKind kindOf(const QString& declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("BOOL")))
        return ColumnKind::boolean;
    if (type.contains(QLatin1String("INT")))
        return ColumnKind::integer;
    if (type.isEmpty() || type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return ColumnKind::text;
    return ColumnKind::real;
}

// What the writers must know of a column before they build a statement, taken from the table's own
// schema.
struct ColumnInfo {
    ColumnKind kind = ColumnKind::text;
    // NOT NULL and not the key: a null from the server cannot be stored there.
    bool required = false;
    // A new row that names no value for the column takes this default.
    bool hasDefault = false;
};

using ColumnKinds = std::map<QString, ColumnInfo, std::less<>>;

ColumnKinds columnKinds(SQLite::Database& db, const QString& table)
{
    ColumnKinds kinds;
    SQLite::Statement info(db, "PRAGMA table_info(" + quotedIdentifier(table).toStdString() + ")");
    while (info.executeStep())
        kinds.emplace(QString::fromStdString(info.getColumn(1).getString()),
                      ColumnInfo{kindOf(QString::fromStdString(info.getColumn(2).getString())),
                                 info.getColumn(3).getInt() != 0 && info.getColumn(5).getInt() == 0,
                                 !info.getColumn(4).isNull()});
    return kinds;
}

// Accepts an optional sign and ASCII digits only. The digits are checked first because toLongLong
// alone would also take surrounding spaces. An empty text or a lone sign is no number, and neither
// is 9223372036854775808, one past the largest 64-bit value: bindString then passes it on as text.
std::optional<std::int64_t> decimalInteger(const QString& text)
{
    qsizetype start = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// The UTF-8 string is a temporary; bind copies it, so it need not live until the statement runs.
void bindText(SQLite::Statement& statement, int index, const QString& text)
{
    statement.bind(index, text.toStdString());
}

// Text columns are served first and untouched, so "007" or "true" stays as it came; in an integer
// column the same texts become 7 and 1. The later tests run from the strictest form to the
// loosest, and a text that fits none is bound as text.
void bindString(SQLite::Statement& statement, int index, const QString& text, ColumnKind kind)
{
    if (kind == ColumnKind::text) {
        bindText(statement, index, text);
        return;
    }
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        statement.bind(index, text == QLatin1String("true") ? 1 : 0);
        return;
    }
    // A lone t or f stands for a boolean only where the column can hold one; in a real column it
    // goes on to be stored as text.
    if ((kind == ColumnKind::integer || kind == ColumnKind::boolean)
        && (text == QLatin1String("t") || text == QLatin1String("f"))) {
        statement.bind(index, text == QLatin1String("t") ? 1 : 0);
        return;
    }
    // Integers are tried before decimals so that a long one keeps all its digits instead of being
    // rounded to a double.
    if (const auto integer = decimalInteger(text)) {
        statement.bind(index, static_cast<std::int64_t>(*integer));
        return;
    }
    if (text.contains(QLatin1Char('.'))) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok) {
            statement.bind(index, number);
            return;
        }
    }
    bindText(statement, index, text);
}

// Binds by the kind of the value; the column's kind matters only for strings. Booleans become 1 or
// 0, and an object or array is stored as its JSON text.
void bindValue(SQLite::Statement& statement, int index, const ShapeValue& value, ColumnKind kind)
{
    std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, ShapeValue::Null>) {
                statement.bind(index);
            } else if constexpr (std::is_same_v<T, QString>) {
                bindString(statement, index, payload, kind);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                statement.bind(index, static_cast<std::int64_t>(payload));
            } else if constexpr (std::is_same_v<T, double>) {
                statement.bind(index, payload);
            } else if constexpr (std::is_same_v<T, bool>) {
                statement.bind(index, payload ? 1 : 0);
            } else {
                json::Json j;
                try {
                    value.encode(j);
                    statement.bind(index, j.dump());
                } catch (const json::Json::exception&) {
                    // dump throws on a string that is not valid UTF-8. The column then gets the
                    // four-letter JSON text null, not an SQL NULL, and the rest of the row is
                    // still written.
                    statement.bind(index, std::string("null"));
                }
            }
        },
        value.value);
}

// A column missing from the table's info is treated as text, so its value is bound without
// conversion.
ColumnKind kindIn(const ColumnKinds& kinds, const QString& column)
{
    const auto found = kinds.find(column);
    return found == kinds.end() ? ColumnKind::text : found->second.kind;
}

bool requiresValue(const ColumnKinds& kinds, const QString& column)
{
    const auto found = kinds.find(column);
    return found != kinds.end() && found->second.required;
}

using Entries = std::vector<const std::pair<QString, ShapeValue>*>;

// The value's entries by column name, in code-point order.
Entries sortedEntries(const ShapeObject& value, bool withId)
{
    // The entries point into the given value, which must stay alive and unchanged while they are
    // in use.
    Entries entries;
    entries.reserve(value.size());
    for (const auto& entry : value) {
        if (withId || entry.first != QLatin1String("id"))
            entries.push_back(&entry);
    }
    // The order makes the SQL text depend only on which columns a row names: rows sent as {name,
    // id} and as {id, name} give the same statement, so StatementCache prepares it once.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return entries;
}

// Prepared statements of one batch, by SQL text: a catch-up of one table reuses one or two.
class StatementCache {
public:
    explicit StatementCache(SQLite::Database& db) : db_(db) {}

    // The reference stays good for the life of the cache, as nothing is removed from it. Asking
    // again for the same SQL resets that statement, so a result still being read through an
    // earlier reference is lost.
    SQLite::Statement& get(const QString& sql)
    {
        auto found = statements_.find(sql);
        if (found == statements_.end())
            found = statements_.emplace(sql, std::make_unique<SQLite::Statement>(db_, sql.toStdString())).first;
        SQLite::Statement& statement = *found->second;
        // SQLite refuses to bind to a statement that has been stepped and not reset; clearing the
        // bindings keeps a value of the previous row from slipping into this one.
        statement.reset();
        statement.clearBindings();
        return statement;
    }

private:
    SQLite::Database& db_;
    std::map<QString, std::unique_ptr<SQLite::Statement>> statements_;
};

constexpr qsizetype idsShown = 3;

// The state of one applyShapeBatch call. The database and the table name are held by reference and
// must outlive it; the column kinds are read once, so the table's schema must not change while the
// batch is written.
struct BatchContext {
    SQLite::Database& db;
    const QString& table;
    QString quotedTable;
    ColumnKinds kinds;
    StatementCache statements;
    ShapeBatchNotes notes;
};

// A row's id as a printed line shows it: a text id by its first 8 characters, any other by its
// kind alone, for it may hold anything.
QString shownId(const ShapeObject& value)
{
    // The names are picked by the variant's index and must stand in the order of its alternatives.
    // The assertion below checks their number only, so a reordering would go unnoticed and print
    // wrong names.
    static const char* const kinds[] = {"null", "string", "int", "double", "bool", "object", "array"};
    static_assert(std::size(kinds) == std::variant_size_v<decltype(ShapeValue::value)>, "one name per kind of value");
    const ShapeValue* id = findEntry(value, u"id");
    if (!id)
        return QStringLiteral("no id");
    if (const QString* text = id->string())
        return text->left(8);
    return QStringLiteral("%1 id").arg(QLatin1String(kinds[id->value.index()]));
}

// A row the server sent that is written only in part, or not at all, is counted under its reason:
// what was left out (the operation or the columns) and why. Never a value the row holds.
void noteNotApplied(BatchContext& batch, const QString& what, const ShapeObject& value, const QString& reason)
{
    const QString id = shownId(value);
    std::vector<ShapeBatchNotes::Group>& groups = batch.notes.groups;
    // Rows with the same what and reason share a group, kept in the order the groups first came
    // up. 200 rows that trip over the same column thus make one group with 200 rows and the ids of
    // the first 3.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const ShapeBatchNotes::Group& g) { return g.what == what && g.reason == reason; });
    if (group == groups.end())
        group = groups.insert(groups.end(), ShapeBatchNotes::Group{what, reason});
    ++group->rows;
    if (group->firstIds.size() < idsShown)
        group->firstIds.append(id);
    // The lines per row grow with the batch, so they are gathered only while debug output is on.
    if (lcSync().isDebugEnabled())
        batch.notes.rowLines.append(QStringLiteral("%1: %2 not applied: %3").arg(id, what, reason));
}

// Takes out the nulls the server sent for columns this table requires: none can be stored, so
// the stored value stays, or a new row takes the column's default. Returns their names.
QStringList takeRequiredNulls(const ColumnKinds& kinds, Entries& entries)
{
    // Only the list of entries shrinks; the value itself keeps its nulls, so later notes still
    // describe the row as it came. The names come back in the entries' sorted order. Key columns
    // are not marked as required and are therefore left in place.
    QStringList taken;
    std::erase_if(entries, [&](const auto* entry) {
        const bool take = entry->second.isNull() && requiresValue(kinds, entry->first);
        if (take)
            taken.append(entry->first);
        return take;
    });
    return taken;
}

// The columns a new row cannot be made without: required, with no default, and not named.
QStringList columnsANewRowLacks(const ColumnKinds& kinds, const Entries& entries)
{
    // Call this after takeRequiredNulls, so that a column sent as null counts as not named. With
    // title NOT NULL and status NOT NULL DEFAULT 'new', a row that names only its id lacks title
    // but not status.
    QStringList lacking;
    for (const auto& column : kinds) {
        if (column.second.required && !column.second.hasDefault
            && std::none_of(entries.begin(), entries.end(), [&](const auto* entry) { return entry->first == column.first; }))
            lacking.append(column.first);
    }
    return lacking;
}

// Kept in one place because notes are grouped by their exact wording: an insert and an update that
// lose the same column fall into one group.
QString storedValueStays()
{
    return QStringLiteral("null where this table requires a value; the stored value stays");
}

// Speaks for the operations that writeOperation could not place. Inserts and updates are always
// placed, so what is not a delete is an unknown operation, and a delete gets here in detail mode
// or with an empty value.
QString reasonNotApplied(const ShapeOperation& operation, bool detailMode)
{
    if (operation.operation != QLatin1String("delete"))
        return QStringLiteral("no such operation");
    return detailMode ? QStringLiteral("a detail shape leaves removals to the list shape")
                      : QStringLiteral("it names no row");
}

// One line per row: debug, and not even built while the category's debug is off.
void logTranscriptUpsert(const ShapeObject& value)
{
    const QString* id = findString(value, u"id");
    if (!id || !lcSync().isDebugEnabled())
        return;
    const ShapeValue* isDeleted = findEntry(value, u"isDeleted");
    // "missing" means the row does not name the column at all; a null that was sent is shown by
    // its description instead.
    const QString deleted = !isDeleted ? QStringLiteral("missing")
                                       : (isDeleted->string() ? *isDeleted->string() : isDeleted->debugDescription());
    const QString* deletedAt = findString(value, u"deletedAt");
    const QString* name = findString(value, u"name");
    const QString* date = findString(value, u"date");
    // The arg call with several arguments fills all places in one pass, so a name that itself
    // contains %5 is printed as it is.
    printLine(lcSync, QtDebugMsg,
              QStringLiteral("[Electric] transcript UPSERT id=%1 isDeleted=%2 deletedAt=%3 name='%4' date=%5")
                  .arg(id->left(8), deleted, deletedAt ? *deletedAt : QStringLiteral("nil"),
                       name ? leadingCharacters(*name, 40) : QStringLiteral("nil"),
                       date ? *date : QStringLiteral("nil")));
}

// Inserts the row, or sets the named columns of the row with its id.
void writeUpsert(BatchContext& batch, const ShapeObject& value, const Entries& entries)
{
    // For the entries id and name in the table asset this builds INSERT INTO "asset" ("id",
    // "name") VALUES (?, ?) with ON CONFLICT(id) DO UPDATE SET "name" = excluded."name". Columns
    // that are not named keep their stored values. SQLite accepts the conflict clause only if id
    // is the primary key or has a unique index.
    QString columns;
    QString placeholders;
    QString assignments;
    for (const auto* entry : entries) {
        const QString column = quotedIdentifier(entry->first);
        if (!columns.isEmpty()) {
            columns += QLatin1String(", ");
            placeholders += QLatin1String(", ");
        }
        columns += column;
        placeholders += QLatin1Char('?');
        if (entry->first == QLatin1String("id"))
            continue;
        if (!assignments.isEmpty())
            assignments += QLatin1String(", ");
        assignments += column + QLatin1String(" = excluded.") + column;
    }
    // With the id alone there is nothing to set, and an empty SET list is not valid SQL, hence the
    // second form, which leaves a stored row as it is.
    const QString sql = assignments.isEmpty()
        ? QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)").arg(batch.quotedTable, columns, placeholders)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)\nON CONFLICT(id) DO UPDATE SET %4")
              .arg(batch.quotedTable, columns, placeholders, assignments);
    SQLite::Statement& statement = batch.statements.get(sql);
    int index = 1;
    // The values are bound in the same order in which the loop above wrote the question marks.
    for (const auto* entry : entries)
        bindValue(statement, index++, entry->second, kindIn(batch.kinds, entry->first));
    // An insert or a conflict turned into an update counts as one change, so zero arises only from
    // the ignoring form.
    if (statement.exec() == 0)
        noteNotApplied(batch, QStringLiteral("insert"), value, QStringLiteral("it names no column beside its id"));
}

// Sets the entries' columns (never the id) of the row with the id; returns the rows changed.
int writeUpdate(BatchContext& batch, const Entries& entries, const ShapeValue& id)
{
    // The entries must not be empty, or the SET list would be; callers check this first. For date
    // and name the text is SET "date" = ?, "name" = ? WHERE id = ?, so the id is bound last, as
    // parameter 3.
    QString assignments;
    for (const auto* entry : entries) {
        if (!assignments.isEmpty())
            assignments += QLatin1String(", ");
        assignments += quotedIdentifier(entry->first) + QLatin1String(" = ?");
    }
    SQLite::Statement& statement =
        batch.statements.get(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(batch.quotedTable, assignments));
    int index = 1;
    for (const auto* entry : entries)
        bindValue(statement, index++, entry->second, kindIn(batch.kinds, entry->first));
    bindValue(statement, index, id, kindIn(batch.kinds, QStringLiteral("id")));
    // SQLite counts a matched row as changed even if its values stay the same, so zero means that
    // no row has this id. A null id matches nothing, because a comparison with NULL is never true.
    return statement.exec();
}

bool rowExists(BatchContext& batch, const ShapeValue& id)
{
    SQLite::Statement& read =
        batch.statements.get(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(batch.quotedTable));
    bindValue(read, 1, id, kindIn(batch.kinds, QStringLiteral("id")));
    const bool exists = read.executeStep();
    // The read stops at the first row, so the reset ends it here instead of leaving it open until
    // the statement is next asked for.
    read.reset();
    return exists;
}

// An insert that cannot make a new row as it came (a null, or no value, for a required column)
// must still reach the row this table holds: the database checks the new row's constraints before
// it turns the insert into an update, so the existing row is updated here instead. A new row takes
// the defaults; without one for a required column the batch fails, as any refused row fails it.
void upsertWithoutRequired(BatchContext& batch, const ShapeObject& value, const Entries& entries,
                           const QStringList& nulls, const QStringList& lacking, const ShapeValue& id)
{
    if (rowExists(batch, id)) {
        // Copies the pointers, not the values. The id is taken out because it belongs in the WHERE
        // part, and the list may then be empty if nulls were all that came beside it.
        Entries columns = entries;
        std::erase_if(columns, [](const auto* entry) { return entry->first == QLatin1String("id"); });
        if (!columns.empty())
            writeUpdate(batch, columns, id);
        // The list of nulls is empty when only unnamed columns led here; in that case nothing was
        // left out and there is nothing to note.
        if (!nulls.isEmpty())
            noteNotApplied(batch, nulls.join(QLatin1String(", ")), value, storedValueStays());
        return;
    }
    // From here on the row is new. Throwing stops the batch before its position is stored.
    if (!lacking.isEmpty()) {
        const QString* text = id.string();
        throw ShapeSyncError::newRowWithoutRequiredValue(batch.table, text ? std::optional<QString>(*text) : std::nullopt,
                                                         lacking.join(QLatin1String(", ")));
    }
    // Nothing is lacking at this point, so the caller came here because of nulls, and each column
    // they were taken from has a default. The note below therefore always has names to show.
    writeUpsert(batch, value, entries);
    noteNotApplied(batch, nulls.join(QLatin1String(", ")), value,
                   QStringLiteral("null where this table requires a value; the column's default is stored"));
}

void upsert(BatchContext& batch, const ShapeObject& value)
{
    // Logged before any nulls are taken out, so the line shows the values that were sent.
    if (batch.table == QLatin1String("transcript"))
        logTranscriptUpsert(value);
    Entries entries = sortedEntries(value, true);
    const QStringList nulls = takeRequiredNulls(batch.kinds, entries);
    // Reached by an empty value, or by one whose every entry was a null for a required column.
    if (entries.empty()) {
        noteNotApplied(batch, QStringLiteral("insert"), value, QStringLiteral("it names no column"));
        return;
    }
    const ShapeValue* id = findEntry(value, u"id");
    // Say title is required without a default, and {id, name} arrives. The plain upsert would fail
    // on title even if the row is stored, so the row is looked up first and only its name is set.
    const QStringList lacking = columnsANewRowLacks(batch.kinds, entries);
    // An insert that names its id alone, as it came, is ignored over a stored row and without one;
    // one left so by its nulls still keeps the stored row, or takes the defaults, and says so.
    if (id && (!nulls.isEmpty() || (entries.size() > 1 && !lacking.isEmpty())))
        upsertWithoutRequired(batch, value, entries, nulls, lacking, *id);
    else
        writeUpsert(batch, value, entries);
}

void update(BatchContext& batch, const ShapeObject& value, bool detailMode)
{
    const ShapeValue* id = findEntry(value, u"id");
    Entries entries = sortedEntries(value, false);
    // Without this step a null for a required column would make the whole UPDATE fail; now the
    // other columns are still written.
    const QStringList nulls = takeRequiredNulls(batch.kinds, entries);
    // Two cases end here without a write. If nulls were all that the update brought, the note
    // names those columns; otherwise it says whether the row or the columns were missing.
    if (!id || entries.empty()) {
        if (id && !nulls.isEmpty())
            noteNotApplied(batch, nulls.join(QLatin1String(", ")), value, storedValueStays());
        else
            noteNotApplied(batch, QStringLiteral("update"), value,
                           !id ? QStringLiteral("it names no row") : QStringLiteral("it names no column"));
        return;
    }
    if (writeUpdate(batch, entries, *id) > 0) {
        if (!nulls.isEmpty())
            noteNotApplied(batch, nulls.join(QLatin1String(", ")), value, storedValueStays());
        return;
    }
    // In detail mode the row must already exist, and a missing one fails the batch, so the stored
    // position does not move past it. Outside detail mode the update is only counted and the batch
    // goes on.
    if (detailMode) {
        const QString* text = id->string();
        throw ShapeSyncError::missingBaseRowForDetailSync(batch.table,
                                                          text ? std::optional<QString>(*text) : std::nullopt);
    }
    noteNotApplied(batch, QStringLiteral("update"), value, QStringLiteral("no local row has its id"));
}

// Removing a row that the table does not hold is not noted, as the table already is as the server
// wants it.
void remove(BatchContext& batch, const ShapeObject& value)
{
    const ShapeValue* id = findEntry(value, u"id");
    if (!id)
        return;
    SQLite::Statement& statement =
        batch.statements.get(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(batch.quotedTable));
    bindValue(statement, 1, *id, kindIn(batch.kinds, QStringLiteral("id")));
    statement.exec();
}

// Drops an incoming empty content when the stored one is not empty. A failed read changes nothing.
const ShapeObject& guardAssetContent(BatchContext& batch, const ShapeObject& value, ShapeObject& guarded)
{
    // Returns the given value itself when nothing is to be dropped, and the caller's guarded copy
    // otherwise. writeOperation compares addresses to tell the two apart, so the copy must be
    // returned only when it was filled.
    const QString* content = findString(value, u"content");
    const QString* id = findString(value, u"id");
    // Only an empty text is held back. A missing content, a null or any other text passes through
    // unchanged.
    if (!content || !content->isEmpty() || !id)
        return value;
    try {
        SQLite::Statement read(batch.db, "SELECT content FROM asset WHERE id = ?");
        read.bind(1, id->toStdString());
        // With nothing stored there is nothing to protect, so the empty content is written as it
        // came.
        if (!read.executeStep() || read.getColumn(0).isNull() || read.getColumn(0).getString().empty())
            return value;
    } catch (const std::exception&) {
        return value;
    }
    guarded = value;
    std::erase_if(guarded, [](const auto& entry) { return entry.first == QLatin1String("content"); });
    noteNotApplied(batch, QStringLiteral("content"), value,
                   QStringLiteral("an empty content keeps the stored one while the detail is fetched again"));
    return guarded;
}

// Whether a stored file record names a file on this computer.
bool namesLocalFile(const std::optional<QString>& json)
{
    // The path must be absolute and the file must exist at this moment, so the answer can change
    // between two syncs when a file is moved or deleted.
    const std::optional<StoredMediaFile> file = StoredMediaFile::decoded(json);
    return file && file->originalPath.startsWith(QLatin1Char('/')) && QFileInfo::exists(file->originalPath);
}

// The record may come as JSON text or as an object; an object is written out again so that both go
// through the same decoder. Other kinds, null among them, give no text.
std::optional<QString> fileRecordText(const ShapeValue& value)
{
    if (const QString* text = value.string())
        return *text;
    if (!std::holds_alternative<ShapeValue::Object>(value.value))
        return std::nullopt;
    json::Json j;
    value.encode(j);
    return QString::fromStdString(j.dump());
}

// Covers the forms a false can arrive in: the boolean, the integer 0 and the texts "false", "f"
// and "0". A null is not counted as false.
bool isFalse(const ShapeValue& value)
{
    const QString* text = value.string();
    const auto* flag = std::get_if<bool>(&value.value);
    const auto* number = std::get_if<std::int64_t>(&value.value);
    return (flag && !*flag) || (number && *number == 0)
        || (text && (*text == QLatin1String("false") || *text == QLatin1String("f") || *text == QLatin1String("0")));
}

bool isCaptureChoice(const QString& column)
{
    return column == QLatin1String("captureType") || column == QLatin1String("captureInputs");
}

// Only a null counts as erasing; a choice that the server does name is written, even while this
// computer records.
bool erasesCaptureChoice(const ShapeObject& value)
{
    return std::any_of(value.begin(), value.end(),
                       [](const auto& entry) { return isCaptureChoice(entry.first) && entry.second.isNull(); });
}

// A memory recorded here keeps its local file: the server may know nothing of it yet (or only another
// machine's path), and a sync must not make this computer forget where its own recording lies. While
// it records, the server learns its capture choice only with its commit: until then the choice made
// here stays, so that a recording cut short is still saved with it.
const ShapeObject& guardLocalRecording(BatchContext& batch, const ShapeObject& value, ShapeObject& guarded)
{
    const QString* id = findString(value, u"id");
    const ShapeValue* file = findEntry(value, u"file");
    const ShapeValue* fileExists = findEntry(value, u"fileExists");
    // A record that names a file existing here is no threat and may replace the stored one. This
    // is settled from the incoming value alone, before the database is read.
    const bool threatensFile = file && !namesLocalFile(fileRecordText(*file));
    // A row that threatens neither the file nor the capture choice leaves here, without a read.
    if (!id || (!threatensFile && !(fileExists && isFalse(*fileExists)) && !erasesCaptureChoice(value)))
        return value;
    bool recording = false;
    try {
        SQLite::Statement& read = batch.statements.get(QStringLiteral("SELECT file, status FROM transcript WHERE id = ?"));
        read.bind(1, id->toStdString());
        // The stored row decides: if its own file is absent or not found on this computer, the
        // server's values are taken in full.
        const bool local = read.executeStep() && !read.getColumn(0).isNull()
            && namesLocalFile(QString::fromStdString(read.getColumn(0).getString()));
        recording = local && read.getColumn(1).getString() == "recording";
        if (!local)
            return value;
    } catch (const std::exception&) {
        return value;
    }
    guarded = value;
    QStringList kept;
    // Say {id, name, file, fileExists, captureType} arrives, with a path not found here, false and
    // null, for a row being recorded: id and name remain, and the other three are kept back. Once
    // the status is no longer "recording", the null captureType is written as well.
    std::erase_if(guarded, [threatensFile, recording, &kept](const auto& entry) {
        const bool keep = entry.first == QLatin1String("fileExists") ? isFalse(entry.second)
            : entry.first == QLatin1String("file")                   ? threatensFile
                                                                     : recording && isCaptureChoice(entry.first) && entry.second.isNull();
        if (keep)
            kept.append(entry.first);
        return keep;
    });
    // Nothing is kept back when a null capture choice was the only trigger and no recording is
    // under way; the copy then equals the value and is written whole.
    if (!kept.isEmpty())
        noteNotApplied(batch, kept.join(QLatin1String(", ")), value,
                       recording ? QStringLiteral("this computer's recording under way keeps its own")
                                 : QStringLiteral("this computer's recording file stays named"));
    return guarded;
}

// An absent handle or cursor becomes SQL NULL, and optionalText reads that back as absent, so a
// position returns from the table as it was stored.
void bindOptional(SQLite::Statement& statement, int index, const std::optional<QString>& text)
{
    if (text)
        statement.bind(index, text->toStdString());
    else
        statement.bind(index);
}

std::optional<QString> optionalText(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    return QString::fromStdString(column.getString());
}

// Settled once per batch. The two guards belong to different tables, so at most one of them is on.
struct BatchRules {
    bool detailMode;
    bool guardContent;
    bool guardRecording;
};

void writeOperation(BatchContext& batch, const ShapeOperation& operation, const BatchRules& rules)
{
    // Declared before the reference that may point to it; the writers' entries point into it too,
    // so it has to live until the row is written.
    ShapeObject guarded;
    const ShapeObject& value = rules.guardContent ? guardAssetContent(batch, operation.value, guarded)
        : rules.guardRecording                    ? guardLocalRecording(batch, operation.value, guarded)
                                                  : operation.value;
    // A row whose every other column a guard kept has nothing left to write; the guard said why.
    if (&value == &guarded && value.size() <= 1)
        return;
    // In detail mode an insert is written as an update: it fills in a row that must already be
    // there and never creates one. Deletes are carried out only outside detail mode.
    if (operation.operation == QLatin1String("insert") && !rules.detailMode)
        upsert(batch, value);
    else if (operation.operation == QLatin1String("insert") || operation.operation == QLatin1String("update"))
        update(batch, value, rules.detailMode);
    else if (operation.operation == QLatin1String("delete") && !rules.detailMode && !value.empty())
        remove(batch, value);
    else
        noteNotApplied(batch, operation.operation, value, reasonNotApplied(operation, rules.detailMode));
}

} // namespace

// Doubling is how SQL writes a quote within a quoted name: a"b becomes "a""b". Names cannot be
// bound as parameters, so they go through here before they enter a statement.
QString quotedIdentifier(const QString& name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Rows come first and the position last, so the stored position never stands for rows that failed
// to be written.
ShapeBatchNotes applyShapeBatch(SQLite::Database& db, const QString& localTable, const QString& syncStateKey,
                                const std::vector<ShapeOperation>& operations, const ShapePosition& position,
                                bool detailMode, bool keepAssetContent)
{
    // Any error leaves the caller's transaction to roll the whole batch back, its position with it.
    std::optional<BatchContext> batch;
    // A batch without operations skips the reading of the table's columns but still moves the
    // position forward.
    if (!operations.empty()) {
        batch.emplace(BatchContext{db, localTable, quotedIdentifier(localTable), columnKinds(db, localTable), StatementCache(db)});
        // The content guard needs all three conditions, while the recording guard depends on the
        // table alone and so works in detail mode too.
        const BatchRules rules{detailMode, detailMode && keepAssetContent && localTable == QLatin1String("asset"),
                               localTable == QLatin1String("transcript")};
        for (const ShapeOperation& operation : operations)
            writeOperation(*batch, operation, rules);
    }
    // There is one row per key, replaced as a whole: a position without a handle or cursor clears
    // the stored one. The column name is quoted because OFFSET is an SQL keyword.
    SQLite::Statement store(db, R"(INSERT INTO electric_sync_state (tableName, "offset", handle, cursor) VALUES (?, ?, ?, ?) )"
                                R"(ON CONFLICT(tableName) DO UPDATE SET "offset" = excluded."offset", handle = excluded.handle, cursor = excluded.cursor)");
    store.bind(1, syncStateKey.toStdString());
    store.bind(2, position.offset.toStdString());
    bindOptional(store, 3, position.handle);
    bindOptional(store, 4, position.cursor);
    store.exec();
    // Messages that named no row never became operations, so their count is not set here.
    return batch ? std::move(batch->notes) : ShapeBatchNotes();
}

// No stored row gives nullopt, which differs from a stored position that stands at the beginning
// of the log.
std::optional<ShapePosition> readSyncState(SQLite::Database& db, const QString& syncStateKey)
{
    SQLite::Statement read(db, R"(SELECT "offset", handle, cursor FROM electric_sync_state WHERE tableName = ?)");
    read.bind(1, syncStateKey.toStdString());
    if (!read.executeStep())
        return std::nullopt;
    return ShapePosition{QString::fromStdString(read.getColumn(0).getString()), optionalText(read.getColumn(1)),
                         optionalText(read.getColumn(2))};
}

// Forgets the position only; the rows already synced stay in their table.
void clearSyncState(SQLite::Database& db, const QString& syncStateKey)
{
    SQLite::Statement remove(db, "DELETE FROM electric_sync_state WHERE tableName = ?");
    remove.bind(1, syncStateKey.toStdString());
    remove.exec();
}

// COUNT(*) yields one row even for an empty table, so an empty table gives 0, not nullopt.
std::optional<std::int64_t> countLocalRows(SQLite::Database& db, const QString& localTable)
{
    SQLite::Statement count(db, "SELECT COUNT(*) FROM " + quotedIdentifier(localTable).toStdString());
    if (!count.executeStep())
        return std::nullopt;
    return count.getColumn(0).getInt64();
}

// Deletes each local row whose id is not in the set. An empty set therefore empties the table, so
// the caller must be sure that the set is complete.
void purgeRowsMissingFrom(SQLite::Database& db, const std::set<QString>& ids, const QString& localTable)
{
    const std::string table = quotedIdentifier(localTable).toStdString();
    // The ids are collected before anything is deleted, because SQLite does not define what a
    // running SELECT sees of rows deleted from its table meanwhile.
    std::vector<std::string> missing;
    SQLite::Statement read(db, "SELECT id FROM " + table);
    while (read.executeStep()) {
        const std::string id = read.getColumn(0).getString();
        if (!ids.contains(QString::fromStdString(id)))
            missing.push_back(id);
    }
    // 1200 missing ids are deleted in steps of 500, 500 and 200. The statement is built anew for
    // each step, as the last may need fewer question marks; with no missing id the loop does not
    // run.
    for (std::size_t start = 0; start < missing.size(); start += purgeChunk) {
        const std::size_t count = std::min(purgeChunk, missing.size() - start);
        std::string placeholders;
        for (std::size_t i = 0; i < count; ++i)
            placeholders += i == 0 ? "?" : ", ?";
        SQLite::Statement remove(db, "DELETE FROM " + table + " WHERE id IN (" + placeholders + ")");
        for (std::size_t i = 0; i < count; ++i)
            remove.bind(int(i + 1), missing[start + i]);
        remove.exec();
    }
}

// COUNT(*) always gives one row, so the step's result needs no check. A count of 0 means the key
// was never recorded and the cleanup is still due.
bool localCleanupPending(SQLite::Database& db, const ShapeLocalCleanup& cleanup)
{
    SQLite::Statement count(db, "SELECT COUNT(*) FROM local_cleanups WHERE key = ?");
    count.bind(1, cleanup.key.toStdString());
    count.executeStep();
    return count.getColumn(0).getInt64() == 0;
}

// Runs a cleanup at most once per key. nullopt says that it had been done before, whereas 0 says
// that it ran now and found no stale row.
std::optional<std::int64_t> runLocalCleanup(SQLite::Database& db, const QString& localTable,
                                            const ShapeLocalCleanup& cleanup)
{
    if (!localCleanupPending(db, cleanup))
        return std::nullopt;
    // The condition is one of the program's own shape definitions, never outside input.
    SQLite::Statement remove(db, "DELETE FROM " + quotedIdentifier(localTable).toStdString() + " WHERE "
                                     + cleanup.staleWhere.toStdString());
    const std::int64_t removed = remove.exec();
    // Recorded after the delete, so a delete that throws leaves the cleanup pending. It is
    // recorded even if no row was removed; a changed condition therefore runs only under a new
    // key.
    SQLite::Statement record(db, "INSERT OR IGNORE INTO local_cleanups (key) VALUES (?)");
    record.bind(1, cleanup.key.toStdString());
    record.exec();
    return removed;
}

} // namespace keldra::shape_rows

namespace keldra {

void ShapeBatchNotes::print(const QString& shape) const
{
    for (const Group& group : groups) {
        // The dots appear when a group counts more rows than it holds ids: 5 rows print as three
        // ids followed by ", ...", while exactly 3 rows print without dots.
        const QString ids = group.firstIds.join(QLatin1String(", "))
            + (group.rows > group.firstIds.size() ? QStringLiteral(", ...") : QString());
        printLine(lcSync, QtInfoMsg,
                  QStringLiteral("[Electric] %1: %2 not applied in %3 %4 (%5): %6")
                      .arg(shape, group.what, QString::number(group.rows),
                           group.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"), ids, group.reason));
    }
    if (rowless > 0)
        printLine(lcSync, QtInfoMsg,
                  QStringLiteral("[Electric] %1: %2 change %3 without a row: not applied")
                      .arg(shape, QString::number(rowless), rowless == 1 ? QStringLiteral("message") : QStringLiteral("messages")));
    // Empty unless debug output was on while the batch was written, whatever the setting is now.
    for (const QString& line : rowLines)
        printLine(lcSync, QtDebugMsg, QStringLiteral("[Electric] %1 %2").arg(shape, line));
}

} // namespace keldra
