# Test programs of a Windows cross build run under Wine with the Korean
# locale, so the ANSI code page is 949 as on the players' systems.
#
# Each program is one CTest test: listing its cases at build time, as
# gtest_discover_tests does, would start Wine for every program on every
# build. GoogleTest's own output names the cases that fail.

set(KARBEN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix the Windows tests run in")
set(KARBEN_WINE_LOCALE ko_KR.UTF-8 CACHE STRING "Unix locale Wine takes its code pages from")

# Windows refuses to write a read-only file to everyone, administrators
# included. Wine keeps that attribute in the Unix permission bits, which root
# overrides; without the override root sees files under Wine as Windows does.
set(KARBEN_WINE_RUNNER "")
execute_process(COMMAND id -u OUTPUT_VARIABLE KARBEN_UID OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(KARBEN_UID STREQUAL "0")
    find_program(KARBEN_SETPRIV setpriv REQUIRED)
    set(KARBEN_WINE_RUNNER ${KARBEN_SETPRIV} --bounding-set=-dac_override,-dac_read_search)
endif()

# Quiet, and no prompts for Wine's Mono and Gecko: the tests are console programs.
set(KARBEN_WINE_ENVIRONMENT
    WINEPREFIX=${KARBEN_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    LC_ALL=${KARBEN_WINE_LOCALE}
)

# karben_add_wine_test(TARGET [NAME name] [SHARDS n] [CONSOLE] [LABELS ...]
#                      [ARGS program arguments...] [ENVIRONMENT VAR=value...])
# SHARDS splits the program's cases into n tests of their own (GoogleTest's
# sharding), so CTest runs them side by side. CONSOLE runs it on a terminal
# of its own (script), where Wine gives it a console; its output then comes
# with the console's escape sequences. Wine passes no QT_* variable on: set
# WINEQT_* instead, which the program sees as QT_*.
find_program(KARBEN_SCRIPT script)
function(karben_add_wine_test target)
    cmake_parse_arguments(PARSE_ARGV 1 wine "CONSOLE" "NAME;SHARDS" "LABELS;ARGS;ENVIRONMENT")
    if(NOT wine_NAME)
        set(wine_NAME ${target})
    endif()
    if(NOT wine_SHARDS)
        set(wine_SHARDS 1)
    endif()
    math(EXPR last "${wine_SHARDS} - 1")
    foreach(shard RANGE ${last})
        set(name ${wine_NAME})
        set(environment ${KARBEN_WINE_ENVIRONMENT} ${wine_ENVIRONMENT})
        if(wine_SHARDS GREATER 1)
            set(name ${wine_NAME}.${shard})
            list(APPEND environment GTEST_TOTAL_SHARDS=${wine_SHARDS} GTEST_SHARD_INDEX=${shard})
        endif()
        if(wine_CONSOLE)
            if(NOT KARBEN_SCRIPT)
                message(FATAL_ERROR "script (util-linux) is needed to run ${target} on a terminal")
            endif()
            list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
            list(JOIN wine_ARGS " " arguments)
            add_test(NAME ${name} COMMAND ${KARBEN_WINE_RUNNER} ${KARBEN_SCRIPT} -qec
                                          "${emulator} $<TARGET_FILE:${target}> ${arguments}" /dev/null)
        else()
            add_test(NAME ${name}
                     COMMAND ${KARBEN_WINE_RUNNER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> ${wine_ARGS})
        endif()
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
        if(wine_LABELS)
            set_tests_properties(${name} PROPERTIES LABELS "${wine_LABELS}")
        endif()
    endforeach()
endfunction()
