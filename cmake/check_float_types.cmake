# Fails when a source under SOURCE_DIR names an extended-precision floating
# type, or a literal or conversion of one. The plug-in computes in double
# precision only, so that its 32-bit and 64-bit builds agree to the last bit:
# a long double is 80 bits on the 32-bit build's x87 unit and 64 or 128 bits
# elsewhere. Writes STAMP when every source is clean.
#
#   cmake -DSOURCE_DIR=src -DSTAMP=float-types.stamp -P cmake/check_float_types.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(pattern "long[ \t]+double|double[ \t]+long|__float80|__float128|_Float64x|_Float128|")
string(APPEND pattern "strtold|stold|wcstold|")
string(APPEND pattern "([0-9]\\.[0-9]*|[0-9][eE][-+]?[0-9]+)[lL]([^0-9A-Za-z_]|$)")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "${pattern}")
  foreach(line ${lines})
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "extended precision in the plug-in (double only):${found}")
endif()
file(WRITE "${STAMP}" "")
