// The launcher's search over an account of 100,000 rows of every kind (threads, memories, chats,
// tasks, documents, plans), and again of 10,000:
//   catalog_load_ratio  loading the browse catalogue over stepping its seven statements' rows
//                       with every column read as text (the catalogue it replaces is freed
//                       untimed, as the program frees it on a worker)
//   keystroke_ratio     the seven keystrokes "b" … "budget q3" through the catalogue's matching
//                       and ordering over a bare memmem scan of precomputed UTF-8 haystacks
//   keystroke_scaling   the same keystrokes over 100,000 rows over 10,000 rows
//   local_search_ratio  the local search of Threads over SELECT count(*) of the live Threads

#include "BareSelect.h"
#include "BenchStats.h"
#include "BenchTiming.h"

#include "search/LocalSearch.h"
#include "search/MacBrowse.h"
#include "search/MacBrowseCatalogLoader.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using bench::percentile;
using bench::secondsSince;
using bench::SteadyClock;

// Odd, so the median is a measured run. The plain SQL references get the same number.
constexpr int runs = 7;
// The text as it grows while being typed; the last two entries hold a space and so exercise
// splitting into words.
const std::vector<QString> keystrokes{QStringLiteral("b"),      QStringLiteral("bu"),       QStringLiteral("bud"),
                                      QStringLiteral("budg"),   QStringLiteral("budget"),   QStringLiteral("budget q"),
                                      QStringLiteral("budget q3")};

// Uses a space and not a T between date and time. Row 100 gives "2025-05-17 04:40:00". Days stop
// at 28, so each month accepts them.
std::string dateText(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "2025-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    return text;
}

// Seven topics and four quarters have no common factor, so a pair returns every 28 rows. Row 14 is
// "budget q3 review 14", as 14 % 7 is 0 and 14 % 4 + 1 is 3. In a table of 20,000 rows, 714 hold
// "budget q3", which gives the last keystroke real matches to order.
std::string words(int i)
{
    static const char* topics[] = {"budget", "hiring", "launch", "roadmap", "vendor", "pricing", "offsite"};
    return std::string(topics[i % 7]) + " q" + std::to_string(i % 4 + 1) + " review " + std::to_string(i);
}

// One fifth of the rows in each of the searched tables, as shape sync writes them.
void seed(AppDatabase& database, int rows)
{
    database.dbQueue()->write([&](SQLite::Database& db) {
        // Each statement is prepared once and run for all rows. After exec it has to be reset
        // before values can be bound again.
        SQLite::Statement thread(db, "INSERT INTO thread (id, subject, summary, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?)");
        SQLite::Statement memory(db, "INSERT INTO transcript (id, name, summary, date, isDeleted, createdAt, updatedAt) "
                                     "VALUES (?, ?, ?, ?, 0, ?, ?)");
        SQLite::Statement chat(db, "INSERT INTO conversation (id, name, type, createdAt, updatedAt) VALUES (?, ?, 'chat', ?, ?)");
        SQLite::Statement task(db, "INSERT INTO task (id, name, status, createdAt, updatedAt) VALUES (?, ?, 'todo', ?, ?)");
        SQLite::Statement asset(db, "INSERT INTO asset (id, assetType, title, summary, taskId, threadId, workSummary, "
                                    "createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        static const char* kinds[] = {"memo", "prd", "brief", "email", "taskplan", "notebook"};
        // Each pass adds one row to each of the five tables: 100,000 rows make 20,000 passes.
        // Division drops a remainder, so rows should be a multiple of five.
        for (int i = 0; i < rows / 5; ++i) {
            const std::string id = std::to_string(i);
            const std::string date = dateText(i);
            const std::string text = words(i);
            // The first letter of the id tells the tables apart, so t5, m5, c5, k5 and a5 all come
            // from pass 5.
            thread.bind(1, "t" + id), thread.bind(2, "Thread " + text), thread.bind(3, "About " + text);
            thread.bind(4, date), thread.bind(5, date), thread.exec(), thread.reset();
            memory.bind(1, "m" + id), memory.bind(2, "Meeting " + text), memory.bind(3, "Notes on " + text);
            memory.bind(4, date), memory.bind(5, date), memory.bind(6, date), memory.exec(), memory.reset();
            chat.bind(1, "c" + id), chat.bind(2, "Chat " + text), chat.bind(3, date), chat.bind(4, date);
            chat.exec(), chat.reset();
            task.bind(1, "k" + id), task.bind(2, "Task " + text), task.bind(3, date), task.bind(4, date);
            task.exec(), task.reset();
            // Six kinds in turn, so one asset in six is a task plan.
            const char* kind = kinds[i % 6];
            asset.bind(1, "a" + id), asset.bind(2, kind), asset.bind(3, "Document " + text), asset.bind(4, text);
            // The asset points at the task written in this same pass, which gives the task plan
            // join a match. Two assets share a thread: a6 and a7 both point at t3.
            asset.bind(5, "k" + id), asset.bind(6, "t" + std::to_string(i / 2));
            // Only a task plan has a work summary. The other kinds must bind NULL explicitly,
            // because reset keeps earlier bindings and the previous plan's JSON would otherwise be
            // stored with them.
            if (std::strcmp(kind, "taskplan") == 0)
                asset.bind(7, R"({"engagedAt":"2025-01-01T00:00:00Z"})");
            else
                asset.bind(7);
            asset.bind(8, date), asset.bind(9, date), asset.exec(), asset.reset();
        }
    });
}

// Calls body runs times and returns the middle time in seconds. The body must leave its inputs as
// they were, so that each run does the same work.
template <class F>
double medianSeconds(F&& body)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = SteadyClock::now();
        body();
        times.push_back(secondsSince(start));
    }
    return percentile(times, 0.5);
}

double keystrokeSeconds(const MacBrowseCatalog& catalog)
{
    // Read once outside the timing, so all the queries are judged against the same moment.
    const Timestamp now = Clock::system().now();
    // One sample is the sum of all keystrokes, not a single query. Adding up the matches uses the
    // results, and a total of zero warns that nothing was really searched.
    return medianSeconds([&] {
        std::size_t found = 0;
        for (const QString& query : keystrokes)
            found += mac_browse::matching(catalog, MacSearchScope::all, query, MacSearchFilters::none(), now).size();
        if (found == 0)
            std::fprintf(stderr, "the keystrokes found nothing\n");
    });
}

// The floor for keystrokeSeconds: the same items and queries with nothing but a byte search.
// Haystacks and needles are converted to UTF-8 before the clock starts, so only the scan is
// measured.
double memmemSeconds(const std::vector<MacBrowseItem>& items)
{
    std::vector<std::string> haystacks;
    for (const MacBrowseItem& item : items)
        haystacks.push_back(item.haystack().toStdString());
    std::vector<std::vector<std::string>> needles;
    for (const QString& query : keystrokes) {
        std::vector<std::string> pieces;
        // "budget q3" becomes "budget" and "q3", and "budget q" becomes "budget" and "q". Skipping
        // empty parts keeps a stray space from adding a needle that matches everything.
        for (const QString& piece : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            pieces.push_back(piece.toStdString());
        needles.push_back(pieces);
    }
    return medianSeconds([&] {
        std::size_t found = 0;
        for (const auto& pieces : needles) {
            for (const std::string& haystack : haystacks) {
                // A row counts when each piece occurs somewhere in it, in any order. Once one is
                // missing, && skips memmem for the rest.
                bool all = true;
                for (const std::string& piece : pieces)
                    all = all && memmem(haystack.data(), haystack.size(), piece.data(), piece.size()) != nullptr;
                // The bool adds 1 for a match and 0 otherwise.
                found += all;
            }
        }
        if (found == 0)
            std::fprintf(stderr, "memmem found nothing\n");
    });
}

struct Account {
    std::shared_ptr<AppDatabase> database;
    MacBrowseCatalog catalog;
};

// The catalogue is read after seeding, so it holds the new rows. This first load gets no expected
// size; its item count later serves as the hint in catalogLoadRatio.
Account openAccount(const QString& folder, int rows)
{
    Account account{std::make_shared<AppDatabase>(folder), {}};
    seed(*account.database, rows);
    account.catalog = account.database->dbQueue()->read([](SQLite::Database& db) { return mac_browse_catalog::load(db); });
    return account;
}

void catalogLoadRatio(const Account& account)
{
    // As in the program, each read makes room for as many items as the catalogue read before (the
    // account's), and the one it replaces is freed on a worker once it shows: here untimed.
    MacBrowseCatalog shown;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = SteadyClock::now();
        MacBrowseCatalog read = account.database->dbQueue()->read([&account](SQLite::Database& db) {
            return mac_browse_catalog::load(db, Clock::system(), account.catalog.items.size());
        });
        // The time is taken before the move below, because that assignment releases the catalogue
        // of the previous run.
        times.push_back(secondsSince(start));
        shown = std::move(read);
    }
    const double load = percentile(times, 0.5);
    // These have to select the same rows and columns as the loader does, or the ratio compares
    // different work; a change to its queries belongs here too. The asset table is read twice, the
    // second time for task plans joined to their tasks.
    static const char* statements[] = {
        "SELECT id, name FROM workspace WHERE deletedAt IS NULL",
        "SELECT id, subject, summary, updatedAt, isFavorite, workspaceId FROM thread WHERE deletedAt IS NULL",
        "SELECT id, assetType, title, summary, updatedAt, isFavorite, workspaceId, conversationId, taskId, actionId, "
        "threadId, draftState,\n       packetSummary\nFROM asset WHERE deletedAt IS NULL",
        "SELECT id, name, status, updatedAt, isFavorite, workspaceId FROM task WHERE deletedAt IS NULL",
        "SELECT id, name, editedName, updatedAt, isFavorite, workspaceId FROM conversation WHERE deletedAt IS NULL",
        "SELECT id, name, editedName, summary, date, updatedAt, isFavorite, workspaceId FROM transcript\n"
        "WHERE deletedAt IS NULL AND (isDeleted IS NULL OR isDeleted IN (0, 'f', 'false'))",
        "SELECT asset.id, asset.title, asset.updatedAt, asset.isFavorite, asset.workspaceId, asset.taskId, "
        "asset.draftState,\n       asset.workSummary, task.name AS taskName\nFROM asset LEFT JOIN task ON task.id = "
        "asset.taskId AND task.deletedAt IS NULL\nWHERE asset.assetType = 'taskplan' AND asset.deletedAt IS NULL AND "
        "asset.taskId IS NOT NULL",
    };
    // The loader runs all the statements in one load, so the reference is the sum of their
    // separate times.
    double bare = 0;
    for (const char* sql : statements)
        bare += bench::bareSelectSeconds(account.database->dbQueue()->path(), sql, runs);
    std::printf("catalog_load_ratio: %.3f\n", bench::printedRatio("catalog_load", load, "catalog_bare_select", bare));
}

// The search returns matching threads, while the reference only counts the live ones. No seeded
// row has deletedAt set, so the count covers all 20,000 threads of the large account.
void localSearchRatio(const Account& account)
{
    const double ours = medianSeconds([&] {
        account.database->dbQueue()->read([](SQLite::Database& db) {
            return local_search::results(QStringLiteral("budget q3"), SearchScope::threads, db);
        });
    });
    const double count = bench::bareSelectSeconds(account.database->dbQueue()->path(),
                                                  "SELECT count(*) FROM thread WHERE deletedAt IS NULL", runs);
    std::printf("local_search_ratio: %.3f\n", bench::printedRatio("local_search", ours, "thread_count", count));
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last, after both accounts have let go of their databases.
    QTemporaryDir home;
    // Both variables are set before the application object and the first database exist, so that
    // paths derived from them fall in the temporary folder and not in the user's own data.
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    QCoreApplication app(argc, argv);
    // The two folder names keep the accounts apart under the same home.
    const Account big = openAccount(QStringLiteral("bench-search-large"), 100000);
    const Account little = openAccount(QStringLiteral("bench-search-small"), 10000);
    catalogLoadRatio(big);
    // Measured once and used as the numerator of both ratios below, so they describe the same
    // runs.
    const double keystrokes = keystrokeSeconds(big.catalog);
    std::printf("keystroke_ratio: %.3f\n",
                bench::printedRatio("keystrokes", keystrokes, "memmem_scan", memmemSeconds(big.catalog.items)));
    // The large account has ten times the rows, so a cost that grows in line with them gives about
    // 10. A clearly higher figure means the matching or ordering grows faster than the data.
    std::printf("keystroke_scaling: %.3f\n",
                bench::printedRatio("keystrokes_100k", keystrokes, "keystrokes_10k", keystrokeSeconds(little.catalog)));
    localSearchRatio(big);
    return 0;
}
