# Stand-in for the build machine's CLI11 package in the cross build.
include(${CMAKE_CURRENT_LIST_DIR}/vlm_host_headers.cmake)
vlm_host_header_library(CLI11::CLI11 CLI)
