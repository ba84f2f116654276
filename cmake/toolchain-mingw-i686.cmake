# Cross build for 32-bit Windows with Debian's i686 mingw-w64 compilers
# (packages g++-mingw-w64-i686 and binutils-mingw-w64-i686).
#
#   cmake --preset windows && cmake --build --preset windows
#
# The runtimes are linked statically so that every binary imports only from
# system DLLs (KERNEL32.dll, msvcrt.dll) and, for the plug-in and zvhost.exe,
# from Zelvcore1.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VLM_MINGW_TRIPLE i686-w64-mingw32)

# The posix thread model gives the full <thread>/<mutex> of libstdc++; its
# winpthread is linked statically below, so no extra DLL is needed at run time.
find_program(VLM_MINGW_CC NAMES ${VLM_MINGW_TRIPLE}-gcc-posix ${VLM_MINGW_TRIPLE}-gcc REQUIRED)
find_program(VLM_MINGW_CXX NAMES ${VLM_MINGW_TRIPLE}-g++-posix ${VLM_MINGW_TRIPLE}-g++ REQUIRED)
find_program(VLM_MINGW_RC NAMES ${VLM_MINGW_TRIPLE}-windres REQUIRED)
set(CMAKE_C_COMPILER ${VLM_MINGW_CC})
set(CMAKE_CXX_COMPILER ${VLM_MINGW_CXX})
set(CMAKE_RC_COMPILER ${VLM_MINGW_RC})

set(CMAKE_FIND_ROOT_PATH /usr/${VLM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point in SSE2 registers, never on the x87 unit: every double
# result is then rounded to double precision at each operation, as in the
# 64-bit build, whatever precision the host process runs the x87 unit at
# (left to itself the x87 unit keeps 64-bit intermediates, and 0.6 * 255
# truncates to 152 instead of 153). The host's stack is only 4-byte aligned
# by the 32-bit Windows convention; -mstackrealign lets SSE code that needs
# 16 bytes align its own frame.
# Applied as compile options by the top-level CMakeLists.txt, so that a
# build folder configured before they existed takes them too.
set(VLM_I686_FLOAT_FLAGS -msse2 -mfpmath=sse -mstackrealign)

# Windows headers without the min/max macros that break <algorithm>.
set(CMAKE_C_FLAGS_INIT "-DNOMINMAX -DWIN32_LEAN_AND_MEAN")
set(CMAKE_CXX_FLAGS_INIT "-DNOMINMAX -DWIN32_LEAN_AND_MEAN")

# -static takes libstdc++, libgcc and winpthread from their archives; the
# system libraries stay import libraries.
set(VLM_MINGW_STATIC_RUNTIME "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${VLM_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${VLM_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${VLM_MINGW_STATIC_RUNTIME}")

# Header-only libraries of the build machine (nlohmann-json, CLI11) serve the
# cross build too. Their own package files would put /usr/include, with the
# build machine's C library, on the compile line; these stand-ins expose only
# the libraries' own header folders.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-packages)
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-packages)

