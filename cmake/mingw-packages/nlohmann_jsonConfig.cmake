# Stand-in for the build machine's nlohmann_json package in the cross build.
include(${CMAKE_CURRENT_LIST_DIR}/vlm_host_headers.cmake)
vlm_host_header_library(nlohmann_json::nlohmann_json nlohmann)
