# The substitute host's floors, bottom up. Each floor is a folder under host/
# and an object library that sees the C host boundary (include/), the host's
# control interface (host/include/), the floors below it and itself, and
# nothing else: an include that runs upward or sideways does not compile.
# Zelvcore1 (and the fuzzers' static copy of it) take the objects of all.
#
#   values    plain values: checks, exact host times, time arithmetic, codes
#   text      code-page runs, text rules, UTF-8 from the code page given
#   media     lookup of real files, the probe client and its wire, progress;
#             media/probe is the probing module, a library of its own
#   state     the host's state and project model: tables, handles, the call
#             log and audit, fault injection, node pools, result names
#   suites    one file per host suite, and the core library's functions
#   config    the configuration document, manifest and catalog
#   outputs   the writers over the host's tables: JSON document and report,
#             readable view, timeline picture, MLT export, XML text
#   api       the control interface: configuration in, outputs out
#
# Suites, config and outputs stand side by side on the state; none sees the
# others. A floor's sources are the .cpp files directly in its folder, so a
# new file joins its floor at the next configure.
include(${CMAKE_CURRENT_LIST_DIR}/layer_view.cmake)

set(VLM_HOST_FLOORS values text media state suites config outputs api)
set(VLM_HOST_FLOOR_BELOW_values "")
set(VLM_HOST_FLOOR_BELOW_text values)
set(VLM_HOST_FLOOR_BELOW_media text values)
set(VLM_HOST_FLOOR_BELOW_state media text values)
set(VLM_HOST_FLOOR_BELOW_suites state media text values)
set(VLM_HOST_FLOOR_BELOW_config state media text values)
set(VLM_HOST_FLOOR_BELOW_outputs state media text values)
set(VLM_HOST_FLOOR_BELOW_api outputs config suites state media text values)
# The probing module is loaded by the media floor's probe client; it sees the
# plain values and the media floor (its own folder within it), for the
# descriptions of a probed file.
set(VLM_HOST_PROBE_SEES media values)

# vlm_add_host_floors(PREFIX OBJECTS_VAR [COMPILE_OPTIONS ...]
#                     [DEFINITIONS ...]) makes ${PREFIX}_<floor> for every
# floor and sets OBJECTS_VAR to all their objects.
function(vlm_add_host_floors prefix objects_var)
  cmake_parse_arguments(ARG "" "" "COMPILE_OPTIONS;DEFINITIONS" ${ARGN})
  set(objects "")
  foreach(floor ${VLM_HOST_FLOORS})
    set(view ${CMAKE_BINARY_DIR}/layer-view/${prefix}_${floor})
    vlm_layer_view(${view} ${CMAKE_SOURCE_DIR}/host ${floor} ${VLM_HOST_FLOOR_BELOW_${floor}})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/${floor}/*.cpp)
    set(target ${prefix}_${floor})
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PRIVATE ${view} ${VLM_ABI_DIR}
      ${CMAKE_SOURCE_DIR}/host/include)
    target_link_libraries(${target} PRIVATE vlm_nlohmann_json)
    target_compile_options(${target} PRIVATE ${VLM_WARNINGS} ${ARG_COMPILE_OPTIONS})
    target_compile_definitions(${target} PRIVATE ZELVCORE_BUILDING=1 ${ARG_DEFINITIONS})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden)
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
  endforeach()
  set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()
