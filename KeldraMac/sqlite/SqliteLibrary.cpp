// SQLite's functions as SQLiteCpp and this program call them, answered by the library opened on
// first use (dlopen of its SONAME) rather than linked: a linked SQLite loads and relocates at every
// start, and a signed-out start reads no database before its first paint. SQLiteCpp's link to SQLite
// names this library instead (cmake/Dependencies.cmake), so every program built here (the program,
// the stand-in, the tests and the benchmarks) reaches SQLite this way. Each definition forwards to
// the library's own function of the same name and type through a pointer that first leads to the
// opening, then straight to the library, as a linked call goes through the loader's table: a read
// calls these millions of times. A function SQLiteCpp or the program starts calling needs its line
// here, or the link fails on it as undefined.

#include <QtGlobal>

#include <sqlite3.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <mutex>

// Expanded twice with a different X: once to declare a slot per name, once to fill each slot from
// the library. A forwarder below whose name is missing here does not compile, as it has no slot.
// sqlite3_db_config stays out because Slot cannot forward variadic arguments.
#define KELDRA_SQLITE_FUNCTIONS(X) \
    X(sqlite3_backup_finish) \
    X(sqlite3_backup_init) \
    X(sqlite3_backup_pagecount) \
    X(sqlite3_backup_remaining) \
    X(sqlite3_backup_step) \
    X(sqlite3_bind_blob) \
    X(sqlite3_bind_double) \
    X(sqlite3_bind_int) \
    X(sqlite3_bind_int64) \
    X(sqlite3_bind_null) \
    X(sqlite3_bind_parameter_count) \
    X(sqlite3_bind_parameter_index) \
    X(sqlite3_bind_text) \
    X(sqlite3_busy_timeout) \
    X(sqlite3_changes) \
    X(sqlite3_clear_bindings) \
    X(sqlite3_close) \
    X(sqlite3_column_blob) \
    X(sqlite3_column_bytes) \
    X(sqlite3_column_count) \
    X(sqlite3_column_decltype) \
    X(sqlite3_column_double) \
    X(sqlite3_column_int) \
    X(sqlite3_column_int64) \
    X(sqlite3_column_name) \
    X(sqlite3_column_origin_name) \
    X(sqlite3_column_text) \
    X(sqlite3_column_type) \
    X(sqlite3_column_value) \
    X(sqlite3_create_function_v2) \
    X(sqlite3_errcode) \
    X(sqlite3_errmsg) \
    X(sqlite3_errstr) \
    X(sqlite3_exec) \
    X(sqlite3_expanded_sql) \
    X(sqlite3_extended_errcode) \
    X(sqlite3_finalize) \
    X(sqlite3_free) \
    X(sqlite3_last_insert_rowid) \
    X(sqlite3_libversion) \
    X(sqlite3_libversion_number) \
    X(sqlite3_load_extension) \
    X(sqlite3_open_v2) \
    X(sqlite3_prepare_v2) \
    X(sqlite3_reset) \
    X(sqlite3_result_int) \
    X(sqlite3_set_authorizer) \
    X(sqlite3_step) \
    X(sqlite3_total_changes) \
    X(sqlite3_update_hook) \
    X(sqlite3_value_blob) \
    X(sqlite3_value_bytes) \
    X(sqlite3_value_double) \
    X(sqlite3_value_int64) \
    X(sqlite3_value_text) \
    X(sqlite3_value_type)

namespace {

// Declared early because Slot::first() calls it, while its definition needs the slots, whose
// starting values come from Slot.
void openLibrary();

// Where each function's calls go: to the opening first, and once it is done to the library's own.
template <class Function>
struct Slot;

template <class Result, class... Arguments>
struct Slot<Result (*)(Arguments...)> {
    using Function = Result (*)(Arguments...);

    // The slot is a template argument because a plain function pointer carries no data: each slot
    // needs its own first() to know which function was meant. For sqlite3_step, the first call
    // goes from the forwarder to first<sqlite3_step_slot>, which opens the library, reads the slot
    // again and calls the address now in it; the next call goes from the forwarder straight to the
    // library.
    template <std::atomic<Function>& slot>
    static Result first(Arguments... arguments)
    {
        openLibrary();
        // Must be read after the opening, as until then the slot leads back to this function. A
        // thread that read the old pointer just before another finished the opening also comes
        // through here and gets the library's address.
        return slot.load(std::memory_order_acquire)(arguments...);
    }
};

// constinit puts the starting pointer in place at compile time, so a call made from another file's
// static initialiser finds a usable slot whatever the initialisation order.
#define KELDRA_SQLITE_SLOT(name) \
    constinit std::atomic<decltype(&::name)> name##_slot{&Slot<decltype(&::name)>::first<name##_slot>};
KELDRA_SQLITE_FUNCTIONS(KELDRA_SQLITE_SLOT)
// Variadic: filled by the opening, which its definition waits for.
constinit std::atomic<decltype(&::sqlite3_db_config)> sqlite3_db_config_slot{nullptr};

template <class Function>
bool fill(void* library, std::atomic<Function>& slot, const char* name)
{
    // The search goes through the library's own handle, as this program defines functions with the
    // same names. A name that is not found leaves the slot as it was and returns false, which
    // openLibrary() turns into the fatal message.
    const auto function = reinterpret_cast<Function>(dlsym(library, name));
    if (function)
        slot.store(function, std::memory_order_release);
    return function != nullptr;
}

// fill() stands left of && so that it runs for each name even after one has failed. The macro
// relies on locals called library and complete where it is expanded.
#define KELDRA_SQLITE_FILL(name) complete = fill(library, name##_slot, #name) && complete;

// Where the library cannot be opened the program stops with a message naming it, as the loader
// would have at start had it been linked: no database can be read without it.
void openLibrary()
{
    // Threads that make their first calls together wait here until one of them has filled the
    // slots; later calls pass straight through. The code inside must not call through an unfilled
    // slot, since that would enter the same call_once again.
    static std::once_flag opened;
    std::call_once(opened, [] {
        // RTLD_NOW resolves the functions the library itself needs here, so a missing one shows at
        // this point and not in some later query. The handle is kept open, because the slots point
        // into the library from now on.
        void* library = dlopen(KELDRA_SQLITE_SONAME, RTLD_NOW | RTLD_LOCAL);
        bool complete = library != nullptr;
        if (library) {
            KELDRA_SQLITE_FUNCTIONS(KELDRA_SQLITE_FILL)
            complete = fill(library, sqlite3_db_config_slot, "sqlite3_db_config") && complete;
        }
        // qFatal() ends the program inside the lambda, so no caller returns from openLibrary()
        // with a slot unfilled.
        if (!complete)
            qFatal("The library %s could not be opened or lacks a function this program uses.", KELDRA_SQLITE_SONAME);
    });
}

// Acquire pairs with the release in fill(), so a thread that sees the library's address also sees
// the loaded library behind it.
template <class Function>
Function real(const std::atomic<Function>& slot)
{
    return slot.load(std::memory_order_acquire);
}

} // namespace

extern "C" {

// The forwarders pass arguments and results through untouched and check nothing, so result codes
// and the handling of null are the library's. Since sqlite3.h declares the same functions, the
// compiler rejects a definition that disagrees with its declaration there.
int sqlite3_backup_finish(sqlite3_backup* backup) { return real(sqlite3_backup_finish_slot)(backup); }
sqlite3_backup* sqlite3_backup_init(sqlite3* db, const char* a1, sqlite3* a2, const char* a3) { return real(sqlite3_backup_init_slot)(db, a1, a2, a3); }
int sqlite3_backup_pagecount(sqlite3_backup* backup) { return real(sqlite3_backup_pagecount_slot)(backup); }
int sqlite3_backup_remaining(sqlite3_backup* backup) { return real(sqlite3_backup_remaining_slot)(backup); }
int sqlite3_backup_step(sqlite3_backup* backup, int a1) { return real(sqlite3_backup_step_slot)(backup, a1); }
// The last argument may be SQLITE_STATIC or SQLITE_TRANSIENT, which are marker values and not
// functions, so it is handed on as it is and must not be called or wrapped here. The same holds
// for sqlite3_bind_text.
int sqlite3_bind_blob(sqlite3_stmt* statement, int index, const void* a2, int a3, void(*a4)(void*)) { return real(sqlite3_bind_blob_slot)(statement, index, a2, a3, a4); }
int sqlite3_bind_double(sqlite3_stmt* statement, int index, double a2) { return real(sqlite3_bind_double_slot)(statement, index, a2); }
int sqlite3_bind_int(sqlite3_stmt* statement, int index, int a2) { return real(sqlite3_bind_int_slot)(statement, index, a2); }
int sqlite3_bind_int64(sqlite3_stmt* statement, int index, sqlite3_int64 a2) { return real(sqlite3_bind_int64_slot)(statement, index, a2); }
int sqlite3_bind_null(sqlite3_stmt* statement, int index) { return real(sqlite3_bind_null_slot)(statement, index); }
int sqlite3_bind_parameter_count(sqlite3_stmt* statement) { return real(sqlite3_bind_parameter_count_slot)(statement); }
int sqlite3_bind_parameter_index(sqlite3_stmt* statement, const char* a1) { return real(sqlite3_bind_parameter_index_slot)(statement, a1); }
int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* a2, int a3, void(*a4)(void*)) { return real(sqlite3_bind_text_slot)(statement, index, a2, a3, a4); }
int sqlite3_busy_timeout(sqlite3* db, int a1) { return real(sqlite3_busy_timeout_slot)(db, a1); }
int sqlite3_changes(sqlite3* db) { return real(sqlite3_changes_slot)(db); }
int sqlite3_clear_bindings(sqlite3_stmt* statement) { return real(sqlite3_clear_bindings_slot)(statement); }
int sqlite3_close(sqlite3* db) { return real(sqlite3_close_slot)(db); }
const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) { return real(sqlite3_column_blob_slot)(statement, column); }
int sqlite3_column_bytes(sqlite3_stmt* statement, int column) { return real(sqlite3_column_bytes_slot)(statement, column); }
int sqlite3_column_count(sqlite3_stmt* statement) { return real(sqlite3_column_count_slot)(statement); }
const char* sqlite3_column_decltype(sqlite3_stmt* statement, int column) { return real(sqlite3_column_decltype_slot)(statement, column); }
double sqlite3_column_double(sqlite3_stmt* statement, int column) { return real(sqlite3_column_double_slot)(statement, column); }
int sqlite3_column_int(sqlite3_stmt* statement, int column) { return real(sqlite3_column_int_slot)(statement, column); }
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column) { return real(sqlite3_column_int64_slot)(statement, column); }
const char* sqlite3_column_name(sqlite3_stmt* statement, int column) { return real(sqlite3_column_name_slot)(statement, column); }
const char* sqlite3_column_origin_name(sqlite3_stmt* statement, int column) { return real(sqlite3_column_origin_name_slot)(statement, column); }
const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) { return real(sqlite3_column_text_slot)(statement, column); }
int sqlite3_column_type(sqlite3_stmt* statement, int column) { return real(sqlite3_column_type_slot)(statement, column); }
sqlite3_value* sqlite3_column_value(sqlite3_stmt* statement, int column) { return real(sqlite3_column_value_slot)(statement, column); }
// The library calls these callbacks directly; what they call in turn, such as sqlite3_value_int64,
// comes back through the slots.
int sqlite3_create_function_v2(sqlite3* db, const char* a1, int a2, int a3, void* a4, void (*a5)(sqlite3_context*,int,sqlite3_value**), void (*a6)(sqlite3_context*,int,sqlite3_value**), void (*a7)(sqlite3_context*), void(*a8)(void*)) { return real(sqlite3_create_function_v2_slot)(db, a1, a2, a3, a4, a5, a6, a7, a8); }
int sqlite3_errcode(sqlite3* db) { return real(sqlite3_errcode_slot)(db); }
const char* sqlite3_errmsg(sqlite3* db) { return real(sqlite3_errmsg_slot)(db); }
const char* sqlite3_errstr(int a0) { return real(sqlite3_errstr_slot)(a0); }
int sqlite3_exec(sqlite3* db, const char* a1, int (*a2)(void*,int,char**,char**), void* a3, char** a4) { return real(sqlite3_exec_slot)(db, a1, a2, a3, a4); }
char* sqlite3_expanded_sql(sqlite3_stmt* statement) { return real(sqlite3_expanded_sql_slot)(statement); }
int sqlite3_extended_errcode(sqlite3* db) { return real(sqlite3_extended_errcode_slot)(db); }
int sqlite3_finalize(sqlite3_stmt* statement) { return real(sqlite3_finalize_slot)(statement); }
// The error text of sqlite3_exec and the result of sqlite3_expanded_sql must be released through
// here, so that the library that allocated them also frees them.
void sqlite3_free(void* a0) { real(sqlite3_free_slot)(a0); }
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) { return real(sqlite3_last_insert_rowid_slot)(db); }
// Reports the version of the library loaded at run time, which can differ from the SQLITE_VERSION
// of the header compiled against. Asking for it opens the library even if no database is in use.
const char* sqlite3_libversion() { return real(sqlite3_libversion_slot)(); }
int sqlite3_libversion_number() { return real(sqlite3_libversion_number_slot)(); }
int sqlite3_load_extension(sqlite3* db, const char* a1, const char* a2, char** a3) { return real(sqlite3_load_extension_slot)(db, a1, a2, a3); }
int sqlite3_open_v2(const char* a0, sqlite3** a1, int a2, const char* a3) { return real(sqlite3_open_v2_slot)(a0, a1, a2, a3); }
int sqlite3_prepare_v2(sqlite3* db, const char* a1, int a2, sqlite3_stmt** a3, const char** a4) { return real(sqlite3_prepare_v2_slot)(db, a1, a2, a3, a4); }
int sqlite3_reset(sqlite3_stmt* statement) { return real(sqlite3_reset_slot)(statement); }
void sqlite3_result_int(sqlite3_context* context, int a1) { real(sqlite3_result_int_slot)(context, a1); }
int sqlite3_set_authorizer(sqlite3* db, int (*a1)(void*,int,const char*,const char*,const char*,const char*), void* a2) { return real(sqlite3_set_authorizer_slot)(db, a1, a2); }
int sqlite3_step(sqlite3_stmt* statement) { return real(sqlite3_step_slot)(statement); }
int sqlite3_total_changes(sqlite3* db) { return real(sqlite3_total_changes_slot)(db); }
void* sqlite3_update_hook(sqlite3* db, void(*a1)(void *,int ,char const *,char const *,sqlite3_int64), void* a2) { return real(sqlite3_update_hook_slot)(db, a1, a2); }
const void* sqlite3_value_blob(sqlite3_value* value) { return real(sqlite3_value_blob_slot)(value); }
int sqlite3_value_bytes(sqlite3_value* value) { return real(sqlite3_value_bytes_slot)(value); }
double sqlite3_value_double(sqlite3_value* value) { return real(sqlite3_value_double_slot)(value); }
sqlite3_int64 sqlite3_value_int64(sqlite3_value* value) { return real(sqlite3_value_int64_slot)(value); }
const unsigned char* sqlite3_value_text(sqlite3_value* value) { return real(sqlite3_value_text_slot)(value); }
int sqlite3_value_type(sqlite3_value* value) { return real(sqlite3_value_type_slot)(value); }

// Variadic: its verbs take an int and an int* (the switches), a schema name, or the lookaside
// buffer's three values.
int sqlite3_db_config(sqlite3* db, int op, ...)
{
    // This slot has no first() to trigger the opening, and its null starting value cannot be
    // called.
    openLibrary();
    va_list arguments;
    va_start(arguments, op);
    int result = SQLITE_MISUSE;
    // C++ cannot pass a variable argument list on to another variadic function, so each argument
    // is read with the type its verb uses and passed afresh. A verb with other argument types
    // needs its own case, since reading an argument as the wrong type is undefined.
    switch (op) {
    case SQLITE_DBCONFIG_MAINDBNAME: {
        const char* name = va_arg(arguments, const char*);
        result = real(sqlite3_db_config_slot)(db, op, name);
        break;
    }
    case SQLITE_DBCONFIG_LOOKASIDE: {
        // Read in separate statements to keep the caller's order: written inside the call below,
        // the three reads could be evaluated in any order.
        void* buffer = va_arg(arguments, void*);
        const int slotSize = va_arg(arguments, int);
        const int slotCount = va_arg(arguments, int);
        result = real(sqlite3_db_config_slot)(db, op, buffer, slotSize, slotCount);
        break;
    }
    default: {
        // For SQLITE_DBCONFIG_ENABLE_FKEY with 1 and &now, value is 1 and applied is &now, where
        // the library writes the setting then in force.
        const int value = va_arg(arguments, int);
        int* applied = va_arg(arguments, int*);
        result = real(sqlite3_db_config_slot)(db, op, value, applied);
        break;
    }
    }
    va_end(arguments);
    return result;
}

} // extern "C"
