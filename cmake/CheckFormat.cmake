cmake_minimum_required(VERSION 3.25)
# Fails when a tracked C++ source differs from what .clang-format makes of it.
#   cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P CheckFormat.cmake
execute_process(
    COMMAND git ls-files -- "*.cpp" "*.h"
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE listed
    RESULT_VARIABLE listed_rc
)
if(NOT listed_rc EQUAL 0)
    message(STATUS "Not a git checkout; nothing to check.")
    return()
endif()
string(REPLACE "\n" ";" files "${listed}")
list(FILTER files EXCLUDE REGEX "^$")
execute_process(
    COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE format_rc
)
if(NOT format_rc EQUAL 0)
    message(FATAL_ERROR "Some sources are not formatted; run: git ls-files '*.cpp' '*.h' | xargs ${CLANG_FORMAT} -i")
endif()
