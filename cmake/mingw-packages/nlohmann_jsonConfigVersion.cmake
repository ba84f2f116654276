# The version of the build machine's package (the headers are the same).
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake OPTIONAL
        RESULT_VARIABLE VLM_NLOHMANN_VERSION_FILE)
if(NOT VLM_NLOHMANN_VERSION_FILE)
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
