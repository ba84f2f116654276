# The version of the build machine's package (the headers are the same).
include(/usr/share/cmake/CLI11/CLI11ConfigVersion.cmake OPTIONAL
        RESULT_VARIABLE VLM_CLI11_VERSION_FILE)
if(NOT VLM_CLI11_VERSION_FILE)
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
