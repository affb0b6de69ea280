# The fuzz build (fuzz/, a project of its own) links the whole host and add-on for some of its
# targets, without coverage and compiled as this sanitized build compiles them: clang, the same
# sanitizers, unoptimised. Rather than compiling them a second time, it can link this build's
# objects (scripts/test passes it this folder): sanitized-objects.cmake, written here, lists
# them. The sources the fuzz targets compile with coverage themselves (the project file reader,
# the script hosts) are left out of those lists, each kept in unity batches of its own.

# wox_split_unity_batches(target regex): the target's unity batches as CMake forms them, the
# sources whose paths match regex split off into a batch of their own (fuzzed<n>) beside the
# rest of theirs (batch<n>), so that no two files meet in a batch that did not meet before.
function(wox_split_unity_batches target regex)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
  set(index 0)
  foreach(src ${srcs})
    if(NOT src MATCHES "\\.(c|cc|cpp|cxx)$")
      continue()
    endif()
    get_source_file_property(skip ${src} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    math(EXPR batch "${index} / ${size}")
    if(src MATCHES "${regex}")
      set(group fuzzed${batch})
    else()
      set(group batch${batch})
    endif()
    set_source_files_properties(${src} DIRECTORY ${dir} PROPERTIES UNITY_GROUP ${group})
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# The add-on's script hosts, as fuzz/CMakeLists.txt names them (WOX_SCRIPTING_REGEX): change
# both together (the fuzz build checks they agree and otherwise compiles the add-on itself).
set(fuzzed_addon "(scripting/[^/]*|elements/(ElemLua|ElemParentLua|ElemPlanksScript|ElemPlanksGen|ElemPlanksRows|ElemPlanksForced|ElemSpacing|ElemLintels|ElemRelations|ElemMarkings))")
if(WOX_UNITY)
  wox_split_unity_batches(woxaddon "/addon/${fuzzed_addon}\\.cpp$")
  wox_split_unity_batches(hostapp "/host/scenario/ProjectFile\\.cpp$")
endif()

# The fuzzed sources' objects, in a unity build and without one.
set(fuzzed "/unity_fuzzed[0-9]+_cxx\\.cxx\\.o$|/woxaddon\\.dir/${fuzzed_addon}\\.cpp\\.o$|/hostapp\\.dir/scenario/ProjectFile\\.cpp\\.o$")
set(host_objects)
foreach(t gsroot hostio hostdg hostvectorimage)
  string(APPEND host_objects "$<TARGET_OBJECTS:${t}>;")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/sanitized-objects.cmake CONTENT
"# Written by the configuration of ${CMAKE_BINARY_DIR} (cmake/SanitizedObjects.cmake).
set(WOX_SANITIZED_COMPILER \"${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\")
set(WOX_SANITIZED_OPTIONS \"${WOX_SANITIZE_OPTIONS}\")
set(WOX_SANITIZED_FUZZED_ADDON_REGEX \".*/addon/${fuzzed_addon}\\\\.cpp$\")
# The host without the project file reader.
set(WOX_SANITIZED_HOST_OBJECTS \"${host_objects}$<FILTER:$<TARGET_OBJECTS:hostapp>,EXCLUDE,${fuzzed}>\")
# The project file reader.
set(WOX_SANITIZED_PROJECT_FILE_OBJECTS \"$<FILTER:$<TARGET_OBJECTS:hostapp>,INCLUDE,${fuzzed}>\")
# The add-on without the script hosts, and the host's geometry.
set(WOX_SANITIZED_ADDON_OBJECTS \"$<FILTER:$<TARGET_OBJECTS:woxaddon>,EXCLUDE,${fuzzed}>;$<TARGET_OBJECTS:hostgeometry>\")
")
