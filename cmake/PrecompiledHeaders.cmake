# Precompiled headers: the system headers (the C++ library, JSON, Qt, QCoro, GoogleTest) that most
# units of a target parse are compiled once and loaded by each unit, which otherwise spends a third
# to a half of its time parsing them. A set lists only headers of libraries every target using it
# links (cmake/precompiled/), never one of ours, so that editing the program rebuilds no header.
# docs/building.md gives the figures. Configure with -DKELDRA_PRECOMPILED_HEADERS=OFF to compile
# every unit from its own includes alone (which shows a missing include).

option(KELDRA_PRECOMPILED_HEADERS "Precompile the system headers that most units parse" ON)

# ccache caches a unit compiled with a precompiled header only with the sloppiness scripts/build
# exports; without it every such unit is compiled, never wrongly taken from the cache. ccache hashes
# the header itself, and clang writes the times of its inputs into it unless told not to: without
# this a build after the header was made again would miss the cache.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# set: StandIn, Core, Widget or Test (cmake/precompiled/<set>Headers.h).
function(keldra_precompiled_headers target set)
  if(KELDRA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled/${set}Headers.h)
  endif()
endfunction()

# Takes the header another target compiled: every test program shares the test support's, so the
# largest set is compiled once. Both targets must compile with the same options.
# The target records where its header comes from, for programs that link it to load the same.
function(keldra_shared_precompiled_headers target from)
  if(KELDRA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
    set_target_properties(${target} PROPERTIES KELDRA_PRECOMPILED_HEADERS_FROM ${from})
  endif()
endfunction()

# A target that only compiles a set's header for the targets that load it. gcc loads a header only
# into a unit that defines every macro the header was compiled with, so the host links just the
# libraries every user of the set links (their macros, QT_*_LIB among them, and include folders),
# with the warnings every user has (-Wpedantic takes away a macro of gcc's own).
function(keldra_precompiled_headers_host target set)
  if(NOT KELDRA_PRECOMPILED_HEADERS)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "")
  endif()
  add_library(${target} OBJECT ${source})
  # Its one source is empty: nothing for moc to read.
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PRIVATE ${ARGN})
  keldra_target_warnings(${target})
  keldra_precompiled_headers(${target} ${set})
endfunction()
