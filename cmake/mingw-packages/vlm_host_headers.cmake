# Makes an INTERFACE target for a header-only library of the build machine
# whose headers sit in one folder under its include directory. The folder is
# linked into a directory of its own in the build tree, so that the cross
# compiler sees that folder and none of the build machine's other headers.
function(vlm_host_header_library target folder)
  if(TARGET ${target})
    return()
  endif()
  find_path(VLM_HOST_${folder}_INCLUDE ${folder} PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VLM_HOST_${folder}_INCLUDE)
    set(${CMAKE_FIND_PACKAGE_NAME}_FOUND FALSE PARENT_SCOPE)
    return()
  endif()
  set(root ${CMAKE_BINARY_DIR}/mingw-host-headers/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${VLM_HOST_${folder}_INCLUDE}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${root})
endfunction()
