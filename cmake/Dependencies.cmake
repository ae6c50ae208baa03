# Every library comes from Debian's packages (scripts/install-deps).

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Gui Widgets Svg DBus Test Concurrent Multimedia Qml)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)
# cpp-httplib's pkg-config defines change its class layout: always take them.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The sandbox library unpacks image layers with it; its tests write layers with it.
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(LIBSECCOMP REQUIRED IMPORTED_TARGET libseccomp)

qcoro_enable_coroutines()

# The SONAME of a shared library file, for code that opens the library on first use instead of
# linking it: dlopen takes the name the dynamic linker would have recorded.
function(keldra_library_soname out library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dynamic}")
  if(failed OR NOT found)
    message(FATAL_ERROR "No SONAME in ${library}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# SQLite is opened on first use (KeldraMac/sqlite/): SQLiteCpp's link to it names our library of its
# functions, which opens it, so that no program records SQLite as a library to load at start. The
# target comes first: SQLiteCpp's search for SQLite then finds its header and file and keeps it.
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES INTERFACE_LINK_LIBRARIES keldra_sqlite)
find_package(SQLiteCpp REQUIRED)
keldra_library_soname(KELDRA_SQLITE_SONAME ${SQLite3_LIBRARY})
