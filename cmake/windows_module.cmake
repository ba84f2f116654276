# The plug-in as a 32-bit Windows DLL: its resources, its one export, and the
# import library of the substitute host's core library that it links against.
# Included by the top-level CMakeLists.txt when building for Windows.
enable_language(RC)

target_sources(VlmImport PRIVATE
  ${CMAKE_SOURCE_DIR}/res/VlmImport.rc
  ${CMAKE_SOURCE_DIR}/res/VlmImport.def)

# The .def file names the one export; nothing else may leak out of the static
# runtimes or the plug-in's own objects.
target_link_options(VlmImport PRIVATE -Wl,--exclude-all-symbols)

# A DLL that fails to resolve a symbol must fail to link.
target_link_options(VlmImport PRIVATE -Wl,--no-undefined)

# Stand-in modules that the Windows tests load through zvhost.exe.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows/modules ${CMAKE_BINARY_DIR}/test-modules)
