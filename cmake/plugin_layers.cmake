# The plug-in's layers, bottom up. Each layer is a folder under src/ and an
# object library that sees the C host boundary (include/), the layers below
# it and itself, and nothing else: an include that runs upward does not
# compile. The module and the in-process library take the objects of all.
#
#   services   suite set, RAII owners of host resources, messages, guard
#   format     tag stream reader, descriptions, records of both versions
#   model      importer interface, the two versions, containers, loading
#   builder    composition, footage, layers, timing, stretch, names
#   markers    clip and timeline markers
#   effects    version-6 filters to host effects and keyframes
#   shell      entry point, registrations, import and verify callbacks
#
# A layer sees the folders it may include through a directory of its own in
# the build tree holding links to just those folders; the sources stay where
# they are. Builder, markers and effects stand side by side on the model.
include(${CMAKE_CURRENT_LIST_DIR}/layer_view.cmake)

set(VLM_LAYERS services format model builder markers effects shell)
set(VLM_LAYER_BELOW_services "")
set(VLM_LAYER_BELOW_format services)
set(VLM_LAYER_BELOW_model format services)
set(VLM_LAYER_BELOW_builder model format services)
set(VLM_LAYER_BELOW_markers model format services)
set(VLM_LAYER_BELOW_effects model format services)
set(VLM_LAYER_BELOW_shell builder markers effects model format services)

# vlm_add_plugin_layers(PREFIX OBJECTS_VAR [COMPILE_OPTIONS ...]) makes
# ${PREFIX}_<layer> for every layer and sets OBJECTS_VAR to all their objects.
function(vlm_add_plugin_layers prefix objects_var)
  cmake_parse_arguments(ARG "" "" "COMPILE_OPTIONS" ${ARGN})
  set(objects "")
  foreach(layer ${VLM_LAYERS})
    set(view ${CMAKE_BINARY_DIR}/layer-view/${prefix}_${layer})
    vlm_layer_view(${view} ${CMAKE_SOURCE_DIR}/src ${layer} ${VLM_LAYER_BELOW_${layer}})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
    set(target ${prefix}_${layer})
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PRIVATE ${view} ${CMAKE_SOURCE_DIR}/include)
    foreach(below ${VLM_LAYER_BELOW_${layer}})
      target_link_libraries(${target} PRIVATE ${prefix}_${below})
    endforeach()
    target_compile_options(${target} PRIVATE ${VLM_WARNINGS} ${ARG_COMPILE_OPTIONS})
    target_compile_definitions(${target} PRIVATE VLM_BUILDING_MODULE=1)
    set_target_properties(${target} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
  endforeach()
  set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()
