// SQLite's functions as SQLiteCpp and this program call them, answered by the library opened on
// first use (dlopen of its SONAME) rather than linked: a linked SQLite loads and relocates at every
// start, and a signed-out start reads no database before its first paint. SQLiteCpp's link to SQLite
// names this library instead (cmake/Dependencies.cmake), so every program built here (the program,
// the stand-in, the tests and the benchmarks) reaches SQLite this way. Each definition forwards to
// the library's own function of the same name and type; a function SQLiteCpp or the program starts
// calling needs its line here, or the link names it as undefined.

#include "platform/FunctionTable.h"
#include "platform/OpenedLibrary.h"

#include <sqlite3.h>

#include <cstdarg>
#include <optional>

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
    X(sqlite3_db_config) \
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

struct Functions {
    KELDRA_SQLITE_FUNCTIONS(KELDRA_FUNCTION_POINTER)
};

std::optional<Functions> opened()
{
    return keldra::openFunctions<Functions>(KELDRA_SQLITE_SONAME, KELDRA_TAKE_FUNCTIONS(KELDRA_SQLITE_FUNCTIONS));
}

// Where the library cannot be opened the program stops with a message naming it, as the loader
// would have at start had it been linked: no database can be read without it.
const Functions& api()
{
    return keldra::requiredOnce<Functions, opened>(KELDRA_SQLITE_SONAME);
}

} // namespace

extern "C" {

int sqlite3_backup_finish(sqlite3_backup* backup) { return api().sqlite3_backup_finish(backup); }
sqlite3_backup* sqlite3_backup_init(sqlite3* db, const char* a1, sqlite3* a2, const char* a3) { return api().sqlite3_backup_init(db, a1, a2, a3); }
int sqlite3_backup_pagecount(sqlite3_backup* backup) { return api().sqlite3_backup_pagecount(backup); }
int sqlite3_backup_remaining(sqlite3_backup* backup) { return api().sqlite3_backup_remaining(backup); }
int sqlite3_backup_step(sqlite3_backup* backup, int a1) { return api().sqlite3_backup_step(backup, a1); }
int sqlite3_bind_blob(sqlite3_stmt* statement, int index, const void* a2, int a3, void(*a4)(void*)) { return api().sqlite3_bind_blob(statement, index, a2, a3, a4); }
int sqlite3_bind_double(sqlite3_stmt* statement, int index, double a2) { return api().sqlite3_bind_double(statement, index, a2); }
int sqlite3_bind_int(sqlite3_stmt* statement, int index, int a2) { return api().sqlite3_bind_int(statement, index, a2); }
int sqlite3_bind_int64(sqlite3_stmt* statement, int index, sqlite3_int64 a2) { return api().sqlite3_bind_int64(statement, index, a2); }
int sqlite3_bind_null(sqlite3_stmt* statement, int index) { return api().sqlite3_bind_null(statement, index); }
int sqlite3_bind_parameter_count(sqlite3_stmt* statement) { return api().sqlite3_bind_parameter_count(statement); }
int sqlite3_bind_parameter_index(sqlite3_stmt* statement, const char* a1) { return api().sqlite3_bind_parameter_index(statement, a1); }
int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* a2, int a3, void(*a4)(void*)) { return api().sqlite3_bind_text(statement, index, a2, a3, a4); }
int sqlite3_busy_timeout(sqlite3* db, int a1) { return api().sqlite3_busy_timeout(db, a1); }
int sqlite3_changes(sqlite3* db) { return api().sqlite3_changes(db); }
int sqlite3_clear_bindings(sqlite3_stmt* statement) { return api().sqlite3_clear_bindings(statement); }
int sqlite3_close(sqlite3* db) { return api().sqlite3_close(db); }
const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) { return api().sqlite3_column_blob(statement, column); }
int sqlite3_column_bytes(sqlite3_stmt* statement, int column) { return api().sqlite3_column_bytes(statement, column); }
int sqlite3_column_count(sqlite3_stmt* statement) { return api().sqlite3_column_count(statement); }
const char* sqlite3_column_decltype(sqlite3_stmt* statement, int column) { return api().sqlite3_column_decltype(statement, column); }
double sqlite3_column_double(sqlite3_stmt* statement, int column) { return api().sqlite3_column_double(statement, column); }
int sqlite3_column_int(sqlite3_stmt* statement, int column) { return api().sqlite3_column_int(statement, column); }
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column) { return api().sqlite3_column_int64(statement, column); }
const char* sqlite3_column_name(sqlite3_stmt* statement, int column) { return api().sqlite3_column_name(statement, column); }
const char* sqlite3_column_origin_name(sqlite3_stmt* statement, int column) { return api().sqlite3_column_origin_name(statement, column); }
const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) { return api().sqlite3_column_text(statement, column); }
int sqlite3_column_type(sqlite3_stmt* statement, int column) { return api().sqlite3_column_type(statement, column); }
sqlite3_value* sqlite3_column_value(sqlite3_stmt* statement, int column) { return api().sqlite3_column_value(statement, column); }
int sqlite3_create_function_v2(sqlite3* db, const char* a1, int a2, int a3, void* a4, void (*a5)(sqlite3_context*,int,sqlite3_value**), void (*a6)(sqlite3_context*,int,sqlite3_value**), void (*a7)(sqlite3_context*), void(*a8)(void*)) { return api().sqlite3_create_function_v2(db, a1, a2, a3, a4, a5, a6, a7, a8); }
int sqlite3_errcode(sqlite3* db) { return api().sqlite3_errcode(db); }
const char* sqlite3_errmsg(sqlite3* db) { return api().sqlite3_errmsg(db); }
const char* sqlite3_errstr(int a0) { return api().sqlite3_errstr(a0); }
int sqlite3_exec(sqlite3* db, const char* a1, int (*a2)(void*,int,char**,char**), void* a3, char** a4) { return api().sqlite3_exec(db, a1, a2, a3, a4); }
char* sqlite3_expanded_sql(sqlite3_stmt* statement) { return api().sqlite3_expanded_sql(statement); }
int sqlite3_extended_errcode(sqlite3* db) { return api().sqlite3_extended_errcode(db); }
int sqlite3_finalize(sqlite3_stmt* statement) { return api().sqlite3_finalize(statement); }
void sqlite3_free(void* a0) { api().sqlite3_free(a0); }
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) { return api().sqlite3_last_insert_rowid(db); }
const char* sqlite3_libversion() { return api().sqlite3_libversion(); }
int sqlite3_libversion_number() { return api().sqlite3_libversion_number(); }
int sqlite3_load_extension(sqlite3* db, const char* a1, const char* a2, char** a3) { return api().sqlite3_load_extension(db, a1, a2, a3); }
int sqlite3_open_v2(const char* a0, sqlite3** a1, int a2, const char* a3) { return api().sqlite3_open_v2(a0, a1, a2, a3); }
int sqlite3_prepare_v2(sqlite3* db, const char* a1, int a2, sqlite3_stmt** a3, const char** a4) { return api().sqlite3_prepare_v2(db, a1, a2, a3, a4); }
int sqlite3_reset(sqlite3_stmt* statement) { return api().sqlite3_reset(statement); }
void sqlite3_result_int(sqlite3_context* context, int a1) { api().sqlite3_result_int(context, a1); }
int sqlite3_set_authorizer(sqlite3* db, int (*a1)(void*,int,const char*,const char*,const char*,const char*), void* a2) { return api().sqlite3_set_authorizer(db, a1, a2); }
int sqlite3_step(sqlite3_stmt* statement) { return api().sqlite3_step(statement); }
int sqlite3_total_changes(sqlite3* db) { return api().sqlite3_total_changes(db); }
void* sqlite3_update_hook(sqlite3* db, void(*a1)(void *,int ,char const *,char const *,sqlite3_int64), void* a2) { return api().sqlite3_update_hook(db, a1, a2); }
const void* sqlite3_value_blob(sqlite3_value* value) { return api().sqlite3_value_blob(value); }
int sqlite3_value_bytes(sqlite3_value* value) { return api().sqlite3_value_bytes(value); }
double sqlite3_value_double(sqlite3_value* value) { return api().sqlite3_value_double(value); }
sqlite3_int64 sqlite3_value_int64(sqlite3_value* value) { return api().sqlite3_value_int64(value); }
const unsigned char* sqlite3_value_text(sqlite3_value* value) { return api().sqlite3_value_text(value); }
int sqlite3_value_type(sqlite3_value* value) { return api().sqlite3_value_type(value); }

// Variadic: its verbs take an int and an int* (the switches), a schema name, or the lookaside
// buffer's three values.
int sqlite3_db_config(sqlite3* db, int op, ...)
{
    va_list arguments;
    va_start(arguments, op);
    int result = SQLITE_MISUSE;
    switch (op) {
    case SQLITE_DBCONFIG_MAINDBNAME: {
        const char* name = va_arg(arguments, const char*);
        result = api().sqlite3_db_config(db, op, name);
        break;
    }
    case SQLITE_DBCONFIG_LOOKASIDE: {
        void* buffer = va_arg(arguments, void*);
        const int slotSize = va_arg(arguments, int);
        const int slotCount = va_arg(arguments, int);
        result = api().sqlite3_db_config(db, op, buffer, slotSize, slotCount);
        break;
    }
    default: {
        const int value = va_arg(arguments, int);
        int* applied = va_arg(arguments, int*);
        result = api().sqlite3_db_config(db, op, value, applied);
        break;
    }
    }
    va_end(arguments);
    return result;
}

} // extern "C"
