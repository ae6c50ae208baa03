#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace keldra::devserver {

class Store;

// The rows the shape service serves: one SQLite table per server table ("Thread", "Transcript",
// ...), every value kept as text the way the service sends it, each row stamped with the log
// sequence number of its last change and of its insert. Deleted rows stay as tombstones until the table is reset, so
// a client behind in the log still learns of the delete. Thread-safe.
class ShapeLog {
public:
    using Row = std::map<std::string, std::optional<std::string>>;

    struct Operation {
        std::int64_t seq = 0;
        std::string operation; // "insert", "update" or "delete"
        std::string id;
        Row value;
    };

    // What one request reads: a user's rows of one table, an optional equality filter, a column list.
    struct Query {
        std::string userId;
        std::string table;
        std::optional<std::pair<std::string, std::string>> where; // column, value
        std::vector<std::string> columns;                         // empty: every column
    };

    struct Page {
        std::vector<Operation> operations;
        bool reachedEnd = false;
        std::int64_t lastSeenLsn = 0;
    };

    explicit ShapeLog(Store& store);

    static bool hasTable(const std::string& table);
    static const std::vector<std::string>& columnsOf(const std::string& table);

    // Inserts the row or changes the columns it names; returns its sequence number.
    std::int64_t upsert(const std::string& userId, const std::string& table, const Row& row);
    // Changes the columns it names of a live row, as replication sends an edit; 0 when the row is
    // missing or deleted, so that an edit never makes a row of a few columns.
    std::int64_t update(const std::string& userId, const std::string& table, const Row& row);
    // Many rows in one transaction, for seeding.
    void upsertMany(const std::string& userId, const std::string& table, const std::vector<Row>& rows);
    void remove(const std::string& userId, const std::string& table, const std::string& id);
    // Forgets the table's tombstones and starts a new generation: clients must fetch it again.
    void reset(const std::string& table);
    std::int64_t generation(const std::string& table) const;

    // Operations after `afterSeq`, oldest first. A snapshot (afterSeq < 0) holds live rows only, all
    // as inserts; after a position, a live row inserted since it is an insert too.
    Page read(const Query& query, std::int64_t afterSeq, std::size_t limit) const;
    std::int64_t lastSeenLsn() const;

    // Waits until the log moves past `seq`, the deadline passes or close() is called; true when it moved.
    bool waitForChange(std::int64_t seq, std::chrono::steady_clock::time_point deadline) const;
    void close();
    void open();

    // Holds the readers of a whole table (queries without an equality filter) before their next read
    // until released or closed, so that a test can let one item's shape run ahead of its table's.
    void holdTableReaders(const std::string& table);
    void releaseTableReaders(const std::string& table);
    // Returns at once for a query that is not held.
    void waitWhileHeld(const Query& query) const;

private:
    void notifyChange(std::int64_t seq);

    Store& store_;
    mutable std::mutex waitMutex_;
    mutable std::condition_variable changed_;
    std::int64_t notifiedSeq_ = 0;
    bool closed_ = false;
    std::set<std::string> heldTables_;
};

} // namespace keldra::devserver
