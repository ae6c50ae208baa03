# The program's libraries, one per layer group of docs/architecture.md. KeldraMac/CMakeLists.txt
# defines them and their links, which point only down; each area's CMakeLists.txt hands the
# sources of its folders to the library of their layer.

# Adds the sources of the FOLDERS (relative to the calling list; "." for its own folder) to LIBRARY.
# Globbed, so a file moved between folders is picked up at the next build.
function(keldra_layer_sources library)
  foreach(folder IN LISTS ARGN)
    get_filename_component(directory ${folder} ABSOLUTE)
    file(GLOB sources CONFIGURE_DEPENDS ${directory}/*.cpp ${directory}/*.h)
    target_sources(${library} PRIVATE ${sources})
  endforeach()
endfunction()

# The folders, relative to ROOT, that hold the FILES.
function(_keldra_folders_of out root)
  set(folders "")
  foreach(file IN LISTS ARGN)
    get_filename_component(folder ${file} DIRECTORY)
    file(RELATIVE_PATH folder ${root} ${folder})
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# Stops the configuration when a source under ROOT (but its main.cpp) is in none of the LIBRARIES
# or in two: a new folder needs a line in its area's list, and a folder belongs to one layer.
function(keldra_check_layer_sources root)
  set(listed "")
  set(twice "")
  foreach(library IN LISTS ARGN)
    get_target_property(sources ${library} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
    foreach(source IN LISTS sources)
      if(source IN_LIST listed)
        list(APPEND twice ${source})
      else()
        list(APPEND listed ${source})
      endif()
    endforeach()
  endforeach()
  file(GLOB_RECURSE unlisted CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
  list(REMOVE_ITEM unlisted ${root}/main.cpp ${listed})
  if(unlisted)
    _keldra_folders_of(folders ${root} ${unlisted})
    message(FATAL_ERROR "No library lists the sources of ${folders}: add each folder to its area's "
      "CMakeLists.txt, in the library of its layer (docs/architecture.md)")
  endif()
  if(twice)
    _keldra_folders_of(folders ${root} ${twice})
    message(FATAL_ERROR "Two libraries list the sources of ${folders}")
  endif()
endfunction()

# scripts/layer-check as a build step that every library waits for: ON fails the build on an
# include that points up the layers or two folders that include each other; REPORT prints the
# counts and goes on; OFF skips it. It runs again when a source or the layer table changes.
set(KELDRA_LAYER_CHECK ON CACHE STRING "Check includes against docs/architecture.md: ON, REPORT or OFF")
set_property(CACHE KELDRA_LAYER_CHECK PROPERTY STRINGS ON REPORT OFF)
if(NOT KELDRA_LAYER_CHECK MATCHES "^(ON|REPORT|OFF)$")
  message(FATAL_ERROR "KELDRA_LAYER_CHECK must be ON, REPORT or OFF, not '${KELDRA_LAYER_CHECK}'")
endif()

function(keldra_add_layer_check root)
  if(KELDRA_LAYER_CHECK STREQUAL "OFF")
    add_custom_target(keldra_layer_check)
    return()
  endif()
  set(strict "")
  if(KELDRA_LAYER_CHECK STREQUAL "ON")
    set(strict --strict)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/layer-check.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/layer-check ${strict}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/docs/architecture.md ${PROJECT_SOURCE_DIR}/scripts/layer-check
    COMMENT "Checking includes against the layers of docs/architecture.md"
    VERBATIM)
  add_custom_target(keldra_layer_check DEPENDS ${stamp})
endfunction()
