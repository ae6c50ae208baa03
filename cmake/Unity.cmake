# Unity batches: a target's sources compile a few at a time as one unit, so the headers every unit
# parses and the templates every unit instantiates are paid once per batch instead of once per
# source. Batches follow the folders (areas) in path order, and a small area shares its batch with
# the next one. A batch is bounded by its sources' size, so that many small record sources share one
# batch while a few large tests fill another, and touching one source recompiles a batch of bounded
# cost. The batch files include the sources by their path from the project root, so that
# ccache, whose base directory rewrites the include path, hits across clones of one commit.
# Configure with -DKELDRA_UNITY_BUILD=OFF to compile every source alone (for a debugger session on
# one file, or for tools that read one unit at a time).

option(KELDRA_UNITY_BUILD "Compile each target's sources in batches" ON)
set(KELDRA_UNITY_BATCH_BYTES 36000 CACHE STRING "Most bytes of source in one unity batch")
set(KELDRA_UNITY_BATCH_SIZE 32 CACHE STRING "Most sources in one unity batch")
set(KELDRA_TEST_UNITY_BATCH_BYTES 72000 CACHE STRING "Most bytes of test source in one unity batch")

# The folder a source belongs to, relative to the project root.
function(_keldra_unity_area source out)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
  get_filename_component(folder ${relative} DIRECTORY)
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

function(_keldra_unity_write target index area members out)
  string(REPLACE "/" "_" name "${area}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}/${index}_${name}.cpp)
  set(content "// Generated: one unity batch of ${target}.\n")
  foreach(member IN LISTS members)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${member})
    string(APPEND content "#include \"${relative}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# Qt's moc step runs again when a file it scanned changes, not when a file joins the target: a new
# class in an existing folder would link without its moc code. A changed source list drops the
# step's stamp, so that the next build scans the target again.
function(_keldra_autogen_follows_sources target sources)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  string(SHA1 digest "${sources}")
  set(record ${binary_dir}/CMakeFiles/${target}_autogen_sources.sha1)
  set(previous "")
  if(EXISTS ${record})
    file(READ ${record} previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(REMOVE ${binary_dir}/${target}_autogen/timestamp)
    file(WRITE ${record} ${digest})
  endif()
endfunction()

function(keldra_unity_batches target)
  get_target_property(all_sources ${target} SOURCES)
  _keldra_autogen_follows_sources(${target} "${all_sources}")
  if(NOT KELDRA_UNITY_BUILD)
    return()
  endif()
  set(sources "")
  foreach(source IN LISTS all_sources)
    if(source MATCHES "\\.cpp$" AND NOT source MATCHES "_autogen/|/unity/")
      get_filename_component(absolute ${source} ABSOLUTE)
      list(APPEND sources ${absolute})
    endif()
  endforeach()
  list(SORT sources)
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()

  math(EXPR half_bytes "${KELDRA_UNITY_BATCH_BYTES} / 2")
  set(batch "")
  set(batch_area "")
  set(batch_size 0)
  set(batch_bytes 0)
  set(index 0)
  set(batch_files "")
  foreach(source IN LISTS sources)
    _keldra_unity_area(${source} area)
    file(SIZE ${source} bytes)
    math(EXPR bytes_with "${batch_bytes} + ${bytes}")
    if(batch_size GREATER 0 AND (batch_size GREATER_EQUAL KELDRA_UNITY_BATCH_SIZE
       OR bytes_with GREATER KELDRA_UNITY_BATCH_BYTES
       OR (NOT area STREQUAL batch_area AND batch_bytes GREATER_EQUAL half_bytes)))
      _keldra_unity_write(${target} ${index} "${batch_area}" "${batch}" file)
      list(APPEND batch_files ${file})
      math(EXPR index "${index} + 1")
      set(batch "")
      set(batch_size 0)
      set(batch_bytes 0)
    endif()
    if(batch_size EQUAL 0)
      set(batch_area ${area})
    endif()
    list(APPEND batch ${source})
    math(EXPR batch_size "${batch_size} + 1")
    math(EXPR batch_bytes "${batch_bytes} + ${bytes}")
  endforeach()
  _keldra_unity_write(${target} ${index} "${batch_area}" "${batch}" file)
  list(APPEND batch_files ${file})

  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${batch_files})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # gcc warns when a template uses a type of an anonymous namespace from an included file, which
  # every source of a batch is; compiled alone, the same code is fine.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
