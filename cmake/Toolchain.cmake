# Compiler settings shared by every target of the project. docs/building.md says why each is here.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Line tables are enough for the backtraces of tests and crash reports and cost a third less to
# compile than full debug information; configure with -DKELDRA_DEBUG_INFO=full for a debugger.
set(KELDRA_DEBUG_INFO lines CACHE STRING "Debug information: full, lines or none")
set_property(CACHE KELDRA_DEBUG_INFO PROPERTY STRINGS full lines none)
if(KELDRA_DEBUG_INFO STREQUAL "full")
  set(KELDRA_DEBUG_FLAG "-g")
elseif(KELDRA_DEBUG_INFO STREQUAL "lines")
  set(KELDRA_DEBUG_FLAG "-g1")
elseif(KELDRA_DEBUG_INFO STREQUAL "none")
  set(KELDRA_DEBUG_FLAG "")
else()
  message(FATAL_ERROR "KELDRA_DEBUG_INFO must be full, lines or none, not '${KELDRA_DEBUG_INFO}'")
endif()

# The sanitizer build (its own build folder, run by scripts/test-sanitized): every target of ours is
# instrumented at -O1 with line tables, which keeps the stacks readable and the suite inside CI's
# time. The fuzzers carry their own sanitizer flags and build in a folder without this.
option(KELDRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KELDRA_SANITIZE)
  set(KELDRA_OPTIMIZE_FLAG "-O1")
  if(NOT KELDRA_DEBUG_INFO STREQUAL "full")
    set(KELDRA_DEBUG_FLAG "-g1")
  endif()
  set(KELDRA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  # gcc's flow analysis misreads the instrumented code and warns of uninitialised members in moves
  # of std::variant that the ordinary build and the sanitizers themselves find sound.
  add_compile_options(${KELDRA_SANITIZER_FLAGS} -fno-omit-frame-pointer
                      $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(${KELDRA_SANITIZER_FLAGS})
  # Each instrumented test program is about 800 MB, a third of it relative relocations and line
  # tables; CI builds this folder beside the ordinary one on a shared disk. Position-dependent
  # executables and compressed debug sections bring it to about 480 MB.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>
                   -Wl,--compress-debug-sections=zlib)
  # Even so, fifty test programs each held their own copy of the instrumented libraries, half of it
  # the sanitizers' data, and the folder outgrew CI's disk. Shared, the libraries are there once.
  set(KELDRA_LIBRARY_TYPE SHARED)
else()
  set(KELDRA_OPTIMIZE_FLAG "-O2")
  set(KELDRA_LIBRARY_TYPE STATIC)
endif()
# clang 14 writes DWARF 5 by default, whose forms Debian's valgrind 3.19 cannot read. (-gdwarf-4
# would also raise the level to full debug information.)
if(KELDRA_DEBUG_FLAG AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  string(APPEND KELDRA_DEBUG_FLAG " -fdebug-default-version=4")
endif()
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${KELDRA_OPTIMIZE_FLAG} ${KELDRA_DEBUG_FLAG} -DNDEBUG" CACHE STRING "" FORCE)

# mold links the test executables several times faster than ld.bfd.
find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()

# Warnings for our own targets only; third-party headers come in as system includes.
function(keldra_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# Test code is compiled often and never shipped: unoptimised it compiles a fifth faster than at -O1
# and more than a third faster than at -O2, while the libraries under test keep the release
# optimisation.
function(keldra_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
endfunction()
