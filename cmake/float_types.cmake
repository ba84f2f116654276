# The plug-in's sources are checked for extended-precision types before its
# objects build (check_float_types.cmake says why); the check reruns whenever a
# source changes. Included by the top-level CMakeLists.txt after the plug-in's
# layers (plugin_layers.cmake).
file(GLOB_RECURSE VLM_FLOAT_CHECKED CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
set(VLM_FLOAT_STAMP ${CMAKE_BINARY_DIR}/float-types.stamp)
add_custom_command(OUTPUT ${VLM_FLOAT_STAMP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/src -DSTAMP=${VLM_FLOAT_STAMP}
          -P ${CMAKE_SOURCE_DIR}/cmake/check_float_types.cmake
  DEPENDS ${VLM_FLOAT_CHECKED} ${CMAKE_SOURCE_DIR}/cmake/check_float_types.cmake
  COMMENT "No extended-precision types in the plug-in"
  VERBATIM)
add_custom_target(vlm_float_types DEPENDS ${VLM_FLOAT_STAMP})
foreach(layer ${VLM_LAYERS})
  add_dependencies(vlm_${layer} vlm_float_types)
endforeach()
